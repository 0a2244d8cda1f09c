# ppc64el Linux, 64-bit little-endian POWER: ppc64le, as uname names it.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(STACK_ARRAY_TRIPLET powerpc64le-linux-gnu)
set(STACK_ARRAY_QEMU_MACHINE ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
