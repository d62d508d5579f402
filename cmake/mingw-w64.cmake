# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAVRIK_MINGW_PREFIX x86_64-w64-mingw32)
set(TAVRIK_WINE wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-cross.cmake)
