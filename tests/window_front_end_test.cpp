// The window front end itself, on SDL's offscreen video driver and its silent
// audio driver: what a window shows, and keys arriving as real SDL events.
#include "frontends/window/window_front_end.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/devices.hpp"
#include "devices/keys.hpp"
#include "frontends/front_end.hpp"
#include "services/unique_fd.hpp"

namespace {

using namespace daywell::devices;
using daywell::frontends::openWindow;

class WindowFrontEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL picks its drivers from these variables when it starts video and audio, so they are
        // set before openWindow(). The 1 replaces values already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto opened = openWindow(daywell::frontends::FrontEndContext{});
        ASSERT_TRUE(opened) << opened.error();
        frontEnd = std::move(*opened);
        ASSERT_TRUE(frontEnd->display().takeMode());
    }
    void TearDown() override {
        // TearDown() runs even after a failed ASSERT in SetUp(), when frontEnd may still be null.
        if (frontEnd) {
            frontEnd->display().giveBack();
        }
    }

    static SDL_Window* daywellWindow() {
        for (Uint32 id = 1; id < 16; ++id) {
            SDL_Window* window = SDL_GetWindowFromID(id);
            if (window != nullptr && std::strcmp(SDL_GetWindowTitle(window), "Daywell") == 0) {
                return window;
            }
        }
        return nullptr;
    }

    // Queued, or taken at once by the window's event filter (0).
    static void push(SDL_Event event) { ASSERT_GE(SDL_PushEvent(&event), 0); }

    // Queues press, text and release in SDL's own order. The text has to be directly behind the
    // press, or it would count as a keystroke of its own; `typed` stays null for keys without
    // text.
    static void pressKey(SDL_Keycode sym, const char* typed = nullptr, Uint16 mod = KMOD_NONE) {
        SDL_Event down = {};
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.keysym.sym = sym;
        down.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        down.key.keysym.mod = mod;
        push(down);
        if (typed != nullptr) {
            SDL_Event text = {};
            text.type = SDL_TEXTINPUT;
            std::strncpy(text.text.text, typed, sizeof text.text.text - 1);
            push(text);
        }
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        push(up);
    }

    static void type(const char* characters) {
        for (const char* c = characters; *c != '\0'; ++c) {
            const char one[2] = {*c, '\0'};
            // SDL's key codes for digits, space and punctuation are their ASCII values. A capital
            // has no key code of its own: 'Y' needs pressKey() with SDLK_y and the shift modifier.
            pressKey(static_cast<SDL_Keycode>(*c), one);
        }
    }

    // readKey() waits when no keystroke is queued, so `count` must not exceed the keystrokes typed
    // unless the input has ended.
    std::vector<int> readKeys(int count) {
        std::vector<int> codes;
        for (int i = 0; i < count; ++i) {
            codes.push_back(frontEnd->keyboard().readKey());
        }
        return codes;
    }

    // A test picture: the colours in diagonal bands of text cells, shifted by
    // `shift`.
    static ScreenImage bands(int shift) {
        ScreenImage image;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                // The cell at x = 8, y = 16 gets 1 + 1 + 0 = 2 with shift 0, and 7 with shift 5.
                // Shifts 0, 5 and 9 thus give images that differ in every pixel.
                image.pixels[y * kScreenWidth + x] =
                    static_cast<std::uint8_t>((x / 8 + y / 16 + shift) % 16);
            }
        }
        return image;
    }

    // The pixels of the window that do not show `image` in its colours.
    static int wrongPixels(const ScreenImage& image) {
        SDL_Window* window = daywellWindow();
        SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
        // The offscreen display is smaller than twice the picture: scale 1.
        if (surface == nullptr || surface->w != kScreenWidth || surface->h != kScreenHeight) {
            return kScreenWidth * kScreenHeight;
        }
        int wrong = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                Uint32 value = 0;
                std::memcpy(&value,
                            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                                x * surface->format->BytesPerPixel,
                            surface->format->BytesPerPixel);
                Rgb shown;
                SDL_GetRGB(value, surface->format, &shown.red, &shown.green, &shown.blue);
                // Compared with the standard palette, not image.palette, which suits images that
                // leave their palette as constructed, as bands() does.
                wrong += shown == kVgaPalette[image.pixel(x, y)] ? 0 : 1;
            }
        }
        return wrong;
    }

    // Types `characters` from another thread after a while, when the
    // keyboard is already waiting.
    static std::thread typeLater(const char* characters) {
        // The lambda holds the bare pointer, so the characters must outlive the thread. The caller
        // has to join it: destroying a joinable std::thread ends the program.
        return std::thread([characters] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            type(characters);
        });
    }

    std::unique_ptr<daywell::frontends::FrontEnd> frontEnd;
};

TEST_F(WindowFrontEndTest, WindowShowsTheImageExactlyBeforeTheBeep) {
    const ScreenImage image = bands(0);
    frontEnd->display().present(image);
    frontEnd->speaker().beep();
    EXPECT_EQ(wrongPixels(image), 0);
}

