# i686 Linux, 32-bit.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(STACK_ARRAY_TRIPLET i686-linux-gnu)
set(STACK_ARRAY_QEMU_MACHINE i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu.cmake)
# File offsets of 64 bits for everything built, as on 64-bit machines: an
# input handed over past 2 GiB must be read and moved back on.
string(APPEND CMAKE_C_FLAGS_INIT " -D_FILE_OFFSET_BITS=64")
string(APPEND CMAKE_CXX_FLAGS_INIT " -D_FILE_OFFSET_BITS=64")
# qemu-i386 7.2 hangs a dynamically linked program's new thread and forked
# child, so the test programs, which start both, are linked statically. The C
# library then warns of GoogleTest's getaddrinfo, for streaming results to a
# socket, which the tests never do; that warning, and any other the linker has
# for the test programs, is not shown.
set(STACK_ARRAY_TEST_LINK_OPTIONS -static LINKER:--no-warnings)
