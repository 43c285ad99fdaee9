# Runs one export golden: tape_export --format FORMAT over KEYS, the file compared to EXPECTED.
set(_out ${WORK}/export_golden.${FORMAT})
execute_process(COMMAND ${TOOL} --format ${FORMAT} --out ${_out} --locale C
    --now 2024-03-05T14:07:09 ${KEYS}
  OUTPUT_VARIABLE _json RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "tape_export exited with ${_rc}")
endif()
string(JSON _lines GET "${_json}" lines)
if(NOT _lines EQUAL LINES)
  message(FATAL_ERROR "tape_export reported ${_lines} tape lines, not ${LINES}: ${_json}")
endif()
file(READ ${_out} _actual HEX)
file(READ ${EXPECTED} _expected HEX)
if(NOT _actual STREQUAL _expected)
  message(FATAL_ERROR "${_out} differs from ${EXPECTED}")
endif()
