#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

// Writes into a non-blocking pipe until it is full; gives the bytes written.
inline std::string fillPipe(int writing) {
    std::string filler;
    const std::string chunk(256, '#');
    while (::write(writing, chunk.data(), chunk.size()) > 0) {
        filler += chunk;
    }
    // A pipe too full for a whole chunk may still take a few bytes.
    while (::write(writing, chunk.data(), 1) > 0) {
        filler += chunk.front();
    }
    if (errno != EAGAIN) {
        ADD_FAILURE() << "cannot fill the pipe: " << std::strerror(errno);
    }
    return filler;
}
