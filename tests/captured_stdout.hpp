#pragma once

#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string>

// Collects what is written to std::cout and counts the flushes. Its storage is
// reserved up front so that writing into it allocates nothing.
class CapturedStdout : public std::streambuf {
public:
    CapturedStdout() : previous(std::cout.rdbuf(this)) { written.reserve(reservedBytes); }
    ~CapturedStdout() override { std::cout.rdbuf(previous); }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;
    CapturedStdout(CapturedStdout&&) = delete;
    CapturedStdout& operator=(CapturedStdout&&) = delete;

    [[nodiscard]] const std::string& text() const { return written; }
    [[nodiscard]] int flushes() const { return flushCount; }

protected:
    int_type overflow(int_type character) override {
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            written.push_back(traits_type::to_char_type(character));
        }
        return traits_type::not_eof(character);
    }

    int sync() override {
        ++flushCount;
        return 0;
    }

private:
    static constexpr std::size_t reservedBytes = 4096;

    std::streambuf* previous;
    std::string written;
    int flushCount = 0;
};
