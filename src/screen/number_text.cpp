#include "screen/number_text.hpp"

#include <array>
#include <charconv>

namespace daywell::screen {

namespace {

constexpr std::size_t kGroupingLimit = 11;

}  // namespace

std::string fullNumberText(std::int64_t value) {
    std::array<char, 24> digits{};
    // The magnitude as unsigned, so the most negative value is exact as well.
    const std::uint64_t magnitude =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude).ptr;
    std::string text(1, value < 0 ? '-' : ' ');
    text.append(digits.data(), end);
    return text;
}

std::string printedNumberText(std::int64_t value) {
    return fullNumberText(value) + ' ';
}

std::string groupThousands(std::string_view text) {
    if (text.size() > kGroupingLimit) {
        text.remove_prefix(text.size() - kGroupingLimit);
    }
    const std::size_t length = text.size();

    // Position i (1 to 12) holds the i-th character counted from the right; a
    // fresh table for every call, so nothing of an earlier number carries over.
    std::array<char, 13> table{};
    for (std::size_t i = 1; i <= length; ++i) {
        table[i] = text[length - i];
    }

    std::string result;
    for (std::size_t j = 0; j <= length; j += 3) {
        std::string group;
        for (std::size_t position = j + 3; position >= j + 1; --position) {
            const char c = table[position];
            if (c != '\0' && c != ' ') {
                group += c;
            }
        }
        result.insert(0, group.size() < 3 ? group : "," + group);
    }
    if (!result.empty() && result.front() == ',') {
        result.erase(0, 1);
    }
    return result;
}

std::string groupedNumberText(std::int64_t value) {
    return groupThousands(fullNumberText(value));
}

}  // namespace daywell::screen
