#include "answer/results_image.hpp"

#include "devices/colours.hpp"
#include "screens/results_screen.hpp"
#include "surface/graphics_text_screen.hpp"

namespace daywell::answer {

namespace {

// Keeps the last image presented; there is no screen to take or give back.
struct KeptImage : devices::Display {
    bool takeMode() override { return true; }
    void present(const devices::ScreenImage& image) override { last = image; }
    void giveBack() override {}
    devices::ScreenImage last;
};

struct Silence : devices::Speaker {
    void beep() override {}
};

}  // namespace

devices::ScreenImage resultsImage(const calendar::ElapsedSpan& span) {
    KeptImage display;
    Silence speaker;
    surface::GraphicsTextScreen screen(display, speaker);
    // As the driver's first step leaves the screen, then its results step.
    screen.selectGraphicsMode();
    screen.setColors(devices::kCyan, devices::kBlack);
    screens::drawResultsScreen(screen, span);
    screen.present();
    return display.last;
}

}  // namespace daywell::answer
