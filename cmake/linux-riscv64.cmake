# Linux on 64-bit RISC-V (riscv64): see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(KLASYFIKATOR_TRIPLE riscv64-linux-gnu)
set(KLASYFIKATOR_QEMU qemu-riscv64)
set(KLASYFIKATOR_DEBIAN_ARCHITECTURE riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
