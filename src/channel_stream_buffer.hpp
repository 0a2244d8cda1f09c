#pragma once

#include "system_io.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <streambuf>

// A stream buffer that writes text to a channel through writeText, for
// std::cout: the standard one would give up on a non-blocking descriptor that
// is full for a moment. It writes only when its buffer is full or the stream is
// flushed, as the standard one does; a failed write drops what was buffered,
// fails the stream and keeps why, since the stream's own code runs between
// the failing call and whoever asks.
class ChannelStreamBuffer : public std::streambuf {
public:
    explicit ChannelStreamBuffer(Channel channel) : destination(channel) { resetBuffer(); }

    // The put area points into the object itself.
    ChannelStreamBuffer(const ChannelStreamBuffer&) = delete;
    ChannelStreamBuffer& operator=(const ChannelStreamBuffer&) = delete;
    ChannelStreamBuffer(ChannelStreamBuffer&&) = delete;
    ChannelStreamBuffer& operator=(ChannelStreamBuffer&&) = delete;
    ~ChannelStreamBuffer() override = default;

    // Why the first failed write failed; nothing while every write succeeded.
    [[nodiscard]] std::optional<SystemError> failure() const { return firstFailure; }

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
        const bool written = writeText(destination, pbase(), static_cast<std::size_t>(pptr() - pbase()));
        if (!written && !firstFailure) {
            firstFailure = lastSystemError();
        }
        resetBuffer();
        return written ? 0 : -1;
    }

private:
    static constexpr std::size_t bufferSize = 4096;

    void resetBuffer() { setp(buffer.data(), buffer.data() + buffer.size()); }

    Channel destination;
    std::optional<SystemError> firstFailure;
    std::array<char, bufferSize> buffer{};
};
