// A sobriety date field filled with every accepted character in every
// position: the field shows exactly what was typed at every key, and the run
// then goes on as the date rules say (the results with the calendar's day
// count, one beep and the title for a date the checks reject, the title
// without a sound for a date after today), and the next date still works.
//
// The expected outcome is worked out with the standard library: each piece
// (month 1-2, day 4-5, year 7-10) is the number std::from_chars reads from its
// leading characters, a "-" in front making it negative; the pair is
// accepted when both are real dates (std::chrono) from 1900 on and the
// sobriety year is not after today's.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "program/driver.hpp"
#include "testing/date_oracles.hpp"
#include "testing/memory_devices.hpp"
#include "testing/screen_reader.hpp"
#include "testing/watching_keyboard.hpp"

namespace {

using daywell::calendar::DateParts;
using daywell::testing::Wait;
constexpr char kBlock = static_cast<char>(daywell::devices::kBlockCursor);
using daywell::devices::kEscape;

constexpr std::string_view kAccepted = "1234567890-/\\YyNn";
constexpr std::string_view kPlainDate = "03-20-1991";
// Today is the plain date itself, so that one character can make it later.
const DateParts kToday{1991, 3, 20};

enum class Outcome { results, rejected, afterToday };

struct Expected {
    Outcome outcome;
    long totalDays = 0;
};

int pieceOf(std::string_view piece) {
    return static_cast<int>(daywell::testing::expectedLeadingNumber(piece));
}

Expected expectedFor(const std::string& text) {
    using namespace std::chrono;
    const int m = pieceOf(text.substr(0, 2));
    const int d = pieceOf(text.substr(3, 2));
    const int y = pieceOf(text.substr(6, 4));
    const bool inRange = m >= 1 && m <= 12 && d >= 1 && d <= 31 && y >= 1900 && y <= kToday.year;
    const year_month_day sobriety{year{y}, month{static_cast<unsigned>(inRange ? m : 1)},
                                  day{static_cast<unsigned>(inRange ? d : 1)}};
    if (!inRange || !sobriety.ok()) {
        return {Outcome::rejected};
    }
    const sys_days today{year{kToday.year} / kToday.month / kToday.day};
    const long count = (today - sys_days{sobriety}).count();
    if (count < 0) {
        return {Outcome::afterToday};
    }
    return {Outcome::results, count + 1};
}

std::string grouped(long value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

bool isTitle(const Wait& wait) {
    return wait.text(11, 30, 22) == "Is this correct [y/n]?" && wait.cell(13, 40) == 219 &&
           wait.text(21, 36, 10) == std::string(10, ' ');
}

bool isResults(const Wait& wait, long totalDays) {
    return wait.text(6, 33, 16) == "CONGRATULATIONS!" &&
           wait.text(12, 22, 19) == "That is a total of " &&
           wait.text(12, 41, static_cast<int>(grouped(totalDays).size()) + 6) ==
               grouped(totalDays) + " days,";
}

TEST(FieldFaults, EveryAcceptedCharacterInEveryPositionOfTheSobrietyDate) {
    int outcomes[3] = {0, 0, 0};
    for (const char c : kAccepted) {
        for (std::size_t position = 0; position < kPlainDate.size(); ++position) {
            std::string text(kPlainDate);
            text[position] = c;
            SCOPED_TRACE(text);
            const Expected expected = expectedFor(text);
            ++outcomes[static_cast<int>(expected.outcome)];

            daywell::testing::MemoryDisplay display;
            daywell::testing::RecordingSpeaker speaker;
            daywell::testing::SettableClock clock(kToday);
            daywell::testing::WatchingKeyboard keyboard(display, speaker);
            keyboard.type("y" + text);
            if (expected.outcome == Outcome::results) {
                keyboard.type(" ");
            }
            keyboard.type("y03-20-1991");
            keyboard.press(kEscape);
            const auto end = daywell::program::runProgram({display, keyboard, speaker, clock});
            EXPECT_EQ(end.reason, daywell::program::EndReason::userLeft);

            const auto& waits = keyboard.waits;
            ASSERT_EQ(waits.size(), 1 + 10 + (expected.outcome == Outcome::results ? 1 : 0) + 12U);
            // At every key of the field: what was typed so far, then the block.
            for (std::size_t typed = 0; typed < 10; ++typed) {
                const std::string shown = waits[1 + typed].text(21, 36, 11);
                EXPECT_EQ(shown, text.substr(0, typed) + kBlock + std::string(10 - typed, ' '))
                    << "after " << typed << " characters";
            }
            const Wait& after = waits[11];
            switch (expected.outcome) {
                case Outcome::results:
                    EXPECT_TRUE(isResults(after, expected.totalDays)) << after.row(12);
                    EXPECT_TRUE(isTitle(waits[12]));
                    EXPECT_EQ(speaker.beeps, 0);
                    break;
                case Outcome::rejected:
                    EXPECT_TRUE(isTitle(after));
                    EXPECT_EQ(after.beepsSoFar, 1);
                    EXPECT_EQ(speaker.beeps, 1);
                    break;
                case Outcome::afterToday:
                    EXPECT_TRUE(isTitle(after));
                    EXPECT_EQ(speaker.beeps, 0);
                    break;
            }
            // And the next date goes through: today itself, day 1.
            EXPECT_TRUE(isResults(waits.back(), 1)) << waits.back().row(12);
            EXPECT_TRUE(clock.written.empty());
        }
    }
    // The cases reach all three ends.
    EXPECT_GT(outcomes[0], 0);
    EXPECT_GT(outcomes[1], 0);
    EXPECT_GT(outcomes[2], 0);
}

}  // namespace
