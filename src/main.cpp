#include "stack_array.hpp"

#include "integer_reader.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr int valueCount = 10;

// The whole line goes out in one write, so that it cannot be torn apart by
// other processes writing to the same stderr.
void report(const std::string& message) { std::cerr << "stack-array: " + message + '\n'; }

// Must be called right after the failing call, before anything can reset errno.
void reportWithSystemReason(const std::string& what) {
    const int error = errno;
    report(what + ": " + std::generic_category().message(error));
}

// Reads the next item; when there is none to be had, says why, naming the item.
std::optional<std::int32_t> readItem(const std::string& item) {
    const ReadResult result = readInteger(stdin);
    switch (result.status) {
    case ReadStatus::ok:
        return result.value;
    case ReadStatus::endOfInput:
        report(item + ": end of input");
        break;
    case ReadStatus::notAnInteger:
        report(item + ": not an integer");
        break;
    case ReadStatus::outOfRange:
        report(item + ": out of range");
        break;
    case ReadStatus::readError:
        reportWithSystemReason("read error");
        break;
    }
    return std::nullopt;
}

// True, once the reason has been reported, when a write to stdout has failed.
bool stdoutFailed() {
    if (std::cout) {
        return false;
    }
    reportWithSystemReason("write error");
    return true;
}

// Marked noexcept because the stack's construction is meant to be the only
// step that throws: that keeps the caller's allocation report about the stack.
int feedValues(StackArray& stack) noexcept {
    for (int number = 1; number <= valueCount; ++number) {
        const std::optional<std::int32_t> value = readItem("value " + std::to_string(number));
        if (!value) {
            return EXIT_FAILURE;
        }
        if (stack.isFull()) {
            stack.print();
            // Going on after a lost dump would only lose more of the output.
            if (stdoutFailed()) {
                return EXIT_FAILURE;
            }
            stack.clear();
        }
        stack.push(*value);
    }

    // Lines that were not flushed as they were written can still fail here.
    std::cout.flush();
    return stdoutFailed() ? EXIT_FAILURE : EXIT_SUCCESS;
}

} // namespace

int main() {
    const std::optional<std::int32_t> capacity = readItem("capacity");
    if (!capacity) {
        return EXIT_FAILURE;
    }
    if (*capacity < 0) {
        report("capacity: negative");
        return EXIT_FAILURE;
    }

    try {
        StackArray stack(*capacity);
        return feedValues(stack);
    } catch (const std::bad_alloc&) {
        report("capacity " + std::to_string(*capacity) + ": cannot allocate memory");
        return EXIT_FAILURE;
    }
}
