// The cost of the pictures: drawing the title screen and the results screen
// into the image, the terminal's view of a whole image as cells, and one whole
// headless run of the program (title, "y", a sobriety date, results, Esc);
// beside them their yardstick, one clear of the 640 x 480 image, which bench/run
// divides the drawing figures by.
#include <benchmark/benchmark.h>

#include <bit>
#include <memory>

#include "calendar/elapsed.hpp"
#include "frontends/terminal/cell_view.hpp"
#include "program/driver.hpp"
#include "screens/fields.hpp"
#include "screens/results_screen.hpp"
#include "screens/title_screen.hpp"
#include "surface/graphics_text_screen.hpp"
#include "testing/memory_devices.hpp"

namespace {

namespace pf = daywell::frontends;
namespace dev = daywell::devices;
namespace mem = daywell::testing;
namespace scr = daywell::screens;

constexpr daywell::calendar::DateParts kToday{1998, 6, 15};
constexpr daywell::calendar::ElapsedSpan kSpan{7, 2, 27, 2645};

// A screen in the graphics mode on an in-memory display.
struct Bench {
    mem::MemoryDisplay display;
    mem::RecordingSpeaker speaker;
    daywell::surface::GraphicsTextScreen screen{display, speaker};

    Bench() { screen.selectGraphicsMode(); }
};

// The yardstick: every pixel of the image set to 0, as a clear does.
void clearImage(benchmark::State& state) {
    auto image = std::make_unique<dev::ScreenImage>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(image->pixels.data());
        image->pixels.fill(0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(clearImage);

void drawTitleScreen(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        bench.screen.clearScreen();
        scr::drawTitleScreen(bench.screen, "06-15-1998");
        benchmark::DoNotOptimize(bench.screen.image().pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawTitleScreen);

void drawResultsScreen(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        scr::drawResultsScreen(bench.screen, kSpan);
        benchmark::DoNotOptimize(bench.screen.image().pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawResultsScreen);

// The results screen as a run draws it: over the title screen with its answer,
// the sobriety prompt and a date typed into its field (drawn again before each
// drawing, untimed), rather than over the results screen it draws.
void drawResultsScreenOverTitle(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.screen.clearScreen();
        scr::drawTitleScreen(bench.screen, "06-15-1998");
        daywell::surface::writeLine(bench.screen, scr::kAnswerField.row, scr::kAnswerField.column,
                                    "y");
        scr::drawSobrietyPrompt(bench.screen);
        daywell::surface::writeLine(bench.screen, scr::kSobrietyField.row,
                                    scr::kSobrietyField.column, "03-20-1991");
        state.ResumeTiming();
        scr::drawResultsScreen(bench.screen, kSpan);
        benchmark::DoNotOptimize(bench.screen.image().pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawResultsScreenOverTitle)->Name("drawResultsScreen/over_title");

// The terminal front end's conversion of a whole picture to its 80 x 30 cells,
// read from the image's record.
void cellViewOf(benchmark::State& state, bool results) {
    Bench bench;
    if (results) {
        scr::drawResultsScreen(bench.screen, kSpan);
    } else {
        scr::drawTitleScreen(bench.screen, "06-15-1998");
    }
    const dev::ScreenImage image = bench.screen.image();
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.record.cells.data());
        const pf::CellView view = pf::cellView(image.record);
        benchmark::DoNotOptimize(view.data());
    }
}
BENCHMARK_CAPTURE(cellViewOf, title_screen, false);
BENCHMARK_CAPTURE(cellViewOf, results_screen, true);

// The terminal's cells after one key typed into the title screen's answer
// field: the screen presented, then one character written into the field, so
// that the image marks that row alone as changed (ScreenImage::changedRows). What
// is timed is what the terminal front end does with such a picture: it makes
// again, in the cells it keeps, only the rows marked.
void cellViewOfOneChangedRow(benchmark::State& state) {
    Bench bench;
    scr::drawTitleScreen(bench.screen, "06-15-1998");
    pf::CellView view = pf::cellView(bench.screen.image().record);
    bench.screen.present();
    daywell::surface::writeLine(bench.screen, scr::kAnswerField.row, scr::kAnswerField.column, "1");
    const dev::ScreenImage image = bench.screen.image();
    state.counters["changed_rows"] = std::popcount(image.changedRows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.record.cells.data());
        pf::updateCellRows(view, image.record, image.changedRows);
        benchmark::DoNotOptimize(view.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(cellViewOfOneChangedRow)->Name("cellViewOf/one_changed_row");

// One whole run on the in-memory devices, 13 keystrokes, 13 pictures presented.
void wholeHeadlessRun(benchmark::State& state) {
    for (auto _ : state) {
        mem::MemoryDisplay display;
        mem::RecordingSpeaker speaker;
        mem::SettableClock clock{kToday};
        mem::ScriptedKeyboard keyboard("y03-20-1991\x1b");
        const dev::Devices devices{display, keyboard, speaker, clock};
        const auto end = daywell::program::runProgram(devices);
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK(wholeHeadlessRun)->Unit(benchmark::kMicrosecond);

}  // namespace
