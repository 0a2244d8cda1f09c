#pragma once

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <streambuf>

// Reading and writing the standard descriptors as they are handed over. A
// parent may have left O_NONBLOCK set on a pipe it shares with the program;
// the flag belongs to the open file description, which other processes share,
// so it is never changed here. A call that would block waits for the
// descriptor with poll instead.

// Waits until the descriptor is ready for events; false, with errno, when it
// cannot be waited for.
inline bool awaitDescriptor(int descriptor, short events) {
    pollfd ready{descriptor, events, 0};
    for (;;) {
        if (::poll(&ready, 1, -1) >= 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// Whether a call on the descriptor that just failed, with errno, is to be
// made again: it was interrupted, or it would have blocked and the
// descriptor is now ready for events.
inline bool mayRetry(int descriptor, short events) {
    const bool wouldBlock = errno == EAGAIN || errno == EWOULDBLOCK;
    return errno == EINTR || (wouldBlock && awaitDescriptor(descriptor, events));
}

// Writes all of size bytes, going on after short writes; false, with errno,
// when the descriptor fails.
inline bool writeAll(int descriptor, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(descriptor, bytes, size);
        if (count >= 0) {
            bytes += count;
            size -= static_cast<std::size_t>(count);
        } else if (!mayRetry(descriptor, POLLOUT)) {
            return false;
        }
    }
    return true;
}

// A byte source over a file descriptor. Each call takes whatever the
// descriptor has ready, up to size bytes, so a pipe fed by hand is read as
// soon as anything arrives. Gives the count, 0 at the end, or -1 with errno.
class FileDescriptorSource {
public:
    explicit FileDescriptorSource(int descriptor) : fd(descriptor) {}

    std::ptrdiff_t operator()(char* buffer, std::size_t size) const {
        for (;;) {
            const ssize_t count = ::read(fd, buffer, size);
            if (count >= 0) {
                return count;
            }
            if (!mayRetry(fd, POLLIN)) {
                return -1;
            }
        }
    }

private:
    int fd;
};

// A stream buffer that writes to a file descriptor through writeAll, for
// std::cout: the standard one would give up on a non-blocking descriptor
// that is full for a moment. It writes only when its buffer is full or the
// stream is flushed, as the standard one does; a failed write drops what was
// buffered and fails the stream, with errno telling why.
class DescriptorStreamBuffer : public std::streambuf {
public:
    explicit DescriptorStreamBuffer(int descriptor) : fd(descriptor) { resetBuffer(); }

    // The put area points into the object itself.
    DescriptorStreamBuffer(const DescriptorStreamBuffer&) = delete;
    DescriptorStreamBuffer& operator=(const DescriptorStreamBuffer&) = delete;
    DescriptorStreamBuffer(DescriptorStreamBuffer&&) = delete;
    DescriptorStreamBuffer& operator=(DescriptorStreamBuffer&&) = delete;
    ~DescriptorStreamBuffer() override = default;

protected:
    int_type overflow(int_type character) override {
        if (sync() != 0) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(character);
            pbump(1);
        }
        return traits_type::not_eof(character);
    }

    int sync() override {
        const bool written = writeAll(fd, pbase(), static_cast<std::size_t>(pptr() - pbase()));
        resetBuffer();
        return written ? 0 : -1;
    }

private:
    static constexpr std::size_t bufferSize = 4096;

    void resetBuffer() { setp(buffer.data(), buffer.data() + buffer.size()); }

    int fd;
    std::array<char, bufferSize> buffer{};
};