// Keys typed ahead are taken at once, without a frame for each; the latest
// image is shown as soon as the keyboard has to wait.
TEST_F(WindowFrontEndTest, LatestImageIsShownWhenTheKeyboardWaits) {
    const ScreenImage first = bands(0);
    const ScreenImage second = bands(5);
    const ScreenImage third = bands(9);
    frontEnd->display().present(first);
    type("12");
    EXPECT_EQ(frontEnd->keyboard().readKey(), '1');
    EXPECT_NE(wrongPixels(first), 0) << "a frame was drawn while keys were waiting";
    frontEnd->display().present(second);
    EXPECT_EQ(frontEnd->keyboard().readKey(), '2');
    frontEnd->display().present(third);
    // No keystroke is left now, so readKey() has to wait and must show `third` first; `second` was
    // replaced before any wait.
    std::thread typist = typeLater("3");
    EXPECT_EQ(frontEnd->keyboard().readKey(), '3');
    typist.join();
    EXPECT_EQ(wrongPixels(third), 0);
}

TEST_F(WindowFrontEndTest, KeysComeOncePerKeystrokeInOrder) {
    pressKey(SDLK_LSHIFT);
    pressKey(SDLK_y, "Y", KMOD_LSHIFT);
    type("03-20");
    pressKey(SDLK_F11);
    pressKey(SDLK_RETURN, nullptr, KMOD_LALT);
    pressKey(SDLK_BACKSPACE);
    pressKey(SDLK_KP_ENTER);
    pressKey(SDLK_ESCAPE);
    pressKey(SDLK_UP);
    pressKey(SDLK_LCTRL);
    type(" ");
    // Shift and Ctrl alone, F11 and Alt+Enter give no code, which leaves 1 + 5 + 5 = 11. Had Ctrl
    // given one, the space would not be the eleventh.
    EXPECT_EQ(readKeys(11), (std::vector<int>{'Y', '0', '3', '-', '2', '0', 8, 13, 27, 0, ' '}));
}

// Keys typed ahead beyond what SDL's queue holds (65,535 events; a keystroke
// is three) are all taken, in order.
TEST_F(WindowFrontEndTest, KeysTypedAheadBeyondSdlsQueueAllArrive) {
    constexpr int kKeys = 30000;
    for (int i = 0; i < kKeys; ++i) {
        type(i % 3 == 0 ? "7" : "-");
    }
    for (int i = 0; i < kKeys; ++i) {
        ASSERT_EQ(frontEnd->keyboard().readKey(), i % 3 == 0 ? '7' : '-') << "key " << i;
    }
}

TEST_F(WindowFrontEndTest, KeysPressedDuringTheBeepAreKept) {
    type("1");
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        type("23");
    });
    frontEnd->speaker().beep();
    // Joined before '4' is typed, so that '4' comes last even if the beep takes less than 100 ms.
    typist.join();
    type("4");
    EXPECT_EQ(readKeys(4), (std::vector<int>{'1', '2', '3', '4'}));
}

TEST_F(WindowFrontEndTest, ClosingTheWindowEndsTheInput) {
    type("5");
    EXPECT_EQ(frontEnd->keyboard().readKey(), '5');
    // Pushed straight into the queue, this event brings no SDL_QUIT with it, as SDL adds when a
    // user closes the last window. The close alone must end the input.
    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(daywellWindow());
    push(close);
    type("6");
    // Once ended, always ended: the key typed after the close is not given.
    EXPECT_EQ(readKeys(3), (std::vector<int>{kEndOfInput, kEndOfInput, kEndOfInput}));
}

TEST_F(WindowFrontEndTest, QuitEndsTheInputEvenDuringTheBeep) {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    push(quit);
    // The quit is already queued here. If beep() takes it from the queue, it has to be remembered,
    // or readKey() would wait for good.
    frontEnd->speaker().beep();
    EXPECT_EQ(frontEnd->keyboard().readKey(), kEndOfInput);
}

// The termination signals' pipe ends a key wait on a display with no
// descriptor of its own to wait on (here SDL's offscreen one), and no thread
// of the window's wakes it: the one wait looks at the pipe itself, and never
// reads it, so that the end stays.
TEST(WindowTerminationTest, TheSignalsPipeEndsAKeyWait) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int fds[2] = {-1, -1};
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const daywell::services::UniqueFd readEnd(fds[0]);
    const daywell::services::UniqueFd writeEnd(fds[1]);
    auto opened = openWindow(daywell::frontends::FrontEndContext{readEnd.get()});
    ASSERT_TRUE(opened) << opened.error();
    daywell::frontends::FrontEnd& frontEnd = **opened;
    ASSERT_TRUE(frontEnd.display().takeMode());
    const ScreenImage image;
    frontEnd.display().present(image);
    std::thread signalled([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const char byte = 1;
        ASSERT_EQ(write(writeEnd.get(), &byte, 1), 1);
    });
    EXPECT_EQ(frontEnd.keyboard().readKey(), kEndOfInput);
    signalled.join();
    EXPECT_EQ(frontEnd.keyboard().readKey(), kEndOfInput);
    frontEnd.display().giveBack();
}

}  // namespace
