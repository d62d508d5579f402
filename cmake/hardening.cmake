# What Debian asks of a program it ships, where it costs the run nothing:
# every symbol bound at start-up, so that the table of them can be made
# read-only. The checked forms of the C library's functions (_FORTIFY_SOURCE)
# are left out: they change how the compiler inlines the building of the
# report's lines, which then takes 9 % more instructions on a log of
# transfers, and would check one call (snprintf).
if(NOT WIN32)
  target_link_options(tavrik PRIVATE LINKER:-z,relro,-z,now)
endif()
