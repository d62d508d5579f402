# What Debian asks of a program it ships, where it costs the run nothing: the
# checked forms of the C library's string and memory functions in every
# optimised build, and every symbol bound at start-up so that the table of
# them can be made read-only. The sanitizers do their own checks instead.
if(NOT WIN32 AND NOT TAVRIK_SANITIZE)
  foreach(target tavrik_core tavrik)
    target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endforeach()
  target_link_options(tavrik PRIVATE LINKER:-z,relro,-z,now)
endif()
