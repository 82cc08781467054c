# Builds for Linux on another processor with clang and Debian's cross sysroot for it
# (libc6-dev-ARCH-cross, libstdc++-12-dev-ARCH-cross, binutils-TRIPLE), linked statically so
# that qemu-user runs the programs and the tests with no binfmt and no loader of the target's.
# Each processor's toolchain file sets CMAKE_SYSTEM_PROCESSOR, KLASYFIKATOR_TRIPLE,
# KLASYFIKATOR_QEMU (the qemu-user program for it) and KLASYFIKATOR_DEBIAN_ARCHITECTURE (the
# name of its packages), then includes this one.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${KLASYFIKATOR_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KLASYFIKATOR_TRIPLE})
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Headers and libraries from the target's sysroot, programs from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KLASYFIKATOR_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests start the program through the emulator too.
find_program(KLASYFIKATOR_QEMU_PROGRAM ${KLASYFIKATOR_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KLASYFIKATOR_QEMU_PROGRAM})
set(KLASYFIKATOR_TEST_EMULATOR ${KLASYFIKATOR_QEMU_PROGRAM})

# The target's own binutils strip what is installed.
set(CMAKE_STRIP /usr/bin/${KLASYFIKATOR_TRIPLE}-strip)
