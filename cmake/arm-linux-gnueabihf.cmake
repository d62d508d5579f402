# Cross build for 32-bit ARM Linux with hardware floating point (Debian's and
# Raspberry Pi OS's armhf) with Debian's g++-arm-linux-gnueabihf:
#   cmake -S . -B build-armhf --toolchain cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TAVRIK_TRIPLET arm-linux-gnueabihf)
set(TAVRIK_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
