# The files that the build makes from TAVRIK_VERSION: the header that the
# program's texts take it from and the manual page, plain and compressed.
set(TAVRIK_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/report/version.h.in ${TAVRIK_GENERATED_DIR}/report/version.h @ONLY)
target_include_directories(tavrik_core PUBLIC ${TAVRIK_GENERATED_DIR})

set(TAVRIK_MANUAL ${PROJECT_BINARY_DIR}/tavrik.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/tavrik.1 ${TAVRIK_MANUAL} @ONLY)
# Compressed as Debian installs manual pages: best compression, no name or time in it.
add_custom_command(OUTPUT ${TAVRIK_MANUAL}.gz
                   COMMAND gzip -9 -n -k -f ${TAVRIK_MANUAL}
                   DEPENDS ${TAVRIK_MANUAL} VERBATIM)
add_custom_target(tavrik_manual ALL DEPENDS ${TAVRIK_MANUAL}.gz)
