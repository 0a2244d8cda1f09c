# aarch64 Linux, 64-bit little-endian.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(STACK_ARRAY_TRIPLET aarch64-linux-gnu)
set(STACK_ARRAY_QEMU_MACHINE aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
