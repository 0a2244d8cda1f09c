#pragma once

#include <sys/syscall.h>

#include <array>

// The numbers of the system calls in which /proc shows a process, or a
// thread, of the tests blocked. Under an emulator that process is this
// machine's, which makes the calls under its own numbers, whatever the
// target's: the build gives them.
#ifdef PROGRAM_SYS_read
constexpr long readCall = PROGRAM_SYS_read;
constexpr long writeCall = PROGRAM_SYS_write;
constexpr std::array<long, 2> pollCalls{PROGRAM_SYS_poll, PROGRAM_SYS_ppoll};
constexpr long futexCall = PROGRAM_SYS_futex;
#elif defined(SYS_poll)
constexpr long readCall = SYS_read;
constexpr long writeCall = SYS_write;
constexpr std::array<long, 2> pollCalls{SYS_poll, SYS_ppoll};
constexpr long futexCall = SYS_futex;
#else
constexpr long readCall = SYS_read;
constexpr long writeCall = SYS_write;
constexpr std::array<long, 1> pollCalls{SYS_ppoll};
constexpr long futexCall = SYS_futex;
#endif
