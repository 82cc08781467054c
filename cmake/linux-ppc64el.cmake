# Linux on little-endian 64-bit POWER (ppc64el): see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(KLASYFIKATOR_TRIPLE powerpc64le-linux-gnu)
set(KLASYFIKATOR_QEMU qemu-ppc64le)
set(KLASYFIKATOR_DEBIAN_ARCHITECTURE ppc64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
