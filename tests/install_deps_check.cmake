# On a machine that lacks the build tools and cannot install them (here: no
# apt-get and no cmake, compiler, ninja, tmux or groff on PATH), the README's
# two commands stop at once and name the command that installs what they need.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/bin)
foreach(tool bash id awk uname dpkg grep ls dirname nproc)
  find_program(found_${tool} ${tool} REQUIRED)
  file(CREATE_LINK ${found_${tool}} ${WORK_DIR}/bin/${tool} SYMBOLIC)
endforeach()

# check(SCRIPT PACKAGES): SCRIPT fails with the install line for PACKAGES alone.
function(check script packages)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${WORK_DIR}/bin
                          ${found_bash} ${SOURCE_DIR}/scripts/${script}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(expected "install-deps: missing tools; as root, run:\n  apt-get install ${packages}\n")
  if(result EQUAL 0 OR NOT output STREQUAL "" OR NOT errors STREQUAL expected)
    message(FATAL_ERROR "scripts/${script} gave ${result}, [${output}], [${errors}]")
  endif()
endfunction()

check(run-example "cmake g++ ninja-build")
check(test "cmake g++ ninja-build tmux groff-base")
