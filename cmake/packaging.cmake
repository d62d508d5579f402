# What `cpack` makes from the installed files (scripts/package chooses the
# generator): a Debian package for the processor the build is for.
set(CPACK_PACKAGE_NAME tavrik)
set(CPACK_PACKAGE_VERSION ${TAVRIK_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrik")
set(CPACK_PACKAGE_CONTACT "Tavrik maintainers <maintainers@tavrik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "transfer reports from the log of a dial-up host")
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

include(CPack)
