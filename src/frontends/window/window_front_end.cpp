// The window front end: Daywell's picture in a window (SDL2), its keys and its
// tone. Everything runs on the program's one thread, and every wait is one
// poll() on the termination pipe and, on X11, the X connection: whatever
// comes on either wakes it, and SDL's events are then taken. A display
// without such a descriptor (Wayland, the console's, SDL's offscreen driver)
// has its events taken every few milliseconds, within a frame.
//
// A presented image is drawn when the window would otherwise wait: before a
// key wait that blocks and before every beep. Keys already waiting are taken
// first, so that keys typed ahead never wait behind frames that nobody would
// see; the screen is complete whenever the program waits.
//
// Keys never wait in SDL's queue, which holds some 65,000 events and drops
// those after them: one pump of X's events queues all that the server has
// sent, three events or more a keystroke. SDL's event filter sees each event
// as SDL reads it: a key's events become a keystroke in the window's own queue
// at once, X's own events are followed there, and the mouse's are dropped;
// only the window's events and a quit go into SDL's queue. While keystrokes
// wait, SDL is asked for more every few milliseconds, or as soon as one of the
// window's events is queued.
//
// The window keeps the last image presented, taking from each present only
// the text rows drawn since the one before (ScreenImage::changedRows). A frame
// converts only the rows changed since the last frame, straight into the
// window's surface where it holds 32-bit XRGB pixels, and updates only their
// part of the window; the whole window is drawn after it was resized,
// exposed or switched to full screen, when the palette changed, and through a
// staging surface where the window's pixels are of another kind.
#include "frontends/window/window_front_end.hpp"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "answer/texts.hpp"
#include "devices/keys.hpp"
#include "frontends/window/window_keys.hpp"
#include "frontends/window/window_picture.hpp"
#include "frontends/window/window_workarounds.hpp"

namespace daywell::frontends {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kToneRate = 48000;
constexpr int kToneFrequency = devices::kBeepFrequencyHz;
constexpr int kToneSamples = kToneRate * devices::kBeepToneMs / 1000;
constexpr Sint16 kToneLevel = 6000;
// Eight ticks of the PC's 18.2 Hz clock after the tone began.
constexpr auto kBeepPause = std::chrono::milliseconds(devices::kBeepPauseMs);
// The longest a wait lasts where no descriptor tells of the display's events:
// they are taken at least this often, well within a frame. Keys typed ahead
// are given for as long without asking SDL for more.
constexpr int kEventSliceMs = 8;
constexpr auto kEventSlice = std::chrono::milliseconds(kEventSliceMs);
// What a lost X connection ends the run with.
constexpr const char* kConnectionLost = "the connection to the display was lost";

// One period of a square wave at 48 kHz is 60 samples: 30 high, 30 low.
std::vector<Sint16> toneSamples() {
    std::vector<Sint16> samples(kToneSamples);
    constexpr int kHalfPeriod = kToneRate / kToneFrequency / 2;
    for (int i = 0; i < kToneSamples; ++i) {
        samples[i] = (i / kHalfPeriod) % 2 == 0 ? kToneLevel : static_cast<Sint16>(-kToneLevel);
    }
    return samples;
}

// Set when a terminating signal ends the run: from then on nothing is asked
// of the X server, which may never answer (a server stopped, or one across a
// network that has gone), and SIGTERM must still end the program. The process
// ends at once, and the server takes back the window with the connection.
bool abandoned = false;

// Whether SDL may still talk to the X server to give back what it holds.
bool serverAsked() {
    return !window::connectionLost() && !abandoned;
}

// What SDL gives, each owned by one object that gives it back. Without its X
// connection SDL could close nothing on it (window_workarounds.hpp): the
// process ends soon and takes it all along.

// SDL itself, started for video: quit when its owner goes.
class StartedSdl {
  public:
    StartedSdl() = default;
    ~StartedSdl() {
        if (serverAsked()) {
            SDL_Quit();
        }
        window::windowGone();
    }
    StartedSdl(const StartedSdl&) = delete;
    StartedSdl& operator=(const StartedSdl&) = delete;
};

struct DestroyWindow {
    void operator()(SDL_Window* window) const {
        if (serverAsked()) {
            SDL_DestroyWindow(window);
        }
    }
};
using OwnedWindow = std::unique_ptr<SDL_Window, DestroyWindow>;

struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using OwnedSurface = std::unique_ptr<SDL_Surface, FreeSurface>;

// An open sound device, closed when its owner goes.
class OpenAudioDevice {
  public:
    explicit OpenAudioDevice(SDL_AudioDeviceID device = 0) : device_(device) {}
    ~OpenAudioDevice() {
        if (device_ != 0 && !window::connectionLost()) {
            SDL_CloseAudioDevice(device_);
        }
    }
    OpenAudioDevice(const OpenAudioDevice&) = delete;
    OpenAudioDevice& operator=(const OpenAudioDevice&) = delete;
    OpenAudioDevice(OpenAudioDevice&& other) noexcept : device_(other.device_) {
        other.device_ = 0;
    }
    OpenAudioDevice& operator=(OpenAudioDevice&&) = delete;

