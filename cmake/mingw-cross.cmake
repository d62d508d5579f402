# The common part of the Windows cross builds with MinGW-w64: the toolchain
# file sets CMAKE_SYSTEM_PROCESSOR, TAVRIK_MINGW_PREFIX (the compilers'
# prefix) and TAVRIK_WINE (the name of the Wine loader for the target's
# programs, in /usr/lib/wine as Debian's wine32 and wine64 put them).
# Programs built for the target run through that loader when it is installed,
# so that the tests can run here.
set(CMAKE_SYSTEM_NAME Windows)
# The posix-threads variant: GoogleTest needs std::mutex, which the win32
# variant lacks. tavrik itself starts no thread.
set(CMAKE_C_COMPILER ${TAVRIK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVRIK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVRIK_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TAVRIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The loader of the target's width by its own name: with both installed,
# plain `wine` is the 32-bit one.
find_program(TAVRIK_WINE_PROGRAM ${TAVRIK_WINE} PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(TAVRIK_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRIK_WINE_PROGRAM})
endif()
