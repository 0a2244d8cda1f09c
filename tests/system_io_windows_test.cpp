#include "channel_stream_buffer.hpp"
#include "system_io.hpp"

#include "many_lines.hpp"
#include "row_name.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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

// A pipe made as a parent that chose its mode would make it: the server's
// end, which the test gives the program, and a client's end, which the test
// keeps. Named for this process and a count, so that no two tests share one.
struct NamedPipe {
    Handle server;
    Handle client;
};

NamedPipe makeNamedPipe(DWORD serverAccess, DWORD mode) {
    constexpr DWORD pipeBytes = 4096;
    static int made = 0;
    const std::string name = R"(\\.\pipe\stack-array-test-)" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(++made);
    Handle server(::CreateNamedPipeA(name.c_str(), serverAccess, mode, 1, pipeBytes, pipeBytes, 0, nullptr));
    EXPECT_NE(server.get(), INVALID_HANDLE_VALUE) << describe(lastSystemError());
    const DWORD clientAccess = serverAccess == PIPE_ACCESS_INBOUND ? GENERIC_WRITE : GENERIC_READ;
    Handle client(::CreateFileA(name.c_str(), clientAccess, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_NE(client.get(), INVALID_HANDLE_VALUE) << describe(lastSystemError());
    return {std::move(server), std::move(client)};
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
    EXPECT_TRUE(writeBytes(file.get(), text.data(), text.size()));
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

TEST(WriteText, EndsEveryLineWithCrLf) {
    Pipe pipe = makePipe();
    const std::string text = manyLines() + "\n\n";
    std::string received;
    std::thread reader([&] { received = drain(pipe.reading.get()); });
    EXPECT_TRUE(writeText(pipe.writing.get(), text.data(), text.size())) << describe(lastSystemError());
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
TEST(WriteText, TellsAReaderThatWentAwayFromOtherFailures) {
    Pipe pipe = makePipe();
    pipe.reading.reset();
    EXPECT_FALSE(writeText(pipe.writing.get(), "x\n", 2));
    EXPECT_TRUE(isReaderGone(lastSystemError())) << describe(lastSystemError());

    Pipe readOnly = makePipe();
    EXPECT_FALSE(writeText(readOnly.reading.get(), "x\n", 2));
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
    ASSERT_TRUE(writeBytes(pipe.writing.get(),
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

struct ReasonCase {
    const char* name;
    std::wstring_view message; // as the system gives it
    UINT codePage;
    std::string_view expected;
};

class ReasonFrom : public testing::TestWithParam<ReasonCase> {};

// A diagnostic is one line, whatever the system's message holds, and it
// always gives a reason.
TEST_P(ReasonFrom, IsOneLineOrTheErrorsNumber) {
    std::wstring message(GetParam().message);
    std::array<char, 64> storage{};
    const std::string_view reason = reasonFrom(message, {ERROR_ACCESS_DENIED}, GetParam().codePage, storage);
    EXPECT_EQ(reason, GetParam().expected);
}

constexpr UINT noSuchCodePage = 54321;

INSTANTIATE_TEST_SUITE_P(
    Describe, ReasonFrom,
    testing::Values(
        ReasonCase{"line_end_and_full_stop", L"Access denied.\r\n", CP_ACP, "Access denied"},
        ReasonCase{"several_lines", L"The first line.\r\nThe second.\r\n", CP_ACP,
                   "The first line. The second"},
        ReasonCase{"runs_of_white_space", L" Gone\t\t away  again ", CP_ACP, "Gone away again"},
        ReasonCase{"letters_beyond_ascii", L"Acc\u00e8s refus\u00e9.\r\n", 1252, "Acc\xe8s refus\xe9"},
        ReasonCase{"no_text", L"", CP_ACP, "system error 5"},
        ReasonCase{"only_line_ends", L"\r\n.\r\n", CP_ACP, "system error 5"},
        ReasonCase{"a_code_page_that_cannot_convert", L"Access denied.", noSuchCodePage, "system error 5"}),
    RowName());

// A message longer than the storage is cut to fit it, rather than lost.
TEST(SystemMessage, CutsAMessageLongerThanItsStorage) {
    std::array<wchar_t, 512> whole{};
    const std::wstring wholeMessage(systemMessage(ERROR_ACCESS_DENIED, whole));
    ASSERT_GT(wholeMessage.size(), 8U);
    std::array<wchar_t, 8> cut{};
    const std::wstring_view cutMessage = systemMessage(ERROR_ACCESS_DENIED, cut);
    EXPECT_TRUE(cutMessage == wholeMessage.substr(0, cut.size()));
    EXPECT_TRUE(systemMessage(0xE0001234, cut).empty());
}

struct FitCase {
    const char* name;
    std::wstring_view text;
    std::size_t room;
    std::size_t kept;
};

void PrintTo(const FitCase& row, std::ostream* out) { *out << row.name; }

class Fit : public testing::TestWithParam<FitCase> {};

// A message cut to its storage keeps whole characters: a character outside
// the Basic Plane, two UTF-16 units, is kept whole or left out.
TEST_P(Fit, CutsBetweenTwoCharacters) {
    EXPECT_EQ(unitsThatFit(GetParam().text, GetParam().room), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(SystemMessage, Fit,
                         testing::Values(FitCase{"a_message_that_fits_is_whole", L"Zugriff", 7, 7},
                                         FitCase{"a_cut_between_two_letters", L"Zugriff", 3, 3},
                                         FitCase{"a_cut_inside_a_surrogate_pair",
                                                 L"ab\xD83D\xDE00"
                                                 L"c",
                                                 3, 2},
                                         FitCase{"a_cut_after_a_surrogate_pair",
                                                 L"ab\xD83D\xDE00"
                                                 L"c",
                                                 4, 4},
                                         FitCase{"room_for_half_of_a_surrogate_pair", L"\xD83D\xDE00", 1, 0},
                                         FitCase{"no_room", L"\xD83D\xDE00", 0, 0}),
                         RowName());

struct ConsoleTextCase {
    const char* name;
    std::string_view text;
    std::wstring_view expected;
};

class ConsoleTextOf : public testing::TestWithParam<ConsoleTextCase> {};

// A console is written in UTF-16, in which it shows any character; no code
// page could hold all of these. (Wine gives the tests no console, so the
// branch that writes to one is not run; what it writes is tested here.)
TEST_P(ConsoleTextOf, IsTheUtf8TextInUtf16) {
    std::array<wchar_t, 32> storage{};
    EXPECT_TRUE(consoleTextOf(GetParam().text, storage) == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Describe, ConsoleTextOf,
    testing::Values(ConsoleTextCase{"ascii", "read error: gone\n", L"read error: gone\n"},
                    ConsoleTextCase{"accents", "Acc\xc3\xa8s refus\xc3\xa9", L"Acc\u00e8s refus\u00e9"},
                    ConsoleTextCase{"cjk", "\xe6\x8b\x92\xe7\xbb\x9d", L"\u62d2\u7edd"},
                    ConsoleTextCase{"beyond_the_basic_plane", "\xf0\x9f\x93\x81", L"\U0001F4C1"}),
    RowName());

// Once a Ctrl-Z has ended the input, the handle is not read again, however
// much more it then has to give.
TEST(ChannelSource, ReadsNothingMoreAfterACtrlZ) {
    Pipe pipe = makePipe();
    ASSERT_TRUE(writeBytes(pipe.writing.get(), "5 6\x1a", 4));
    ChannelSource source(pipe.reading.get());
    std::array<char, 64> buffer{};
    EXPECT_EQ(source(buffer.data(), buffer.size()), 3);
    ASSERT_TRUE(writeBytes(pipe.writing.get(), "7 8", 3));
    EXPECT_EQ(source(buffer.data(), buffer.size()), 0);
    DWORD waiting = 0;
    ASSERT_TRUE(::PeekNamedPipe(pipe.reading.get(), nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 3U) << "the source read past the end of its input";
}

struct PieceEndCase {
    const char* name;
    std::size_t before; // bytes that are not LF before the LF
};

class LineEndAtAPiecesEnd : public testing::TestWithParam<PieceEndCase> {};

// Text goes out in pieces of 4 KiB: an LF that comes at the last bytes of a
// piece still goes out as CR LF, whole, and nothing is written past the piece.
TEST_P(LineEndAtAPiecesEnd, IsWrittenAsCrLf) {
    const std::string text = std::string(GetParam().before, 'x') + "\nyz";
    const Handle file = fileHolding("");
    ASSERT_TRUE(writeText(file.get(), text.data(), text.size())) << describe(lastSystemError());
    ASSERT_NE(::SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    const std::string written = drain(file.get());
    EXPECT_EQ(written.size(), text.size() + 1);
    EXPECT_TRUE(written == std::string(GetParam().before, 'x') + "\r\nyz");
}

INSTANTIATE_TEST_SUITE_P(WriteText, LineEndAtAPiecesEnd,
                         testing::Values(PieceEndCase{"two_bytes_short_of_the_piece", 4094},
                                         PieceEndCase{"one_byte_short_of_the_piece", 4095},
                                         PieceEndCase{"a_whole_piece_before_it", 4096}),
                         RowName());

// The pauses taken by the sleeper that the tests hand in, which sleeps for
// a millisecond whatever it is asked, so that a test never waits long.
std::vector<DWORD>& pausesTaken() {
    static std::vector<DWORD> taken;
    return taken;
}
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the sleeper's count
std::atomic<int> pauseCount = 0;
void takeAPause(DWORD milliseconds) {
    pausesTaken().push_back(milliseconds);
    ++pauseCount;
    ::Sleep(1);
}

// A pipe in no-wait mode is looked at again after a pause that doubles, from
// 1 ms, while it stays empty or full, and stops growing at 64 ms.
TEST(Pause, DoublesFromOneMillisecondToSixtyFour) {
    pausesTaken().clear();
    Pause pause(takeAPause);
    for (int count = 0; count < 9; ++count) {
        pause();
    }
    EXPECT_EQ(pausesTaken(), (std::vector<DWORD>{1, 2, 4, 8, 16, 32, 64, 64, 64}));
}

// A parent may put the pipe it hands over in no-wait mode, in which an empty
// pipe fails a read at once: the source waits until bytes come instead. They
// are written once the source is seen pausing, when it has found the pipe
// empty; a source that never sees them come is stopped by disconnecting
// the pipe.
TEST(ChannelSource, WaitsForAnEmptyPipeInNoWaitMode) {
    const NamedPipe pipe =
        makeNamedPipe(PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT);
    ChannelSource source(pipe.server.get(), takeAPause);
    std::array<char, 64> buffer{};
    std::atomic<bool> done = false;
    std::ptrdiff_t count = 0;
    pauseCount = 0;
    std::thread reader([&] {
        count = source(buffer.data(), buffer.size());
        done = true;
    });
    // A source that neither pauses nor returns has failed; it is stopped below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pauseCount == 0 && !done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_GT(pauseCount, 0) << "the source did not pause on the empty pipe";
    // A single byte is enough to be read.
    EXPECT_TRUE(writeBytes(pipe.client.get(), "7", 1));
    constexpr int patientPauses = 2000;
    while (!done && pauseCount < patientPauses) {
        std::this_thread::yield();
    }
    if (!done) {
        ADD_FAILURE() << "the source did not see the bytes come in " << patientPauses << " pauses";
        ::DisconnectNamedPipe(pipe.server.get());
    }
    reader.join();
    ASSERT_EQ(count, 1) << describe(lastSystemError());
    EXPECT_EQ(buffer[0], '7');
}

// Error text goes out in the code page of whoever reads it: the ANSI code
// page for a pipe or a file. A console is given UTF-16, made from UTF-8;
// the tests under wine have no console, and wine cannot make them one.
TEST(CodePageOfText, IsTheAnsiOneForAPipeOrAFile) {
    const Pipe pipe = makePipe();
    EXPECT_EQ(codePageOfText(pipe.writing.get()), static_cast<UINT>(CP_ACP));
    const Handle file = fileHolding("");
    EXPECT_EQ(codePageOfText(file.get()), static_cast<UINT>(CP_ACP));
}

// In no-wait mode a full pipe takes nothing, and says so as a success: every
// byte must still arrive, in order, whenever the reader gets to it.
TEST(WriteBytes, WaitsOutAFullPipeInNoWaitMode) {
    NamedPipe pipe = makeNamedPipe(PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT);
    const std::string text = manyLines();
    std::string received;
    std::thread reader([&] { received = drain(pipe.client.get()); });
    EXPECT_TRUE(writeBytes(pipe.server.get(), text.data(), text.size())) << describe(lastSystemError());
    pipe.server.reset();
    reader.join();
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
}

struct PieceCase {
    const char* name;
    std::size_t largestTaken; // a write of more takes nothing, and says so as a success
};

class LargestPieceTaken : public testing::TestWithParam<PieceCase> {};

// In no-wait mode a message pipe takes nothing of a write larger than it has
// room for, and one larger than its whole buffer never goes: the writes are
// made smaller until one is taken. Wine's pipes take any write, so the
// writing is tested with a writer that behaves as Windows does.
TEST_P(LargestPieceTaken, GetsEveryByteInOrderWithoutPausing) {
    const std::string text = manyLines().substr(0, 5000);
    std::string received;
    const auto write = [&](const char* bytes, DWORD size, DWORD& written) {
        written = size <= GetParam().largestTaken ? size : 0;
        received.append(bytes, written);
        return true;
    };
    pausesTaken().clear();
    EXPECT_TRUE(writeInPieces(write, text.data(), text.size(), Pause(takeAPause)));
    EXPECT_TRUE(received == text);
    EXPECT_TRUE(pausesTaken().empty());
}

INSTANTIATE_TEST_SUITE_P(WriteBytes, LargestPieceTaken,
                         testing::Values(PieceCase{"one_byte", 1}, PieceCase{"seven_bytes", 7},
                                         PieceCase{"one_page", 4096}, PieceCase{"the_whole_text", 5000}),
                         RowName());

// Only a pipe that takes no single byte is full: that is waited out, and
// the pauses start again from the shortest once the pipe takes bytes again.
TEST(WriteBytes, PausesOnlyWhenNotEvenOneByteIsTaken) {
    // Whether each write in turn takes nothing; those after take everything.
    const std::vector<bool> refused = {true, true, true, true, true, false, true, true, true};
    std::size_t call = 0;
    std::string received;
    const auto write = [&](const char* bytes, DWORD size, DWORD& written) {
        written = call < refused.size() && refused[call] ? 0 : size;
        ++call;
        received.append(bytes, written);
        return true;
    };
    pausesTaken().clear();
    EXPECT_TRUE(writeInPieces(write, "abcd", 4, Pause(takeAPause)));
    EXPECT_EQ(received, "abcd");
    // 4, 2 and 1 byte are refused, and 1 byte twice more before "a" goes;
    // then 3 and 1 byte, and 1 byte once more before "b".
    EXPECT_EQ(pausesTaken(), (std::vector<DWORD>{1, 2, 4, 1, 2}));
}

// A write that fails ends the writing at once.
TEST(WriteBytes, StopsAtAFailingWrite) {
    int calls = 0;
    const auto write = [&](const char* /*bytes*/, DWORD /*size*/, DWORD& written) {
        written = 0;
        return ++calls > 1;
    };
    EXPECT_FALSE(writeInPieces(write, "12", 2, Pause(takeAPause)));
    EXPECT_EQ(calls, 1);
}

// A pipe in message mode fails a read that is given less room than the
// message, yet hands over what fits: those bytes are input like any other.
TEST(ChannelSource, KeepsEveryPartOfAMessageLongerThanItsBuffer) {
    const NamedPipe pipe = makeNamedPipe(PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE);
    const std::string_view message = "1 2 3 4 5 6 7 8 9 10 11 12 ";
    ASSERT_TRUE(writeBytes(pipe.client.get(), message.data(), message.size()));
    ChannelSource source(pipe.server.get());
    std::string received;
    std::array<char, 10> buffer{};
    while (received.size() < message.size()) {
        const std::ptrdiff_t count = source(buffer.data(), buffer.size());
        ASSERT_GT(count, 0) << describe(lastSystemError());
        received.append(buffer.data(), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(received, message);
}

struct PipeModeCase {
    const char* name;
    DWORD mode;
};

class EmptyMessage : public testing::TestWithParam<PipeModeCase> {};

// A writer may send a message of no bytes: in the pipe's middle it is no end
// of the input, which a pipe gives as a broken pipe instead.
TEST_P(EmptyMessage, DoesNotEndTheInput) {
    NamedPipe pipe = makeNamedPipe(PIPE_ACCESS_INBOUND, GetParam().mode);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(pipe.client.get(), "3 1 2 ", 6, &written, nullptr));
    ASSERT_TRUE(::WriteFile(pipe.client.get(), "", 0, &written, nullptr));
    ASSERT_TRUE(::WriteFile(pipe.client.get(), "3 4", 3, &written, nullptr));
    pipe.client.reset();
    ChannelSource source(pipe.server.get(), takeAPause);
    std::string received;
    std::array<char, 64> buffer{};
    for (std::ptrdiff_t count = 0; (count = source(buffer.data(), buffer.size())) > 0;) {
        received.append(buffer.data(), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(received, "3 1 2 3 4");
}

INSTANTIATE_TEST_SUITE_P(
    ChannelSource, EmptyMessage,
    testing::Values(PipeModeCase{"message_mode", PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE},
                    PipeModeCase{"no_wait_mode", PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT}),
    RowName());

// A pipe's server may disconnect its client: for the client that reads, the
// input has ended, as when a writer closes its end.
TEST(ChannelSource, EndsWhenThePipesServerDisconnectsIt) {
    const NamedPipe pipe = makeNamedPipe(PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE);
    ASSERT_TRUE(writeBytes(pipe.server.get(), "7 8", 3));
    ChannelSource source(pipe.client.get());
    std::array<char, 64> buffer{};
    EXPECT_EQ(source(buffer.data(), buffer.size()), 3);
    ASSERT_TRUE(::DisconnectNamedPipe(pipe.server.get())) << describe(lastSystemError());
    EXPECT_EQ(source(buffer.data(), buffer.size()), 0) << describe(lastSystemError());
}

struct EncodingCase {
    const char* name;
    UINT codePage;
    std::string_view expected; // what an e with an acute accent becomes
};

class EncodeIn : public testing::TestWithParam<EncodingCase> {};

// The system's text of an error may hold letters beyond ASCII, which the
// console shows right only in its own code page.
TEST_P(EncodeIn, GivesTheTextInTheCodePage) {
    std::array<char, 16> storage{};
    EXPECT_EQ(encodeIn(GetParam().codePage, L"Acc\u00e8s", storage),
              "Acc" + std::string(GetParam().expected) + "s");
}

INSTANTIATE_TEST_SUITE_P(Describe, EncodeIn,
                         testing::Values(EncodingCase{"console_of_western_europe", 850, "\x8a"},
                                         EncodingCase{"ansi_of_western_europe", 1252, "\xe8"},
                                         EncodingCase{"utf_8", CP_UTF8, "\xc3\xa8"}),
                         RowName());

} // namespace