    SDL_AudioDeviceID id() const { return device_; }

  private:
    SDL_AudioDeviceID device_;
};

class WindowFrontEnd final : public SelfContainedFrontEnd {
  public:
    WindowFrontEnd(std::unique_ptr<StartedSdl> sdl, OwnedWindow window, int terminationFd)
        : sdl_(std::move(sdl)),
          window_(std::move(window)),
          x11Fd_(window::x11ConnectionFd()),
          terminationFd_(terminationFd) {
        SDL_SetEventFilter(filterEvent, this);
    }

    ~WindowFrontEnd() override {
        giveBack();
        SDL_SetEventFilter(nullptr, nullptr);
        // SDL quits as sdl_ goes, after everything else.
    }

    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // A lost X connection ends the run as a failure, said by the program; one
    // that a terminating signal shut (window_workarounds.hpp) ends it as the
    // signal asks.
    const char* failure() const override {
        return window::connectionLost() && !terminated() ? kConnectionLost : nullptr;
    }

    bool takeMode() override {
        if (window_ == nullptr) {
            return false;
        }
        SDL_ShowWindow(window_.get());
        SDL_StartTextInput();
        return true;
    }

    // Keeps the image's pixels (the rows drawn since the last present, of the
    // image presented last; all of any other) and palette; they are drawn when
    // the window next waits.
    void present(const devices::ScreenImage& image) override {
        const std::uint32_t rows = image.rowsToTake(presented_);
        constexpr std::size_t kRowPixels =
            std::size_t{devices::kScreenWidth} * devices::kCellHeight;
        for (int row = 0; row < devices::kTextRows; ++row) {
            if ((rows >> row & 1) != 0) {
                std::copy_n(image.pixels.begin() + row * kRowPixels, kRowPixels,
                            image_.pixels.begin() + row * kRowPixels);
            }
        }
        image_.palette = image.palette;
        presented_ = &image;
        unshownRows_ |= rows;
        stale_ = true;
    }

    void giveBack() override {
        staging_.reset();
        abandoned = abandoned || terminated();
        if (window_ != nullptr) {
            if (serverAsked()) {
                SDL_StopTextInput();
            }
            window_.reset();
        }
    }

    int readKey() override {
        for (;;) {
            if (ending()) {
                return devices::kEndOfInput;
            }
            // Every event already waiting first: keys typed ahead are queued
            // and taken without a frame drawn for each. While keys wait, SDL
            // is asked again only once a slice has passed, or when the
            // window's own events wait (a close comes before the keys after
            // it).
            if (keys_.empty() || windowEventQueued_ ||
                SteadyClock::now() - lastTaken_ >= kEventSlice) {
                takeWaitingEvents();
                if (ending()) {
                    continue;
                }
            }
            if (!keys_.empty()) {
                const int code = keys_.front();
                keys_.pop_front();
                return code;
            }
            // Nothing waits: the screen complete (drawing may bring events:
            // they are taken first), then the wait.
            if (stale_) {
                drawIfStale();
                continue;
            }
            waitForEvents(-1);
        }
    }

    void beep() override {
        drawIfStale();
        if (ending()) {
            return;
        }
        const OpenAudioDevice tone = startTone();
        const auto deadline = SteadyClock::now() + kBeepPause;
        while (!ending()) {
            takeWaitingEvents();
            drawIfStale();  // an exposed window is drawn again during the pause
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
            if (ending() || left.count() <= 0) {
                break;
            }
            waitForEvents(static_cast<int>(left.count()));
        }
    }

