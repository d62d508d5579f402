# tavrik_require_listed(FOLDERS SOURCE...): stops the configuration when a .cc
# file in one of the FOLDERS (relative to the current source directory) or in
# a folder below them is not among the SOURCEs, so that a new file is never
# left out of a build.
function(tavrik_require_listed folders)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cc)
    foreach(file IN LISTS found)
      if(NOT file IN_LIST ARGN)
        message(FATAL_ERROR "${file} is in no list of sources of ${CMAKE_CURRENT_LIST_FILE}")
      endif()
    endforeach()
  endforeach()
endfunction()
