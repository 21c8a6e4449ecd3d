// The cost of the answer's arithmetic: one sober span, and the four grouped
// totals of the results screen, per call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "calendar/dates.hpp"
#include "calendar/elapsed.hpp"
#include "screens/number_text.hpp"

namespace {

namespace cal = daywell::calendar;
namespace scr = daywell::screens;

// The walk over the years grows with the span: a typical one and the longest.
void computeElapsedSpan(benchmark::State& state, cal::DateParts sobriety, cal::DateParts today) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(sobriety);
        benchmark::DoNotOptimize(today);
        auto span = cal::computeElapsed(today, sobriety);
        benchmark::DoNotOptimize(span);
    }
}
BENCHMARK_CAPTURE(computeElapsedSpan, seven_years, cal::DateParts{3, 20, 1991},
                  cal::DateParts{6, 15, 1998});
BENCHMARK_CAPTURE(computeElapsedSpan, two_centuries, cal::DateParts{1, 1, 1900},
                  cal::DateParts{12, 31, 2099});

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
