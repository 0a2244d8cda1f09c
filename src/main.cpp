#include "stack_array.hpp"

#include "integer_reader.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <system_error>

namespace {

constexpr int valueCount = 10;

// The whole line goes out in one write, so that it cannot be torn apart by
// other processes writing to the same stderr.
int fail(const std::string& message) {
    std::cerr << "stack-array: " + message + '\n';
    return EXIT_FAILURE;
}

// Must be called right after the failing call, before anything can reset errno.
int failWithSystemReason(const std::string& what) {
    const int error = errno;
    return fail(what + ": " + std::generic_category().message(error));
}

int failToRead(const std::string& item, ReadStatus status) {
    switch (status) {
    case ReadStatus::endOfInput:
        return fail(item + ": end of input");
    case ReadStatus::notAnInteger:
        return fail(item + ": not an integer");
    case ReadStatus::outOfRange:
        return fail(item + ": out of range");
    case ReadStatus::readError:
    case ReadStatus::ok:
        break;
    }
    return failWithSystemReason("read error");
}

// Marked noexcept because the stack's construction is meant to be the only
// step that throws: that keeps the caller's allocation report about the stack.
int feedValues(StackArray& stack) noexcept {
    for (int number = 1; number <= valueCount; ++number) {
        const ReadResult value = readInteger(stdin);
        if (value.status != ReadStatus::ok) {
            return failToRead("value " + std::to_string(number), value.status);
        }
        if (stack.isFull()) {
            stack.print();
            // Going on after a lost dump would only lose more of the output.
            if (!std::cout) {
                return failWithSystemReason("write error");
            }
            stack.clear();
        }
        stack.push(value.value);
    }

    // Lines that were not flushed as they were written can still fail here.
    std::cout.flush();
    if (!std::cout) {
        return failWithSystemReason("write error");
    }
    return EXIT_SUCCESS;
}

} // namespace

int main() {
    const ReadResult capacity = readInteger(stdin);
    if (capacity.status != ReadStatus::ok) {
        return failToRead("capacity", capacity.status);
    }
    if (capacity.value < 0) {
        return fail("capacity: negative");
    }

    try {
        StackArray stack(capacity.value);
        return feedValues(stack);
    } catch (const std::bad_alloc&) {
        return fail("capacity " + std::to_string(capacity.value) + ": cannot allocate memory");
    }
}
