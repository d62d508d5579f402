# Installs into a scratch prefix and checks that the program and its man page land
# where GNUInstallDirs puts them, the page compressed and whole.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path ${BINDIR}/tavrik${SUFFIX} ${MANDIR}/man1/tavrik.1.gz)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND gzip -dc ${PREFIX}/${MANDIR}/man1/tavrik.1.gz
                OUTPUT_VARIABLE installed RESULT_VARIABLE result)
file(READ ${MANUAL} manual)
if(NOT result EQUAL 0 OR NOT installed STREQUAL manual)
  message(FATAL_ERROR "the installed man page is not the build's tavrik.1")
endif()