  private:
    // The one line said when there is no sound; the beep's pause stays.
    void saySilent() {
        if (!silenceSaid_) {
            silenceSaid_ = true;
            // SDL's words may carry what the environment named (a driver,
            // a device), with nothing in them a terminal obeys.
            std::fprintf(stderr, "daywell: no sound, the beep is silent: %s\n",
                         answer::shownText(SDL_GetError()).c_str());
        }
    }

    // Whether the run must end: the window closed, destroyed or cut off from
    // its display, or a terminating signal arrived. A window destroyed from
    // outside is said once on standard error; a lost connection is the
    // run's failure().
    bool ending() {
        if (!ended_ && window::connectionLost()) {
            ended_ = true;
        }
        if (!ended_ && window::windowLost()) {
            std::fputs("daywell: the window was destroyed\n", stderr);
            ended_ = true;
        }
        if (!ended_ && terminated()) {
            ended_ = true;
        }
        return ended_;
    }

    // Every event that has come: keystrokes into keys_ (through filterEvent),
    // the window's events handled.
    void takeWaitingEvents() {
        SDL_Event event;
        while (!ending() && SDL_PollEvent(&event) != 0) {
            handleEvent(event);
        }
        windowEventQueued_ = false;
        lastTaken_ = SteadyClock::now();
        if (ending()) {
            return;
        }
        // A key press with no text after it in what SDL has read.
        if (pendingPress_) {
            pendingPress_ = false;
            takeKeystroke(window::translateKeyEvent(press_, nullptr));
        }
        for (; fullScreenSwitches_ > 0 && window_ != nullptr; --fullScreenSwitches_) {
            switchFullScreen();
        }
        fullScreenSwitches_ = 0;
    }

    // SDL's event filter, called for each event as it is queued (inside SDL's
    // pump for the display's): 1 to queue it, 0 to drop it. An event pushed
    // from another thread is queued as it is, and filtered as it is taken.
    static int SDLCALL filterEvent(void* self, SDL_Event* event) {
        auto* const frontEnd = static_cast<WindowFrontEnd*>(self);
        if (SDL_ThreadID() != frontEnd->thread_) {
            return 1;
        }
        return frontEnd->filter(*event) ? 1 : 0;
    }

    // Takes the keys' and X's events and drops the mouse's; the window's
    // events and a quit are queued, for handleEvent. Calls nothing of SDL's:
    // SDL is inside its pump.
    bool filter(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
            case SDL_WINDOWEVENT:
                windowEventQueued_ = true;
                return true;
            case SDL_SYSWMEVENT:
                if (window::followSystemEvent(event)) {
                    drawWholeAgain();
                }
                return false;
            case SDL_KEYDOWN:
            case SDL_TEXTINPUT:
                // A key press waits for the event after it: its text, or not.
                if (pendingPress_) {
                    pendingPress_ = false;
                    const window::KeyOutcome outcome = window::translateKeyEvent(press_, &event);
                    takeKeystroke(outcome);
                    if (outcome.takesNext) {
                        return false;
                    }
                }
                if (event.type == SDL_KEYDOWN) {
                    press_ = event;
                    pendingPress_ = true;
                } else {
                    takeKeystroke(window::translateKeyEvent(event, nullptr));
                }
                return false;
            default:
                // Releases, the mouse, the clipboard, the sound devices:
                // nothing the window uses. (Some come from SDL's own threads:
                // nothing is touched for them.)
                return false;
        }
    }

    void takeKeystroke(const window::KeyOutcome& outcome) {
        if (outcome.switchFullScreen) {
            ++fullScreenSwitches_;
        }
        if (outcome.code != window::kNoKeystroke) {
            keys_.push_back(outcome.code);
        }
    }

    // Waits until an event may have come, a terminating signal arrived or
    // `timeoutMs` passed (-1: no limit); the events are then taken by
    // takeWaitingEvents. On X11 the wait is on the connection itself, where a
    // lost connection wakes it too (SDL's own wait would turn for ever on a
    // lost connection: window_workarounds.cpp); elsewhere it lasts a slice at
    // most. A descriptor of -1 (no termination pipe, no X) is passed over.
    void waitForEvents(int timeoutMs) {
        int limit = timeoutMs;
        if (x11Fd_ < 0 && (limit < 0 || limit > kEventSliceMs)) {
            limit = kEventSliceMs;
        }
        pollfd fds[2] = {{x11Fd_, POLLIN, 0}, {terminationFd_, POLLIN, 0}};
        poll(fds, 2, limit);
    }

    void drawIfStale() {
        if (!stale_ || ending()) {
            return;
        }
        redraw();
        stale_ = false;
    }

