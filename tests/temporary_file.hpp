#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <memory>
#include <string_view>

struct FileCloser {
    void operator()(std::FILE* file) const {
        static_cast<void>(std::fclose(file)); // NOLINT(cppcoreguidelines-owning-memory): File's deleter
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A file that vanishes when closed, holding contents and positioned at its
// start, both for the stream and for its file descriptor. The descriptor is
// close-on-exec, so a program started meanwhile inherits it only where it is
// handed over on purpose.
inline File temporaryFile(std::string_view contents = {}) {
    File file(std::tmpfile()); // NOLINT(cppcoreguidelines-owning-memory): owned by File at once
    // An empty view may hold a null pointer, which fwrite must not be given.
    const bool written = file && (contents.empty() || std::fwrite(contents.data(), 1, contents.size(),
                                                                  file.get()) == contents.size());
    if (!written || std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        ::fcntl(::fileno(file.get()), F_SETFD, FD_CLOEXEC) != 0) { // NOLINT(*-vararg): POSIX fcntl
        ADD_FAILURE() << "cannot prepare a temporary file";
    }
    return file;
}
