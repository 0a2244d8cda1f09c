# s390x Linux, 64-bit big-endian.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(STACK_ARRAY_TRIPLET s390x-linux-gnu)
set(STACK_ARRAY_QEMU_MACHINE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