    // Whether a terminating signal has arrived: the program's pipe is readable.
    bool terminated() const {
        if (terminationFd_ < 0) {
            return false;
        }
        pollfd fd = {terminationFd_, POLLIN, 0};
        return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
    }

    void redraw() {
        if (window_ == nullptr || !hasImage()) {
            return;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
        if (surface == nullptr) {
            return;
        }
        const bool whole = wholeUnshown_ || surface != drawnOn_ || surface->w != drawnWidth_ ||
                           surface->h != drawnHeight_ || image_.palette != drawnPalette_;
        // Placed for the window's real size: a surface larger than it (a full
        // screen not granted) is cut at its right and bottom. That size is
        // asked of X only for a whole frame: it changes only with a new
        // surface or an event that calls for one.
        if (whole) {
            shownWidth_ = surface->w;
            shownHeight_ = surface->h;
            window::fitToOutput(window_.get(), shownWidth_, shownHeight_);
        }
        const window::Placement placement = window::placePicture(shownWidth_, shownHeight_);
        if (surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface)) {
            drawStraight(surface, placement, whole);
        } else {
            drawThroughStaging(surface, placement);
        }
        drawnOn_ = surface;
        drawnWidth_ = surface->w;
        drawnHeight_ = surface->h;
        drawnPalette_ = image_.palette;
        wholeUnshown_ = false;
        unshownRows_ = 0;
    }

    // Into the window's own pixels: the whole window, or the changed rows
    // and only their part of the window updated.
    void drawStraight(SDL_Surface* surface, const window::Placement& placement, bool whole) {
        auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
        if (whole) {
            window::drawWindowContent(image_, placement, pixels, surface->w, surface->h,
                                      surface->pitch / 4);
            SDL_UpdateWindowSurface(window_.get());
            return;
        }
        window::drawPictureRows(image_, placement, unshownRows_, pixels, surface->w, surface->h,
                                surface->pitch / 4);
        // One rectangle for each run of changed rows.
        SDL_Rect areas[devices::kTextRows];
        int count = 0;
        for (int row = 1; row <= devices::kTextRows; ++row) {
            if ((unshownRows_ >> (row - 1) & 1) == 0) {
                continue;
            }
            int last = row;
            while (last < devices::kTextRows && (unshownRows_ >> last & 1) != 0) {
                ++last;
            }
            const window::WindowArea area =
                window::textRowsArea(placement, row, last, surface->w, surface->h);
            if (area.height > 0) {
                areas[count++] = SDL_Rect{area.left, area.top, area.width, area.height};
            }
            row = last;
        }
        if (count > 0) {
            SDL_UpdateWindowSurfaceRects(window_.get(), areas, count);
        }
    }

