#pragma once

// The one rule that tells wine's own failures from the program's, for the
// end-to-end harness and for the checker that run-under-wine asks before it
// runs a unit test program again.

#include <string>
#include <string_view>

// What a run of the program left: its stdout and stderr, and how it ended.
struct RunResult {
    std::string stdoutText;
    std::string stderrText;
    int status = -1;
};

// Failures of wine's own, which are not the program's: wine could not start
// the program (about one start in 5,000: its heap lay where the program's
// shared user data must go), or its loader crashed at exit after the program
// had done all it should.
enum class WineFailure { none, couldNotStart, crashedAtExit };

// Which of wine's failures the run shows, given what the case expects; none
// for anything that could be the program's own doing. Only a run that left
// wine's one line alone, and nothing of the program's, could not start.
inline WineFailure wineFailureIn(const RunResult& run, const RunResult& expected) {
    // wine's own lines, shown by WINEDEBUG=-all,err+virtual.
    constexpr std::string_view startFailure = "err:virtual:";
    constexpr std::string_view sharedUserData = "failed to map the shared user data";
    constexpr std::string_view loaderCrash = "Inconsistency detected by ld.so:";
    constexpr int statusOfStartFailure = 1;
    constexpr int statusOfLoaderCrash = 127;
    const std::string_view errors = run.stderrText;
    const bool oneLine = !errors.empty() && errors.find('\n') == errors.size() - 1;
    if (run.status == statusOfStartFailure && run.stdoutText.empty() && oneLine &&
        errors.starts_with(startFailure) && errors.find(sharedUserData) != std::string_view::npos) {
        return WineFailure::couldNotStart;
    }
    const std::size_t lastLine = errors.rfind('\n', errors.size() >= 2 ? errors.size() - 2 : 0);
    const std::size_t lastLineStart = lastLine == std::string_view::npos ? 0 : lastLine + 1;
    if (run.status == statusOfLoaderCrash && errors.substr(lastLineStart).starts_with(loaderCrash) &&
        errors.substr(0, lastLineStart) == expected.stderrText && run.stdoutText == expected.stdoutText) {
        return WineFailure::crashedAtExit;
    }
    return WineFailure::none;
}
