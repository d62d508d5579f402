# What `cpack` makes from the installed files (scripts/package chooses the
# generator): a Debian package for the processor the build is for.
set(CPACK_PACKAGE_NAME tavrik)
set(CPACK_PACKAGE_VERSION ${TAVRIK_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrik")
set(CPACK_PACKAGE_CONTACT "Tavrik maintainers <maintainers@tavrik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "transfer reports from the log of a dial-up host")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrik reads the log of a dial-up host, picks out every file transfer
(who, at what line speed, with which protocol, how many kilobytes, at how
many characters per second, up or down), works out each transfer's
efficiency and writes two reports: a plain table drawn with the box
characters of code page 437 and the same table coloured with ANSI escape
sequences. It names the transfers with the best rate and efficiency.")
set(CPACK_STRIP_FILES ON)

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The package names the target's architecture, not the build machine's.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|armv6l|armv7l)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
endif()
# A native build asks dpkg which C library it needs; a cross build is linked
# statically and needs none.
if(NOT CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# What Debian asks beside the program: the changelog (compressed, of this
# version), the copyright file and lintian's overrides, each with its reason:
# why the static cross builds are static, why the native one is not fortified.
if(NOT WIN32)
  set(tavrik_changelog ${PROJECT_BINARY_DIR}/changelog)
  configure_file(${PROJECT_SOURCE_DIR}/docs/debian/changelog.in ${tavrik_changelog} @ONLY)
  add_custom_command(OUTPUT ${tavrik_changelog}.gz
                     COMMAND gzip -9 -n -k -f ${tavrik_changelog}
                     DEPENDS ${tavrik_changelog} VERBATIM)
  add_custom_target(tavrik_changelog ALL DEPENDS ${tavrik_changelog}.gz)
  install(FILES ${tavrik_changelog}.gz docs/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(tavrik_overrides dynamic-overrides)
  if(CMAKE_CROSSCOMPILING)
    set(tavrik_overrides static-overrides)
  endif()
  install(FILES docs/debian/${tavrik_overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME tavrik)
endif()

include(CPack)
