#pragma once

#include "win32.hpp"

#include <algorithm>

// A pipe that its owner put in no-wait mode (PIPE_NOWAIT) answers at once:
// empty, a read fails with ERROR_NO_DATA; full, a write takes nothing. Such
// a pipe cannot be waited for, and its mode is shared with other processes,
// so it is never changed: the program pauses instead, a little longer each
// time up to a bound, as long as the pipe stays so. Windows rounds a pause
// up to its timer tick, 15.6 ms by default, so the first pauses last about
// a tick; the program leaves the timer as it is, since timeBeginPeriod would
// change the whole machine's.
class Pause {
public:
    // What sleeps: the system, but for tests that watch the pauses.
    using Sleeper = void (*)(DWORD milliseconds);
    static void systemSleep(DWORD milliseconds) { ::Sleep(milliseconds); }

    explicit Pause(Sleeper sleeper = systemSleep) : sleep(sleeper) {}

    void operator()() {
        sleep(milliseconds);
        milliseconds = std::min(2 * milliseconds, longestMilliseconds);
    }

private:
    static constexpr DWORD longestMilliseconds = 64;

    Sleeper sleep;
    DWORD milliseconds = 1;
};
