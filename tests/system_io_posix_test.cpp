#include "channel_stream_buffer.hpp"
#include "system_io.hpp"

#include "many_lines.hpp"
#include "temporary_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

namespace {

std::string drain(int descriptor) {
    std::string text;
    std::array<char, 1000> chunk{};
    ssize_t count = 0;
    while ((count = ::read(descriptor, chunk.data(), chunk.size())) > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(count));
    }
    return text;
}

// A non-blocking pipe fills at once, and takes part of a large write when it
// has some room: every byte must still arrive, in order, whenever the reader
// gets to it.
TEST(WriteAll, WaitsOutAFullNonBlockingPipeAndGoesOnAfterShortWrites) {
    std::array<int, 2> ends{-1, -1};
    ASSERT_EQ(::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, 0), 0); // NOLINT(*-vararg): POSIX fcntl; the reader blocks
    const std::string text = manyLines();
    std::string received;
    std::thread reader([&] { received = drain(ends[0]); });
    EXPECT_TRUE(writeAll(ends[1], text.data(), text.size())) << std::strerror(errno);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
}

TEST(WriteAll, FailsWithTheSystemsReason) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC); // NOLINT(*-vararg): POSIX open
    ASSERT_GE(full, 0);
    EXPECT_FALSE(writeAll(full, "x\n", 2));
    EXPECT_EQ(lastSystemError().code, ENOSPC);
    ::close(full);
}

// What goes through the stream reaches the descriptor only when the buffer is
// full or the stream is flushed, and all of it then, in order.
TEST(ChannelStreamBuffer, WritesWhenFullAndWhenFlushed) {
    const File file = temporaryFile();
    const int descriptor = ::fileno(file.get());
    ChannelStreamBuffer buffer(descriptor);
    std::ostream out(&buffer);
    out << "held\n";
    EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), 0) << "written before a flush";
    const std::string text = manyLines();
    out << text;
    EXPECT_GT(::lseek(descriptor, 0, SEEK_CUR), 0) << "a full buffer was not written";
    out.flush();
    EXPECT_TRUE(out.good());
    ASSERT_EQ(::lseek(descriptor, 0, SEEK_SET), 0);
    EXPECT_TRUE(drain(descriptor) == "held\n" + text);
}

TEST(ChannelStreamBuffer, FailsTheStreamWithTheSystemsReason) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC); // NOLINT(*-vararg): POSIX open
    ASSERT_GE(full, 0);
    ChannelStreamBuffer buffer(full);
    std::ostream out(&buffer);
    EXPECT_FALSE(buffer.failure());
    out << "Stack [ 0 ]= 1" << std::endl;
    EXPECT_TRUE(out.bad());
    ASSERT_TRUE(buffer.failure());
    EXPECT_EQ(buffer.failure()->code, ENOSPC);
    ::close(full);
}

} // namespace