    void drawThroughStaging(SDL_Surface* surface, const window::Placement& placement) {
        if (staging_ == nullptr || staging_->w != surface->w || staging_->h != surface->h) {
            staging_.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                          SDL_PIXELFORMAT_RGB888));
            if (staging_ == nullptr) {
                return;
            }
        }
        window::drawWindowContent(image_, placement, static_cast<std::uint32_t*>(staging_->pixels),
                                  staging_->w, staging_->h, staging_->pitch / 4);
        SDL_BlitSurface(staging_.get(), nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window_.get());
    }

    void switchFullScreen() {
        const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        drawWholeAgain();
    }

    bool hasImage() const { return presented_ != nullptr; }

    // The window shows none of its picture as it should (resized, exposed, full
    // screen): the whole of it is drawn at the next frame, if there is one.
    void drawWholeAgain() {
        stale_ = hasImage();
        wholeUnshown_ = true;
    }

    void handleEvent(const SDL_Event& event) {
        if (event.type == SDL_QUIT) {
            ended_ = true;
            return;
        }
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    ended_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    window::keepMinimumSize(window_.get(), event.window.data1, event.window.data2);
                    drawWholeAgain();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                    drawWholeAgain();
                    break;
                default:
                    break;
            }
            return;
        }
        // Pushed from another thread: taken as the filter takes it.
        static_cast<void>(filter(event));
    }

    // Starts the tone on a device of its own; none when there is no sound to be
    // had (the pause stays).
    OpenAudioDevice startTone() {
        if (!audioTried_) {
            audioTried_ = true;
            window::prepareSound();
            audioReady_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            if (!audioReady_) {
                saySilent();
            }
        }
        if (!audioReady_) {
            return OpenAudioDevice();
        }
        SDL_AudioSpec wanted = {};
        wanted.freq = kToneRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        SDL_AudioSpec obtained;
        OpenAudioDevice device(SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0));
        if (device.id() == 0) {
            saySilent();
            return device;
        }
        static const std::vector<Sint16> kTone = toneSamples();
        if (SDL_QueueAudio(device.id(), kTone.data(),
                           static_cast<Uint32>(kTone.size() * sizeof(Sint16))) != 0) {
            return OpenAudioDevice();  // `device` closes as it goes
        }
        SDL_PauseAudioDevice(device.id(), 0);
        return device;
    }

    // Declared first, so that SDL quits after everything else has gone.
    std::unique_ptr<StartedSdl> sdl_;
    OwnedWindow window_;
    int x11Fd_ = -1;  // the X connection's descriptor, on X11
    OwnedSurface staging_;
    // The pixels and palette presented: a window shows the picture, and its
    // record is never taken.
    devices::ScreenImage image_;
    // The image image_ was last taken from; nullptr before the first present.
    const devices::ScreenImage* presented_ = nullptr;
    bool stale_ = false;  // the window does not show image_ yet
    // What the window does not show yet: these text rows of image_, or all of it.
    std::uint32_t unshownRows_ = devices::ScreenImage::kEveryRow;
    bool wholeUnshown_ = true;
    // What the last frame was drawn on, and in which colours.
    const SDL_Surface* drawnOn_ = nullptr;
    int drawnWidth_ = 0;
    int drawnHeight_ = 0;
    int shownWidth_ = 0;  // the part of that surface the window shows
    int shownHeight_ = 0;
    devices::Palette drawnPalette_{};
    // Keystrokes taken and not yet given, and the key press whose text may
    // follow.
    std::deque<int> keys_;
    SDL_Event press_{};
    bool pendingPress_ = false;
    int fullScreenSwitches_ = 0;      // asked for by keys taken in SDL's pump
    bool windowEventQueued_ = false;  // in SDL's queue since it was last emptied
    SteadyClock::time_point lastTaken_{};
    SDL_threadID thread_ = SDL_ThreadID();  // the one thread the window runs on
    bool ended_ = false;
    bool audioTried_ = false;
    bool audioReady_ = false;
    bool silenceSaid_ = false;
    int terminationFd_ = -1;
};

std::string sdlFailure(std::string_view what) {
    return std::string(what) + ": " + SDL_GetError();
}

}  // namespace

services::Result<std::unique_ptr<FrontEnd>> openWindow(const FrontEndContext& context) {
    // A driver named in SDL_VIDEODRIVER is the user's own choice and is tried
    // as it stands; otherwise only a real display will do.
    const char* namedDriver = std::getenv("SDL_VIDEODRIVER");
    const bool driverNamed = namedDriver != nullptr && namedDriver[0] != '\0';
    window::prepareVideo();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return services::Failure{sdlFailure("no window can open")};
    }
    // Each failure below is worded before what was made goes, SDL last.
    auto sdl = std::make_unique<StartedSdl>();
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!driverNamed && (driver == "offscreen" || driver == "dummy")) {
        return services::Failure{"no window can open: SDL found only its '" + std::string(driver) +
                                 "' driver"};
    }
    window::videoStarted(driver);
    // The picture's scale fits the desktop's usable area (without panels and
    // docks). A window manager's frame is not counted: on X11 it is known only
    // some time after the window shows, and it is a few pixels at most.
    SDL_Rect usable = {0, 0, devices::kScreenWidth, devices::kScreenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, devices::kScreenWidth, devices::kScreenHeight};
    }
    const int scale = window::fittingScale(usable.w, usable.h);
    OwnedWindow window(SDL_CreateWindow(
        "Daywell", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, devices::kScreenWidth * scale,
        devices::kScreenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
    if (window == nullptr) {
        return services::Failure{sdlFailure("the window cannot open")};
    }
    // A window that cannot take pixels would stay blank: better the terminal.
    if (SDL_GetWindowSurface(window.get()) == nullptr) {
        return services::Failure{sdlFailure("the window cannot show a picture")};
    }
    SDL_SetWindowMinimumSize(window.get(), devices::kScreenWidth, devices::kScreenHeight);
    window::windowMade(window.get());
    return std::make_unique<WindowFrontEnd>(std::move(sdl), std::move(window),
                                            context.terminationFd);
}

}  // namespace daywell::frontends
