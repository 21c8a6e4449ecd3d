#include "screens/number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace daywell::screens {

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
    // Written from the right into one buffer: the groups' characters, and a
    // comma before each complete group.
    std::array<char, 2 * kGroupingLimit> grouped{};
    std::size_t start = grouped.size();
    for (auto end = static_cast<std::ptrdiff_t>(text.size()); end >= 0; end -= 3) {
        // The group of the three places before `end` (fewer at the left end).
        std::array<char, 3> kept{};
        std::size_t count = 0;
        for (std::ptrdiff_t at = std::max<std::ptrdiff_t>(end - 3, 0); at < end; ++at) {
            const char c = text[static_cast<std::size_t>(at)];
            if (c != ' ' && c != '\0') {
                kept[count++] = c;
            }
        }
        start -= count;
        std::copy_n(kept.begin(), count, grouped.begin() + static_cast<std::ptrdiff_t>(start));
        if (count == 3) {
            grouped[--start] = ',';
        }
    }
    if (start < grouped.size() && grouped[start] == ',') {
        ++start;
    }
    return std::string(grouped.begin() + static_cast<std::ptrdiff_t>(start), grouped.end());
}

std::string groupedNumberText(std::int64_t value) {
    return groupThousands(fullNumberText(value));
}

}  // namespace daywell::screens
