# scripts/require-tests, which every test script runs before ctest, fails on a
# build tree that holds no test (as one configured without GoogleTest does) and
# passes on this one.
file(REMOVE_RECURSE ${EMPTY_DIR})
file(MAKE_DIRECTORY ${EMPTY_DIR})
execute_process(COMMAND bash ${SOURCE_DIR}/scripts/require-tests ${EMPTY_DIR} check
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "^check: no tests were built in ")
  message(FATAL_ERROR "a tree without tests passed: ${result} ${errors}")
endif()
execute_process(COMMAND bash ${SOURCE_DIR}/scripts/require-tests ${BUILD_DIR} check
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "this tree's tests were not seen: ${result} ${errors}")
endif()
