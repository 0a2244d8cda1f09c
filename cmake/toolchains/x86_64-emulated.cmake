# x86-64 Linux as other processors than this machine's: the native compiler,
# its programs run under qemu-x86_64 as the processor that QEMU_CPU names
# when the tests run (Nehalem, without AVX; SandyBridge, with AVX but not
# AVX2; Haswell, with AVX2 but not AVX-512), so that each is seen to take
# the scan it can run.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64)
