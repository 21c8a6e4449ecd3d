// The cost of the answer's arithmetic: one sober span, a date's day number and
// back, and the four grouped totals of the results screen, per call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "calendar/dates.hpp"
#include "calendar/day_numbers.hpp"
#include "calendar/elapsed.hpp"
#include "screens/number_text.hpp"

namespace {

namespace cal = daywell::calendar;
namespace scr = daywell::screens;

// A typical span and the longest: the day numbers take the same time for both.
void computeElapsedSpan(benchmark::State& state, cal::DateParts sobriety, cal::DateParts today) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(sobriety);
        benchmark::DoNotOptimize(today);
        auto span = cal::computeElapsed(today, sobriety);
        benchmark::DoNotOptimize(span);
    }
}
BENCHMARK_CAPTURE(computeElapsedSpan, seven_years, cal::DateParts{1991, 3, 20},
                  cal::DateParts{1998, 6, 15});
BENCHMARK_CAPTURE(computeElapsedSpan, two_centuries, cal::DateParts{1900, 1, 1},
                  cal::DateParts{2099, 12, 31});

// A date to its day number and back, as a milestone or the corrected clock does.
void dayNumberAndBack(benchmark::State& state) {
    cal::DateParts date{2026, 12, 25};
    for (auto _ : state) {
        benchmark::DoNotOptimize(date);
        const int number = cal::dayNumber(date);
        benchmark::DoNotOptimize(number);
        auto back = cal::dateOfDayNumber(number);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(dayNumberAndBack);

// Days, hours, minutes and seconds as the results screen writes them.
void groupedTotals(benchmark::State& state) {
    std::int64_t totalDays = state.range(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(totalDays);
        const std::int64_t hours = 24 * totalDays;
        auto days = scr::groupedNumberText(totalDays);
        auto hoursText = scr::groupedNumberText(hours);
        auto minutesText = scr::groupedNumberText(hours * 60);
        auto secondsText = scr::groupedNumberText(hours * 3600);
        benchmark::DoNotOptimize(days);
        benchmark::DoNotOptimize(hoursText);
        benchmark::DoNotOptimize(minutesText);
        benchmark::DoNotOptimize(secondsText);
    }
}
BENCHMARK(groupedTotals)->Arg(2645)->Arg(73049);

}  // namespace
