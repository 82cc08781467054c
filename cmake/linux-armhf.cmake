# Linux on 32-bit ARM with hardware floating point (armhf): see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(KLASYFIKATOR_TRIPLE arm-linux-gnueabihf)
set(KLASYFIKATOR_QEMU qemu-arm)
set(KLASYFIKATOR_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
