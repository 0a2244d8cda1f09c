# The shared part of the toolchain files beside it: Debian's cross compiler
# for STACK_ARRAY_TRIPLET, its libraries under /usr/<triplet>, and qemu-user
# to run what it builds, pointed at the same libraries. No binfmt_misc is
# needed: everything built runs through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${STACK_ARRAY_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${STACK_ARRAY_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${STACK_ARRAY_QEMU_MACHINE} -L /usr/${STACK_ARRAY_TRIPLET})
