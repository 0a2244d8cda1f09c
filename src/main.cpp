#include "channel_stream_buffer.hpp"
#include "feed_value.hpp"
#include "integer_reader.hpp"
#include "item.hpp"
#include "run_steps.hpp"
#include "stack-array/stack_array.hpp"
#include "system_io.hpp"
#include "text_cut.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <streambuf>
#include <string_view>

namespace {

using StdinReader = IntegerReader<std::reference_wrapper<ChannelSource>>;

// One line of stderr, built in storage of its own and written at once:
// reporting must work when memory is exhausted, and a line written whole
// cannot be torn apart by other processes writing to the same stderr.
// Standard output is flushed first, so that nothing written to it can reach a
// pipe or file it shares with stderr after the diagnostic. A stream that has
// failed flushes nothing, so reporting stdout's own failure writes no more to it.
class Diagnostic {
public:
    Diagnostic() {
        std::cout.flush();
        *this << "stack-array: ";
    }

    // Text past the longest line is cut between two characters, leaving room
    // for the newline.
    Diagnostic& operator<<(std::string_view text) {
        const std::string_view kept = startThatFits(text, longestText - length);
        kept.copy(line.data() + length, kept.size());
        length += kept.size();
        return *this;
    }

    Diagnostic& operator<<(std::int64_t number) {
        std::array<char, std::numeric_limits<std::int64_t>::digits10 + 2> digits{};
        const std::to_chars_result written = std::to_chars(digits.begin(), digits.end(), number);
        return *this << std::string_view(digits.data(),
                                         static_cast<std::size_t>(written.ptr - digits.data()));
    }

    Diagnostic& operator<<(Item item) { return *this << ItemName(item).view(); }

    ~Diagnostic() {
        line[length] = '\n'; // NOLINT(*-constant-array-index): operator<< leaves room for it
        // Nothing is left to tell of a failure to write to stderr itself.
        static_cast<void>(writeDiagnostic(standardErrors(), line.data(), length + 1));
    }

    Diagnostic(const Diagnostic&) = delete;
    Diagnostic& operator=(const Diagnostic&) = delete;
    Diagnostic(Diagnostic&&) = delete;
    Diagnostic& operator=(Diagnostic&&) = delete;

private:
    static constexpr std::size_t longestText = 255;

    std::array<char, longestText + 1> line{};
    std::size_t length = 0;
};

void reportWithSystemReason(std::string_view what, SystemError error) {
    Diagnostic() << what << ": " << describe(error);
}

void reportNoMemoryFor(std::int32_t capacity) {
    Diagnostic() << "capacity " << capacity << ": cannot allocate memory";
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
    case ReadStatus::utf16Text:
        Diagnostic() << item << ": input is UTF-16 text; give it as ASCII or UTF-8";
        break;
    case ReadStatus::readError:
        // The source's failing call is the last the program has made.
        reportWithSystemReason("read error", lastSystemError());
        break;
    }
    return std::nullopt;
}

// Set only by main and read only by the terminate handler.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
std::terminate_handler runtimeTerminate = nullptr;
std::optional<std::int32_t> capacityBeingMade;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// With no memory left at all, not even the std::bad_alloc of the stack's
// array can be raised, and the runtime calls terminate instead. That is the
// same failure, so it gets the same report; anything else ends as it would
// without this handler. Allocates nothing.
[[noreturn]] void terminateUnlessMakingTheStack() {
    if (capacityBeingMade) {
        reportNoMemoryFor(*capacityBeingMade);
        std::_Exit(EXIT_FAILURE);
    }
    if (runtimeTerminate != nullptr) {
        runtimeTerminate();
    }
    std::abort();
}

// Feeds the values to the stack, writing it out whenever a value finds it full.
int feedValues(StackArray& stack, StdinReader& reader, const ChannelStreamBuffer& stdoutBuffer) {
    for (int number = 1; number <= valueCount; ++number) {
        run_steps::ItemStep step(Item{number}, &stack);
        const std::optional<std::int32_t> value = readItem(reader, Item{number});
        if (!value) {
            return EXIT_FAILURE;
        }
        step.read(*value);
        auto&& fed = run_steps::recorded(stack, step);
        if (!feedValue(fed, *value)) {
            // A reader that went away has nothing more to hear.
            if (const std::optional<SystemError> failure = stdoutBuffer.failure();
                failure && !isReaderGone(*failure)) {
                reportWithSystemReason("write error", *failure);
            }
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}

// Makes the stack in place; leaves it empty once the failure to allocate its
// array has been reported. Only the array's allocation is caught here: any
// other failure, the page's record of the run included, ends the run.
void makeStack(std::optional<StackArray>& stack, std::int32_t capacity) {
    capacityBeingMade = capacity;
    try {
        stack.emplace(capacity);
    } catch (const std::bad_alloc&) {
        reportNoMemoryFor(capacity);
    }
    capacityBeingMade.reset();
}

// Reads the capacity and makes the stack of it; leaves the stack empty once
// the reason there is none has been reported.
void readCapacityAndMakeStack(std::optional<StackArray>& stack, StdinReader& reader) {
    run_steps::ItemStep step(Item{capacityItem}, nullptr);
    const std::optional<std::int32_t> capacity = readItem(reader, Item{capacityItem});
    if (!capacity) {
        return;
    }
    step.read(*capacity);
    if (*capacity < 0) {
        Diagnostic() << "capacity: negative";
        return;
    }
    makeStack(stack, *capacity);
    if (stack) {
        step.stackMade(*stack);
    }
}

int run(StdinReader& reader, const ChannelStreamBuffer& stdoutBuffer) {
    std::optional<StackArray> stack;
    readCapacityAndMakeStack(stack, reader);
    return stack ? feedValues(*stack, reader, stdoutBuffer) : EXIT_FAILURE;
}

} // namespace

int main() {
    runtimeTerminate = std::set_terminate(terminateUnlessMakingTheStack);
    // The stack writes through std::cout; under it goes a buffer that waits
    // out a non-blocking stdout instead of failing.
    ChannelStreamBuffer stdoutBuffer(standardOutput());
    std::streambuf* const runtimeBuffer = std::cout.rdbuf(&stdoutBuffer);
    // In static storage, so that the reader's buffer of 256 KiB costs no page
    // until a read fills it, and no probe of a large stack frame at start-up.
    static ChannelSource input(standardInput());
    static StdinReader reader{std::ref(input)};
    const int status = run(reader, stdoutBuffer);
    run_steps::runEnded(status);
    // The runtime flushes std::cout once more at exit, when stdoutBuffer is gone.
    std::cout.rdbuf(runtimeBuffer);
    // Whoever reads the input next starts just after the last item read.
    input.giveBack(reader.unconsumed());
    return status;
}
