// The two text forms of numbers on the results screen.
//
// The printed form is how a count is written straight onto the screen: a sign
// position, the digits, and a trailing space (" 5 "). The grouped form is how
// the totals are written: all digits in groups of three from the right,
// separated by "," ("1,066,608,000"), made by regrouping the full-precision text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace daywell::screens {

// The sign position (" " or "-"), the decimal digits without leading zeros, and
// one trailing space: 0 gives " 0 ", 12 gives " 12 ". Every int is exact.
std::string printedNumberText(std::int64_t value);

// The sign position followed by all decimal digits, no trailing space:
// 12345 gives " 12345". Exact for every 64-bit value.
std::string fullNumberText(std::int64_t value);

// Regroups a text of 1 to 11 characters by threes from its right end: spaces
// vanish, every other character takes a place in a group, and every complete
// group of three is preceded by "," except at the very start. " 1066608000"
// gives "1,066,608,000". Characters past the eleventh (never passed by the
// program) are dropped from the left so the result stays defined.
std::string groupThousands(std::string_view text);

// groupThousands of fullNumberText: the form of the four totals. Exact for
// 0 to 9,999,999,999, which covers every total the dates allow.
std::string groupedNumberText(std::int64_t value);

}  // namespace daywell::screens
