# Linux on IBM Z (s390x), big-endian: see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KLASYFIKATOR_TRIPLE s390x-linux-gnu)
set(KLASYFIKATOR_QEMU qemu-s390x)
set(KLASYFIKATOR_DEBIAN_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
