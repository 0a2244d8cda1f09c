// wine-could-not-start STATUS STDOUT-FILE STDERR-FILE: exits with 0 when a
// run that ended with STATUS and left those files is one that wine could not
// start, 1 when it is anything else, and 2 when it cannot tell. run-under-wine
// asks it before running a program again, so that it and the end-to-end
// harness tell wine's failures from the program's by the same rule.

#include "wine_failure.hpp"

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr int statusCouldNotStart = 0;
constexpr int statusAnythingElse = 1;
constexpr int statusCannotTell = 2;

std::optional<std::string> contentsOf(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return file.bad() || !file.is_open() ? std::nullopt : std::optional(text);
}

} // namespace

int main(int argc, char** argv) {
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    if (arguments.size() != 4) {
        std::cerr << "usage: wine-could-not-start STATUS STDOUT-FILE STDERR-FILE\n";
        return statusCannotTell;
    }
    const std::string_view statusText = arguments[1];
    RunResult run;
    const std::from_chars_result parsed =
        std::from_chars(statusText.data(), statusText.data() + statusText.size(), run.status);
    const std::optional<std::string> output = contentsOf(arguments[2]);
    const std::optional<std::string> errors = contentsOf(arguments[3]);
    if (parsed.ec != std::errc() || parsed.ptr != statusText.data() + statusText.size() || !output ||
        !errors) {
        std::cerr << "wine-could-not-start: cannot read the run's status or files\n";
        return statusCannotTell;
    }
    run.stdoutText = *output;
    run.stderrText = *errors;
    return wineFailureIn(run, {}) == WineFailure::couldNotStart ? statusCouldNotStart : statusAnythingElse;
}
