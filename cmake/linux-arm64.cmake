# Linux on 64-bit ARM (arm64): see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KLASYFIKATOR_TRIPLE aarch64-linux-gnu)
set(KLASYFIKATOR_QEMU qemu-aarch64)
set(KLASYFIKATOR_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
