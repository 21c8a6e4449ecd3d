// The terminal front end (ncursesw): the 80 x 30 text cells at the top left of
// the terminal, one terminal cell per text cell, on the alternate screen; keys
// read straight from standard input; the bell for the beep.
//
// Waiting never uses the processor: a key read blocks in poll() on standard
// input, the pipe of the termination signals and the pipe that SIGWINCH
// writes to; only while an escape sequence may still be arriving does it wait
// a short, bounded moment for the rest.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/terminal/terminal_front_end.hpp"
#include "platform/signals.hpp"
#include "platform/terminal/cell_view.hpp"
#include "devices/keys.hpp"
#include "platform/terminal/terminal_colours.hpp"
#include "platform/terminal/terminal_keys.hpp"
#include "platform/terminal/terminal_type.hpp"

namespace daywell::platform {

namespace {

// How long the rest of an escape sequence may take to arrive after its ESC
// before the ESC counts as the Esc key.
constexpr int kEscapeDelayMs = 100;
constexpr int kMostDirectColours = 0x1000000;
constexpr int kPairsNeeded = 17;

// A cell's character where the locale cannot encode Unicode: the terminal's
// own line-drawing set, and plain ASCII for the rest.
chtype narrowCharacter(char32_t character) {
    if (character < 0x80) {
        return static_cast<chtype>(character);
    }
    switch (character) {
        case U'\u2500':
        case U'\u2574':
        case U'\u2576':
            return ACS_HLINE;
        case U'\u2502':
        case U'\u2575':
        case U'\u2577':
            return ACS_VLINE;
        case U'\u250C':
            return ACS_ULCORNER;
        case U'\u2510':
            return ACS_URCORNER;
        case U'\u2514':
            return ACS_LLCORNER;
        case U'\u2518':
            return ACS_LRCORNER;
        case U'\u252C':
            return ACS_TTEE;
        case U'\u2534':
            return ACS_BTEE;
        case U'\u251C':
            return ACS_LTEE;
        case U'\u2524':
            return ACS_RTEE;
        case U'\u253C':
            return ACS_PLUS;
        case U'\u2588':
            return ACS_BLOCK;
        case U'\u00A9':
            return 'c';
        case U'\u00AE':
            return 'r';
        default:
            return '?';
    }
}

// Makes ncurses use the size the terminal itself reports.
void takeTerminalSize() {
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
    }
}

class Terminal final : public devices::FrontEnd, public devices::Display, public devices::Keyboard, public devices::Speaker {
  public:
    explicit Terminal(bool utf8) : utf8_(utf8) {}
    ~Terminal() override { giveBack(); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    devices::Display& display() override { return *this; }
    devices::Keyboard& keyboard() override { return *this; }
    devices::Speaker& speaker() override { return *this; }

    bool takeMode() override;
    void present(const devices::ScreenImage& image) override;
    void giveBack() override;
    int readKey() override;
    void beep() override;

  private:
    bool tooSmall() const { return LINES < devices::kTextRows || COLS < devices::kTextColumns; }
    void draw();
    void drawCells();
    void drawSizeMessage();
    void prepareColours(const devices::Palette& palette);
    void followResize();
    void readInput();
    int endOfInput();

    const bool utf8_;
    SCREEN* screen_ = nullptr;
    std::unique_ptr<devices::ScreenImage> shown_;  // the last image presented
    TerminalColours colours_;
    ColourPlan plan_{};
    std::optional<devices::Palette> plannedFor_;
    std::string pending_;  // bytes read and not yet taken as keystrokes
    bool inputClosed_ = false;
    bool ended_ = false;
};

bool Terminal::takeMode() {
    if (screen_ != nullptr) {
        return true;
    }
    // Watched before ncurses starts, so that ncurses leaves window-size
    // changes (and the termination signals) to Daywell.
    if (!watchResizes()) {
        return false;
    }
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        stopWatchingResizes();
        return false;
    }
    set_term(screen_);
    takeTerminalSize();  // the terminal's own size, whatever LINES and COLUMNS say
    cbreak();            // keys one at a time; Ctrl+C still interrupts
    noecho();
    nonl();  // Enter arrives as a carriage return
    intrflush(stdscr, FALSE);
    typeahead(-1);  // keys typed ahead never hold back drawing
    leaveok(stdscr, TRUE);
    curs_set(0);
    if (has_colors() && start_color() == OK && COLOR_PAIRS >= kPairsNeeded) {
        colours_.colours = COLORS;
        colours_.canRedefine = can_change_color();
        colours_.direct = COLORS >= kMostDirectColours;
    }
    return true;
}

void Terminal::present(const devices::ScreenImage& image) {
    if (screen_ == nullptr) {
        return;
    }
    if (!shown_) {
        shown_ = std::make_unique<devices::ScreenImage>();
    }
    *shown_ = image;
    draw();
}

void Terminal::prepareColours(const devices::Palette& palette) {
    if (colours_.colours == 0 || plannedFor_ == palette) {
        return;
    }
    plan_ = planColours(palette, colours_);
    for (const ColourChoice& choice : plan_) {
        if (choice.redefine) {
            init_extended_color(choice.number, channelPermille(choice.rgb.red),
                                channelPermille(choice.rgb.green),
                                channelPermille(choice.rgb.blue));
        }
    }
    // Pair 1 + i: palette colour i on the background, palette colour 0.
    for (int index = 0; index < 16; ++index) {
        init_extended_pair(index + 1, plan_[index].number, plan_[0].number);
    }
    wbkgdset(stdscr, ' ' | COLOR_PAIR(1));
    plannedFor_ = palette;
}

void Terminal::draw() {
    prepareColours(shown_ ? shown_->palette : devices::kVgaPalette);
    werase(stdscr);
    if (tooSmall()) {
        drawSizeMessage();
    } else if (shown_) {
        drawCells();
    }
    wrefresh(stdscr);
}

void Terminal::drawCells() {
    const CellView view = cellView(*shown_);
    for (int row = 0; row < devices::kTextRows; ++row) {
        for (int column = 0; column < devices::kTextColumns; ++column) {
            const TerminalCell& cell = view[row * devices::kTextColumns + column];
            attr_t attributes = A_NORMAL;
            short pair = 0;
            if (colours_.colours > 0) {
                pair = static_cast<short>(cell.colour + 1);
                if (plan_[cell.colour].bold) {
                    attributes |= A_BOLD;
                }
            }
            if (utf8_) {
                const wchar_t text[2] = {static_cast<wchar_t>(cell.character), L'\0'};
                cchar_t wide = {};
                setcchar(&wide, text, attributes, pair, nullptr);
                mvwadd_wch(stdscr, row, column, &wide);
            } else {
                mvwaddch(stdscr, row, column,
                         narrowCharacter(cell.character) | attributes | COLOR_PAIR(pair));
            }
        }
    }
}

void Terminal::drawSizeMessage() {
    constexpr int kTextColour = 3;
    if (colours_.colours > 0) {
        wattr_set(stdscr, plan_[kTextColour].bold ? A_BOLD : A_NORMAL, kTextColour + 1, nullptr);
    }
    const std::string needs = "Daywell needs a terminal of " + std::to_string(devices::kTextColumns) +
                              " x " + std::to_string(devices::kTextRows) + ".";
    const std::string has =
        "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
    mvwaddstr(stdscr, 0, 0, needs.c_str());
    mvwaddstr(stdscr, getcury(stdscr) + 1, 0, has.c_str());
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

void Terminal::followResize() {
    drainResizes();
    takeTerminalSize();
    clearok(curscr, TRUE);
    draw();
}

void Terminal::giveBack() {
    if (screen_ == nullptr) {
        return;
    }
    endwin();
    clearIfNoAlternateScreen();
    delscreen(screen_);
    screen_ = nullptr;
    stopWatchingResizes();
}

void Terminal::readInput() {
    char bytes[256];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got > 0) {
        pending_.append(bytes, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputClosed_ = true;  // end of file, or the terminal hung up
    }
}

int Terminal::endOfInput() {
    ended_ = true;
    return devices::kEndOfInput;
}

int Terminal::readKey() {
    for (;;) {
        if (ended_ || terminationSignal() != 0) {
            return endOfInput();
        }
        // While the screen cannot be shown, keys wait unread for the resize.
        const bool hidden = screen_ != nullptr && tooSmall();
        if (!hidden && !pending_.empty()) {
            const DecodedKey key = decodeKey(pending_, utf8_, inputClosed_);
            if (key.length > 0) {
                pending_.erase(0, key.length);
                return key.code;
            }
        }
        if (inputClosed_ && (pending_.empty() || hidden)) {
            return endOfInput();
        }
        pollfd waits[3] = {
            {terminationFd(), POLLIN, 0},
            {resizeFd(), POLLIN, 0},
            {inputClosed_ ? -1 : STDIN_FILENO, POLLIN, 0},
        };
        const bool sequenceUnderway = !hidden && !pending_.empty();
        const int ready = poll(waits, 3, sequenceUnderway ? kEscapeDelayMs : -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return endOfInput();
        }
        if (ready == 0 && !pending_.empty()) {  // the rest did not come: take the bytes as they are
            const DecodedKey key = decodeKey(pending_, utf8_, true);
            pending_.erase(0, key.length);
            return key.code;
        }
        if (waits[1].revents != 0) {
            followResize();
        }
        if (waits[2].revents != 0) {
            readInput();
        }
    }
}

void Terminal::beep() {
    if (screen_ != nullptr) {
        ::beep();
    }
    using SteadyClock = std::chrono::steady_clock;
    const auto end = SteadyClock::now() + std::chrono::milliseconds(devices::kBeepPauseMs);
    for (;;) {
        if (terminationSignal() != 0) {
            return;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
        if (left <= 0) {
            return;
        }
        pollfd waits[2] = {{terminationFd(), POLLIN, 0}, {resizeFd(), POLLIN, 0}};
        const int ready = poll(waits, 2, static_cast<int>(left));
        // A timeout ends the pause whatever the clock says.
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            return;
        }
        if (ready > 0 && waits[1].revents != 0) {
            followResize();
        }
    }
}

}  // namespace

std::unique_ptr<devices::FrontEnd> openTerminalFrontEnd(std::string& reason) {
    if (isatty(STDOUT_FILENO) == 0) {
        reason = "standard output is not a terminal";
        return nullptr;
    }
    if (!terminalTypeUsable(reason)) {
        return nullptr;
    }
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return std::make_unique<Terminal>(utf8);
}

}  // namespace daywell::platform
