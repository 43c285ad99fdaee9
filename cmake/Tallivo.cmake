# Helpers shared by every folder's CMakeLists.txt.

# tallivo_library(name [folder-relative sources found by glob]) — one static library per folder,
# every .cpp of the folder, includes rooted at the source tree ("platform/number/BigFloat.h").
function(tallivo_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;PKG" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A folder of headers only is an interface library.
  set(_scope PUBLIC)
  if(_src)
    add_library(${name} STATIC ${_src})
  else()
    add_library(${name} INTERFACE)
    set(_scope INTERFACE)
  endif()
  target_include_directories(${name} ${_scope} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(ARG_LIBS)
    target_link_libraries(${name} ${_scope} ${ARG_LIBS})
  endif()
endfunction()

# tallivo_tests(LIBS ...) — every *_test.cpp of the calling folder becomes its own test program,
# so one broken file never hides the others.
# EXCLUDE regex leaves matching files out; TIMEOUT (seconds) is for programs that launch the
# whole application, whose tests take minutes under the sanitizers.
function(tallivo_tests)
  cmake_parse_arguments(ARG "" "EXCLUDE;TIMEOUT" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(_timeout)
  if(ARG_TIMEOUT)
    set(_timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_EXCLUDE)
    list(FILTER _tests EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    add_executable(${_n} ${_t})
    target_link_libraries(${_n} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${_n} PRIVATE ${PROJECT_SOURCE_DIR})
    gtest_discover_tests(${_n} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "TALLIVO_RESOURCES=${PROJECT_SOURCE_DIR}/resources" ${_timeout})
  endforeach()
endfunction()

# tallivo_benchmarks(LIBS ...) — every *_bench.cpp of the calling folder becomes a benchmark program,
# built by the tallivo_bench target (`make bench`), not by the default build that `make test` runs.
function(tallivo_benchmarks)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(_b ${_benches})
    get_filename_component(_n ${_b} NAME_WE)
    add_executable(${_n} EXCLUDE_FROM_ALL ${_b})
    add_dependencies(tallivo_bench ${_n})
    target_link_libraries(${_n} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(${_n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  endforeach()
endfunction()

# tallivo_fuzzers(LIBS ...) — every *_fuzz.cpp of the calling folder becomes a libFuzzer program,
# and a test that runs it once over each of its seeds (fuzz/seeds/<program>), so a sanitizer
# build keeps every target compiling and its seeds passing. Fuzzing itself is `make fuzz`.
function(tallivo_fuzzers)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  foreach(_f ${_fuzzers})
    get_filename_component(_n ${_f} NAME_WE)
    set(_seeds ${PROJECT_SOURCE_DIR}/fuzz/seeds/${_n})
    if(NOT IS_DIRECTORY ${_seeds})
      message(FATAL_ERROR "fuzz target ${_n} has no seeds in ${_seeds}")
    endif()
    add_executable(${_n} ${_f})
    target_link_options(${_n} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${_n} PRIVATE ${ARG_LIBS})
    set_target_properties(${_n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    add_dependencies(tallivo_fuzzers ${_n})
    # Given files (not folders) the program runs each once and stops at the first failure; a
    # seed slower than 10 s (under the sanitizers, unoptimised) fails as a hang would.
    add_test(NAME ${_n}_seeds
      COMMAND sh -c "exec \"$0\" -timeout=10 -rss_limit_mb=2048 \"$1\"/*"
        $<TARGET_FILE:${_n}> ${_seeds})
  endforeach()
endfunction()

# TALLIVO_ON_XVFB — the command prefix that runs a test program on its own Xvfb (empty without
# xvfb-run). The server must not reset when its last client leaves (Xvfb's default): a program
# that connects during the reset is dropped before its setup completes, and SDL then falls back
# to its offscreen driver, as when a test closes its window and opens the next one at once.
find_program(XVFB_RUN xvfb-run)
set(TALLIVO_ON_XVFB)
if(XVFB_RUN)
  set(TALLIVO_ON_XVFB ${XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset")
endif()
