# Cross build for 32-bit Windows, 7 and later, with MinGW-w64 (Debian's
# g++-mingw-w64-i686-posix):
#   cmake -S . -B build-windows-i686 --toolchain cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TAVRIK_MINGW_PREFIX i686-w64-mingw32)
set(TAVRIK_WINE wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-cross.cmake)
