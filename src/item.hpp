#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <string_view>

// How many values the program feeds to the stack, after the capacity.
constexpr int valueCount = 10;

// Items are numbered in the order they are read: the capacity, then values
// 1 to valueCount.
constexpr int capacityItem = 0;

struct Item {
    int number;
};

// The name every diagnostic, and the page, gives an item: "capacity", or
// "value 1" to "value 10". Kept, NUL-terminated, in storage of its own, as
// diagnostics must be made without allocating.
class ItemName {
public:
    explicit ItemName(Item item) {
        if (item.number == capacityItem) {
            append("capacity");
            return;
        }
        append("value ");
        const std::to_chars_result written =
            std::to_chars(text.data() + length, text.data() + text.size(), item.number);
        length = static_cast<std::size_t>(written.ptr - text.data());
    }

    [[nodiscard]] std::string_view view() const { return {text.data(), length}; }
    [[nodiscard]] const char* c_str() const { return text.data(); }

private:
    void append(std::string_view part) { length += part.copy(text.data() + length, text.size() - length); }

    // Room for a sign, every digit and the NUL.
    std::array<char, std::string_view("value ").size() + std::numeric_limits<int>::digits10 + 3> text{};
    std::size_t length = 0;
};
