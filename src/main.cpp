#include "stack_array.hpp"

#include "integer_reader.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

namespace {

constexpr int valueCount = 10;
constexpr int capacityItem = 0; // items are numbered: the capacity, then values 1 to valueCount

using StdinReader = IntegerReader<FileDescriptorSource>;

struct Item {
    int number;
};

// One line of stderr, built in storage of its own and written in one write:
// reporting must work when memory is exhausted, and a line written whole
// cannot be torn apart by other processes writing to the same stderr.
class Diagnostic {
public:
    Diagnostic() { *this << "stack-array: "; }

    Diagnostic& operator<<(std::string_view text) {
        const std::size_t room = line.size() - sizeof '\n' - length;
        const std::size_t count = text.size() < room ? text.size() : room;
        text.copy(line.data() + length, count);
        length += count;
        return *this;
    }

    Diagnostic& operator<<(std::int64_t number) {
        std::array<char, std::numeric_limits<std::int64_t>::digits10 + 2> digits{};
        const std::to_chars_result written = std::to_chars(digits.begin(), digits.end(), number);
        return *this << std::string_view(digits.data(),
                                         static_cast<std::size_t>(written.ptr - digits.data()));
    }

    // Names an item as every diagnostic does: capacity, or value 1 to value 10.
    Diagnostic& operator<<(Item item) {
        return item.number == capacityItem ? *this << "capacity" : *this << "value " << item.number;
    }

    ~Diagnostic() {
        line.at(length) = '\n';
        // Nothing is left to tell of a failure to write to stderr itself.
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), length + 1);
    }

    Diagnostic(const Diagnostic&) = delete;
    Diagnostic& operator=(const Diagnostic&) = delete;
    Diagnostic(Diagnostic&&) = delete;
    Diagnostic& operator=(Diagnostic&&) = delete;

private:
    static constexpr std::size_t longestLine = 256;

    std::array<char, longestLine> line{};
    std::size_t length = 0;
};

// Must be called right after the failing call, before anything can reset errno.
void reportWithSystemReason(std::string_view what) {
    const int error = errno;
    Diagnostic() << what << ": " << std::strerror(error); // NOLINT(concurrency-mt-unsafe): one thread
}

// Reads the next item; when there is none to be had, says why, naming the item.
std::optional<std::int32_t> readItem(StdinReader& reader, Item item) {
    const ReadResult result = reader.next();
    switch (result.status) {
    case ReadStatus::ok:
        return result.value;
    case ReadStatus::endOfInput:
        Diagnostic() << item << ": end of input";
        break;
    case ReadStatus::notAnInteger:
        Diagnostic() << item << ": not an integer";
        break;
    case ReadStatus::outOfRange:
        Diagnostic() << item << ": out of range";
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
int feedValues(StackArray& stack, StdinReader& reader) noexcept {
    for (int number = 1; number <= valueCount; ++number) {
        const std::optional<std::int32_t> value = readItem(reader, Item{number});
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

int run(StdinReader& reader) {
    const std::optional<std::int32_t> capacity = readItem(reader, Item{capacityItem});
    if (!capacity) {
        return EXIT_FAILURE;
    }
    if (*capacity < 0) {
        Diagnostic() << "capacity: negative";
        return EXIT_FAILURE;
    }

    try {
        StackArray stack(*capacity);
        return feedValues(stack, reader);
    } catch (const std::bad_alloc&) {
        Diagnostic() << "capacity " << *capacity << ": cannot allocate memory";
        return EXIT_FAILURE;
    }
}

} // namespace

int main() {
    StdinReader reader{FileDescriptorSource(STDIN_FILENO)};
    const int status = run(reader);
    // What was read ahead goes back to a seekable input, so that whoever reads
    // it next starts just after the last item read. A pipe cannot take it back.
    if (reader.unconsumed() > 0) {
        static_cast<void>(::lseek(STDIN_FILENO, -static_cast<off_t>(reader.unconsumed()), SEEK_CUR));
    }
    return status;
}
