# Runs the layer check on the tree TREE and expects it to fail with a message matching EXPECT.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${TREE} -DLAYERS=${TREE}/layers.txt -P ${CHECK}
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(_rc EQUAL 0)
  message(FATAL_ERROR "the layer check passed ${TREE}:\n${_out}")
endif()
string(REGEX REPLACE "[ \t\n]+" " " _flat "${_out}")
if(NOT _flat MATCHES "${EXPECT}")
  message(FATAL_ERROR "the layer check failed without '${EXPECT}':\n${_out}")
endif()
