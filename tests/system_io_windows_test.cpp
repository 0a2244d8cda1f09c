#include "channel_stream_buffer.hpp"
#include "system_io.hpp"

#include "many_lines.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// A handle closed when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : owned(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : owned(std::exchange(other.owned, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&&) = delete;
    [[nodiscard]] HANDLE get() const { return owned; }
    void reset() {
        if (owned != INVALID_HANDLE_VALUE) {
            ::CloseHandle(owned);
        }
        owned = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE owned;
};

struct Pipe {
    Handle reading;
    Handle writing;
};

Pipe makePipe() {
    HANDLE reading = INVALID_HANDLE_VALUE;
    HANDLE writing = INVALID_HANDLE_VALUE;
    if (::CreatePipe(&reading, &writing, nullptr, 0) == FALSE) {
        ADD_FAILURE() << "cannot make a pipe: " << describe(lastSystemError());
    }
    return {Handle(reading), Handle(writing)};
}

// A new file holding the text, deleted once its handle is closed.
Handle fileHolding(std::string_view text) {
    std::array<char, MAX_PATH + 1> directory{};
    std::array<char, MAX_PATH + 1> path{};
    if (::GetTempPathA(static_cast<DWORD>(directory.size()), directory.data()) == 0 ||
        ::GetTempFileNameA(directory.data(), "sa", 0, path.data()) == 0) {
        ADD_FAILURE() << "cannot name a temporary file: " << describe(lastSystemError());
        return Handle();
    }
    Handle file(::CreateFileA(path.data(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    EXPECT_NE(file.get(), INVALID_HANDLE_VALUE) << describe(lastSystemError());
    EXPECT_TRUE(writeWhole(file.get(), text.data(), text.size()));
    EXPECT_NE(::SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    return file;
}

LONGLONG positionOf(HANDLE file) {
    LARGE_INTEGER position{};
    EXPECT_TRUE(::SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT));
    return position.QuadPart;
}

std::string drain(HANDLE reading) {
    std::string text;
    std::array<char, 1000> chunk{};
    DWORD count = 0;
    while (::ReadFile(reading, chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr) != FALSE &&
           count > 0) {
        text.append(chunk.data(), count);
    }
    return text;
}

TEST(WriteAll, EndsEveryLineWithCrLf) {
    Pipe pipe = makePipe();
    const std::string text = manyLines() + "\n\n";
    std::string received;
    std::thread reader([&] { received = drain(pipe.reading.get()); });
    EXPECT_TRUE(writeAll(pipe.writing.get(), text.data(), text.size())) << describe(lastSystemError());
    pipe.writing.reset();
    reader.join();
    std::string expected;
    for (const char character : text) {
        expected += character == '\n' ? "\r\n" : std::string(1, character);
    }
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

// Only a pipe's reader that went away ends the run quietly; any other
// failure is reported.
TEST(WriteAll, TellsAReaderThatWentAwayFromOtherFailures) {
    Pipe pipe = makePipe();
    pipe.reading.reset();
    EXPECT_FALSE(writeAll(pipe.writing.get(), "x\n", 2));
    EXPECT_TRUE(isReaderGone(lastSystemError())) << describe(lastSystemError());

    Pipe readOnly = makePipe();
    EXPECT_FALSE(writeAll(readOnly.reading.get(), "x\n", 2));
    EXPECT_FALSE(isReaderGone(lastSystemError())) << describe(lastSystemError());
}

TEST(ChannelStreamBuffer, KeepsTheFirstFailure) {
    Pipe pipe = makePipe();
    pipe.reading.reset();
    ChannelStreamBuffer buffer(pipe.writing.get());
    std::ostream out(&buffer);
    out << "Stack [ 0 ]= 1" << std::endl;
    EXPECT_TRUE(out.bad());
    ASSERT_TRUE(buffer.failure());
    EXPECT_TRUE(isReaderGone(*buffer.failure()));
}

// A Ctrl-Z ends the input; what follows it in the same read is never handed
// out, and goes back to a file with the bytes the reader did not use.
TEST(ChannelSource, EndsAtCtrlZAndGivesBackWhatFollowsIt) {
    const std::string_view text = "1 2\r\n\x1a"
                                  "3 4\r\n";
    const Handle file = fileHolding(text);
    ChannelSource source(file.get());
    std::array<char, 64> buffer{};
    EXPECT_EQ(source(buffer.data(), buffer.size()), 5);
    EXPECT_EQ(std::string_view(buffer.data(), 5), "1 2\r\n");
    EXPECT_EQ(source(buffer.data(), buffer.size()), 0);
    source.giveBack(2); // the CR LF after "1 2"
    EXPECT_EQ(positionOf(file.get()), 3);
}

TEST(ChannelSource, EndsAtCtrlZOrWhenAPipesWriterHasClosedIt) {
    Pipe pipe = makePipe();
    ASSERT_TRUE(writeWhole(pipe.writing.get(),
                           "5 6\x1a"
                           "7",
                           5));
    pipe.writing.reset();
    ChannelSource source(pipe.reading.get());
    std::array<char, 64> buffer{};
    EXPECT_EQ(source(buffer.data(), buffer.size()), 3);
    EXPECT_EQ(source(buffer.data(), buffer.size()), 0);

    Pipe closed = makePipe();
    closed.writing.reset();
    ChannelSource endedSource(closed.reading.get());
    EXPECT_EQ(endedSource(buffer.data(), buffer.size()), 0);
}

TEST(Describe, GivesTheSystemsTextAsOneLineWithoutItsFullStop) {
    const std::string text(describe({ERROR_HANDLE_DISK_FULL}));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_EQ(describe({0xE0001234}), std::string_view("system error 3758101044"));
}

} // namespace
