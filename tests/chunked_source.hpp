#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>

// Hands out its text at most chunk bytes a call, as a pipe fed a little at a
// time does, then reports the end of the input, or fails with errorAfterText.
class ChunkedSource {
public:
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a count of bytes and an errno do not mix up
    ChunkedSource(std::string_view contents, std::size_t chunkSize, int errorAfterText = 0)
        : text(contents), chunk(chunkSize), error(errorAfterText) {}

    std::ptrdiff_t operator()(char* buffer, std::size_t size) {
        if (text.empty()) {
            if (error != 0) {
                errno = error;
                return -1;
            }
            return 0;
        }
        const std::size_t count = std::min({size, chunk, text.size()});
        text.copy(buffer, count);
        text.remove_prefix(count);
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    std::string_view text;
    std::size_t chunk;
    int error;
};
