# riscv64 Linux, 64-bit little-endian RISC-V.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(STACK_ARRAY_TRIPLET riscv64-linux-gnu)
set(STACK_ARRAY_QEMU_MACHINE riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
