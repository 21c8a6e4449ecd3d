// Whether a run's cost grows with the keys typed ahead: whole headless runs of
// the program with 10^3 and 10^5 keys waiting, the same cycle of keys each
// time (an ignored key, a correction of today's date, a sobriety date with a
// backspace in it, the results screen and SPACE for another date).
//
// Reported per run: the time (bench/run divides it by the keys), and the most
// heap the run had in use at once beyond what it had when it began, with the
// keys already waiting. This binary counts its allocations through its own
// global operator new and delete; so it is apart from daywell_bench, whose
// figures it would otherwise touch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "calendar/dates.hpp"
#include "program/driver.hpp"
#include "testing/memory_devices.hpp"

namespace {

// Heap bytes in use, and the most there have been since the last reset.
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

// Each block carries its size in front of it, so that delete knows it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    void* const block = std::malloc(size + kHeader);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    liveBytes += size;
    if (liveBytes > peakBytes) {
        peakBytes = liveBytes;
    }
    return static_cast<char*>(block) + kHeader;
}

void release(void* pointer) noexcept {
    if (pointer == nullptr) {
        return;
    }
    void* const block = static_cast<char*>(pointer) - kHeader;
    liveBytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete[](void* pointer) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    release(pointer);
}

namespace {

namespace dev = daywell::devices;
namespace mem = daywell::testing;

// One pass through every screen: 26 keys, ending back at the title.
constexpr std::string_view kCycle = "xn06-15-1998y03-20-199\b91 ";

// A clock that holds today and the date to give back, and nothing more: the
// in-memory SettableClock keeps every date it was given, for tests to read,
// which would grow with the corrections.
class PlainClock : public dev::Clock {
  public:
    daywell::calendar::DateParts readDate() override { return today_; }
    bool setDate(const daywell::calendar::DateParts& date) override {
        today_ = date;
        return true;
    }
    void restoreDate() override { today_ = kToday; }

  private:
    static constexpr daywell::calendar::DateParts kToday{1998, 6, 15};
    daywell::calendar::DateParts today_ = kToday;
};

void wholeRunWithKeysTypedAhead(benchmark::State& state) {
    const auto keys = static_cast<std::size_t>(state.range(0));
    std::string typed;
    while (typed.size() < keys) {
        typed += kCycle;
    }
    typed.resize(keys);
    std::size_t mostInUse = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            mem::MemoryDisplay display;
            mem::RecordingSpeaker speaker;
            PlainClock clock;
            mem::ScriptedKeyboard keyboard(typed);
            const dev::Devices devices{display, keyboard, speaker, clock};
            const std::size_t atStart = liveBytes;
            peakBytes = liveBytes;
            state.ResumeTiming();
            const auto end = daywell::program::runProgram(devices);
            benchmark::DoNotOptimize(end);
            state.PauseTiming();
            if (keyboard.remaining() != 0 || display.presented < static_cast<int>(keys)) {
                state.SkipWithError("the run did not take every key");
            }
            mostInUse = std::max(mostInUse, peakBytes - atStart);
        }
        state.ResumeTiming();
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["heap_peak_bytes"] = static_cast<double>(mostInUse);
}
BENCHMARK(wholeRunWithKeysTypedAhead)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
