# The common part of the Linux cross builds with Debian's cross compilers: the
# toolchain file sets CMAKE_SYSTEM_PROCESSOR, TAVRIK_TRIPLET (the compilers'
# prefix) and TAVRIK_QEMU (the qemu-user program that runs the target's code).
# Everything is linked statically, so that the tests run under qemu with no
# library path: qemu's -L would also show the cross tools' sysroot in place of
# the host's own directories.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TAVRIK_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TAVRIK_TRIPLET}-g++)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVRIK_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TAVRIK_QEMU_PROGRAM ${TAVRIK_QEMU})
if(TAVRIK_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRIK_QEMU_PROGRAM})
endif()
