# Runs mathocr_send on IMAGE against mathocr_server playing SCENARIO (none: a closed loopback port),
# with distinctive credentials, and checks what it prints: the outcome (RESULT, and TITLE and
# MESSAGE when given; the scripted AsciiMath value for a success), the identifier masked, and
# neither the key, nor any 8-character piece of it, nor the whole identifier anywhere in its
# output. ARGS are mathocr_send's options. Every run is bounded.
set(_id "tallivo_send_check_id")
set(_key "9c1e5a7f3b2d8e6a4c0f1b9d7e5a3c2f")
set(ENV{TALLIVO_MATHOCR_APP_ID} ${_id})
set(ENV{TALLIVO_MATHOCR_APP_KEY} ${_key})
# Never the user's own configuration folder.
set(ENV{TALLIVO_HOME} ${WORK}/mathocr-send-home)
separate_arguments(_args UNIX_COMMAND "${ARGS}")

if(SCENARIO STREQUAL "none")
  set(ENV{TALLIVO_MATHOCR_URL} "http://127.0.0.1:1")
  execute_process(COMMAND ${SEND} ${_args} ${IMAGE}
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 60)
else()
  # The server prints its port first; the sender is started with it, and the server stops after
  # the one request.
  execute_process(
    COMMAND ${SERVER} --scenario ${SCENARIO} --count 1
    COMMAND sh -c "read port && TALLIVO_MATHOCR_URL=http://127.0.0.1:$port exec \"$@\"" sh ${SEND} ${_args} ${IMAGE}
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULTS_VARIABLE _rcs TIMEOUT 60)
  list(GET _rcs -1 _rc)
endif()
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "mathocr_send ended with ${_rc}\n${_out}${_err}")
endif()

set(_all "${_out}${_err}")
string(LENGTH "${_key}" _n)
math(EXPR _last "${_n} - 8")
foreach(_i RANGE 0 ${_last})
  string(SUBSTRING "${_key}" ${_i} 8 _piece)
  string(FIND "${_all}" "${_piece}" _at)
  if(NOT _at EQUAL -1)
    message(FATAL_ERROR "part of the key was printed:\n${_all}")
  endif()
endforeach()
string(FIND "${_all}" "${_id}" _at)
if(NOT _at EQUAL -1)
  message(FATAL_ERROR "the whole identifier was printed:\n${_all}")
endif()

function(expect_json expected)
  string(JSON _value ERROR_VARIABLE _error GET "${_out}" ${ARGN})
  if(_error OR NOT _value STREQUAL expected)
    message(FATAL_ERROR "${ARGN}: expected \"${expected}\", got \"${_value}\" ${_error}\n${_out}${_err}")
  endif()
endfunction()
expect_json("tall… (21 characters)" request app_id)
expect_json("${RESULT}" outcome result)
if(DEFINED TITLE)
  expect_json("${TITLE}" outcome title)
endif()
if(DEFINED MESSAGE)
  expect_json("${MESSAGE}" outcome message)
endif()
if(RESULT STREQUAL "success")
  expect_json("3xx(4+5)=27" outcome answer data 0 value)
endif()
