// The terminal front end, drawn by curses (ncursesw): the 80 x 30 text cells
// in one curses window at the top left of the terminal, one terminal cell per
// text cell; keys read by curses; the bell for the beep.
//
// Curses does the terminal's work: it reads the terminal's description,
// enters and leaves the alternate screen, compares the picture with what the
// terminal shows and writes only the difference, defers an update while keys
// wait (typeahead), decodes the keys' sequences (waiting the escape delay,
// 25 ms or ESCDELAY milliseconds, after a lone ESC), follows a resize
// (KEY_RESIZE) and gives the terminal back while the program is stopped with
// Ctrl+Z. This front end only says what each cell holds, where the cursor
// stands and when to wait.
//
// A present puts the record's cells into the window (the rows that changed)
// and shows them unless the next key is already waiting; the latest picture
// is shown, whole, before the program waits for a key that is not there yet,
// before a beep and at the end. While the program waits for a key at a place
// of the screen (the record's input point), the terminal's cursor stands
// there; it is hidden otherwise.
//
// Keys are taken from curses eagerly into the front end's own queue, whenever
// the program presents, reads a key or pauses for a beep: the terminal's input
// queue never fills behind a long paste, so Ctrl+C or Ctrl+\ reach the
// terminal driver at once and the signal ends the program at once.
//
// Waiting never uses the processor: a key read blocks in poll() on standard
// input and the pipe of the termination signals (the program's, handed over
// in the FrontEndContext); a resize or a return from Ctrl+Z interrupts it, and
// curses then has a KEY_RESIZE or a redrawn screen ready.
#include "frontends/terminal/terminal_front_end.hpp"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "devices/keys.hpp"
#include "frontends/terminal/cell_view.hpp"
#include "frontends/terminal/terminal_colours.hpp"
#include "frontends/terminal/terminal_reachable.hpp"
#include "frontends/terminal/terminal_type.hpp"

namespace daywell::frontends {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the rest of an escape sequence may take to arrive after its first
// byte before the bytes are taken as they stand (a lone ESC as the Esc key),
// unless ESCDELAY says otherwise, as for every curses program.
constexpr int kEscapeDelayMs = 25;
constexpr int kLongestEscapeDelayMs = 10'000;
// Keys typed ahead beyond this stay in the terminal until the program catches up.
constexpr std::size_t kMostQueuedKeys = 1 << 20;
constexpr int kMostDirectColours = 0x1000000;
constexpr int kStandardColours = 16;
// The signals whose handling curses may take over while it has the terminal.
constexpr std::array<int, 5> kCursesSignals = {SIGTSTP, SIGWINCH, SIGINT, SIGTERM, SIGQUIT};

int escapeDelayMs() {
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr || *text == '\0') {
        return kEscapeDelayMs;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0) {
        return kEscapeDelayMs;
    }
    return value > kLongestEscapeDelayMs ? kLongestEscapeDelayMs : static_cast<int>(value);
}

// The handling of the signals curses may take, as it was before curses came:
// put back when curses goes, so that nothing of it outlives the terminal.
struct SignalHandling {
    std::array<struct sigaction, kCursesSignals.size()> former{};

    void keep() {
        for (std::size_t at = 0; at < kCursesSignals.size(); ++at) {
            sigaction(kCursesSignals[at], nullptr, &former[at]);
        }
    }
    void putBack() const {
        for (std::size_t at = 0; at < kCursesSignals.size(); ++at) {
            sigaction(kCursesSignals[at], &former[at], nullptr);
        }
    }
};

// A line-drawing character in the locale's narrow characters: the terminal's
// own line-drawing set as curses knows it (with plain characters where the
// terminal has none); other characters as plain ASCII.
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

// Whether `fd` has input to read, within `timeoutMs` (-1: as long as it
// takes); `ended` tells whether what it has is its end.
bool inputWaiting(int fd, int timeoutMs, bool& ended) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) {
        return false;
    }
    int count = 0;
    ended = (ready.revents & (POLLERR | POLLNVAL)) != 0 || ioctl(fd, FIONREAD, &count) != 0 ||
            count == 0;
    return true;
}

class Terminal final : public SelfContainedFrontEnd {
  public:
    Terminal(bool utf8, int terminationFd, const SignalHandling& beforeCurses)
        : utf8_(utf8),
          escapeDelayMs_(escapeDelayMs()),
          terminationFd_(terminationFd),
          signals_(beforeCurses) {}
    ~Terminal() override { giveBack(); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool takeMode() override;
    void present(const devices::ScreenImage& image) override;
    void giveBack() override;
    bool showsPixels() const override { return false; }  // its cells come from the record
    int readKey() override;
    void beep() override;

  private:
    bool tooSmall() const { return LINES < devices::kTextRows || COLS < devices::kTextColumns; }
    void prepareColours(const devices::Palette& palette);
    void layOut();
    void drawRows(std::uint32_t rows);
    void drawSizeMessage();
    void placeCursor();
    void showCursor(bool show);
    void showWhole();
    void takeKeys();
    bool takeKey(int timeoutMs);
    void followResize();
    bool terminated();
    int endOfInput();

    const bool utf8_;
    const int escapeDelayMs_;
    const int terminationFd_;   // readable once a terminating signal has arrived; -1: none watched
    bool terminated_ = false;   // it was seen readable
    SCREEN* screen_ = nullptr;  // while the terminal shows Daywell's screen
    WINDOW* cells_ = nullptr;   // the 80 x 30 cells, while the terminal is large enough
    const SignalHandling signals_;  // as they were before curses came

    TerminalColours colours_;
    ColourPlan plan_{};
    std::optional<devices::Palette> plannedFor_;

    // The image presented last and the cells it shows; only the rows of a
    // present whose cells changed are made and drawn again.
    const devices::ScreenImage* presented_ = nullptr;
    bool haveImage_ = false;
    CellView wanted_{};
    devices::InputPoint input_;
    std::optional<bool> cursorShown_;

    std::deque<int> keys_;      // taken from curses, not yet read by the program
    bool cursesHolds_ = false;  // curses may hold bytes read beyond its last key
    bool inputClosed_ = false;
    bool ended_ = false;
};

bool Terminal::takeMode() {
    if (screen_ != nullptr) {
        return true;
    }
    // The terminal's own size counts; LINES and COLUMNS only where it tells
    // none, and then its description.
    winsize size = {};
    const bool sized =
        ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
    use_env(TRUE);
    use_tioctl(sized ? TRUE : FALSE);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        return false;
    }
    set_term(screen_);
    keepCursesSuspend();
    // Keys one at a time without echo; Ctrl+C and Ctrl+\ still signal; Enter
    // arrives as a carriage return.
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(escapeDelayMs_);
    // Ctrl+S and Ctrl+Q are keys, not output flow control, so the screen never
    // freezes: the one setting curses has no call for, kept as the program's.
    termios running{};
    if (tcgetattr(STDOUT_FILENO, &running) == 0) {
        running.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &running);
        def_prog_mode();
    }
    // NO_COLOR, set and not empty, asks for no colour: the screen is drawn in
    // the terminal's own colours, as on a terminal that has none.
    const char* noColour = std::getenv("NO_COLOR");
    colours_ = {};
    if ((noColour == nullptr || *noColour == '\0') && has_colors() && start_color() == OK &&
        COLORS >= 8) {
        colours_.colours = COLORS;
        colours_.direct = COLORS >= kMostDirectColours;
        colours_.canRedefine = !colours_.direct && can_change_color();
        use_default_colors();  // what is left blank, and the end, in the terminal's own
    }
    plannedFor_.reset();
    cursorShown_.reset();
    presented_ = nullptr;  // pictures presented while not active were not looked at
    layOut();
    showWhole();
    return true;
}

// Colour pair 1 + i is palette colour i on palette colour 0, the background.
void Terminal::prepareColours(const devices::Palette& palette) {
    if (colours_.colours == 0 || plannedFor_ == palette) {
        return;
    }
    plan_ = planColours(palette, colours_);
    for (const ColourChoice& choice : plan_) {
        if (choice.redefine) {
            init_color(static_cast<short>(choice.number), channelPermille(choice.rgb.red),
                       channelPermille(choice.rgb.green), channelPermille(choice.rgb.blue));
        }
    }
    for (int index = 0; index < kStandardColours; ++index) {
        init_extended_pair(index + 1, plan_[index].number, plan_[0].number);
    }
    plannedFor_ = palette;
}

// The window of the cells when the terminal is large enough for them, the
// size message otherwise; after a resize, drawn afresh.
void Terminal::layOut() {
    if (cells_ != nullptr) {
        delwin(cells_);
        cells_ = nullptr;
    }
    if (colours_.colours > 0) {
        wbkgdset(stdscr, COLOR_PAIR(1));
    }
    werase(stdscr);
    if (tooSmall()) {
        drawSizeMessage();
        wnoutrefresh(stdscr);
        return;
    }
    wnoutrefresh(stdscr);
    cells_ = newwin(devices::kTextRows, devices::kTextColumns, 0, 0);
    if (cells_ == nullptr) {
        return;
    }
    if (colours_.colours > 0) {
        wbkgdset(cells_, COLOR_PAIR(1));
    }
    werase(cells_);
    drawRows(devices::ScreenImage::kEveryRow);
}

void Terminal::drawRows(std::uint32_t rows) {
    if (cells_ == nullptr || !haveImage_) {
        return;
    }
    for (int row = 0; row < devices::kTextRows; ++row) {
        if ((rows >> row & 1) == 0) {
            continue;
        }
        for (int column = 0; column < devices::kTextColumns; ++column) {
            const TerminalCell& cell = wanted_[row * devices::kTextColumns + column];
            const int colour = cell.character == U' ' ? 0 : static_cast<int>(cell.colour);
            attr_t attributes = A_NORMAL;
            int pair = 0;
            if (colours_.colours > 0) {
                pair = colour + 1;
                attributes = plan_[colour].bold ? A_BOLD : A_NORMAL;
            }
            // The bottom right cell may leave the cursor nowhere to go: curses
            // still puts it there and says so.
            if (utf8_) {
                const wchar_t text[2] = {static_cast<wchar_t>(cell.character), L'\0'};
                cchar_t shown{};
                setcchar(&shown, text, attributes, 0, &pair);
                mvwadd_wch(cells_, row, column, &shown);
            } else {
                mvwaddch(cells_, row, column,
                         narrowCharacter(cell.character) | attributes |
                             static_cast<chtype>(COLOR_PAIR(pair)));
            }
        }
    }
    placeCursor();
    wnoutrefresh(cells_);
}

void Terminal::drawSizeMessage() {
    constexpr int kTextColour = 3;
    if (colours_.colours > 0) {
        int pair = kTextColour + 1;
        wattr_set(stdscr, plan_[kTextColour].bold ? A_BOLD : A_NORMAL, 0, &pair);
    }
    // Formatted in place, as the dates are (entry/clock_text.cpp). Under
    // _FORTIFY_SOURCE this is the module's one checked call (__snprintf_chk),
    // which is how lintian tells that the module was built fortified.
    char needs[64];
    char has[64];
    std::snprintf(needs, sizeof needs, "Daywell needs a terminal of %d x %d.",
                  devices::kTextColumns, devices::kTextRows);
    std::snprintf(has, sizeof has, "This one is %d x %d.", COLS, LINES);
    // And what to do about it: a larger terminal, or the plain lines, which
    // need none.
    const char* remedy = "Make the terminal larger, or use daywell --line.";
    const int width = std::max(COLS - 1, 0);
    const char* lines[] = {needs, has, remedy};
    for (int row = 0; row < 3 && row < LINES; ++row) {
        mvwaddnstr(stdscr, row, 0, lines[row], width);
    }
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    leaveok(stdscr, TRUE);
    showCursor(false);
}

void Terminal::placeCursor() {
    const bool show = haveImage_ && input_.waiting();
    if (show) {
        wmove(cells_, input_.row - 1, input_.column - 1);
    }
    leaveok(cells_, show ? FALSE : TRUE);
    showCursor(show);
}

void Terminal::showCursor(bool show) {
    if (cursorShown_ != show) {
        curs_set(show ? 1 : 0);
        cursorShown_ = show;
    }
}

void Terminal::present(const devices::ScreenImage& image) {
    if (screen_ == nullptr) {
        return;
    }
    takeKeys();
    prepareColours(image.palette);
    const std::uint32_t rows =
        haveImage_ ? image.rowsToTake(presented_) : devices::ScreenImage::kEveryRow;
    presented_ = &image;
    updateCellRows(wanted_, image.record, rows);
    haveImage_ = true;
    input_ = image.record.input;
    drawRows(rows);
    if (cells_ == nullptr && rows == devices::ScreenImage::kEveryRow) {
        layOut();  // the size message, in the palette's colours
    }
    // The next key is here already: the picture waits in curses, shown only
    // if it is still the latest when the program next waits, beeps or ends.
    if (keys_.empty()) {
        doupdate();  // curses itself leaves off while keys are typed ahead
    }
}

// Everything drawn so far on the terminal, even with keys waiting.
void Terminal::showWhole() {
    typeahead(-1);
    doupdate();
    typeahead(fileno(stdin));
}

void Terminal::followResize() {
    layOut();
    showWhole();
}

void Terminal::giveBack() {
    if (screen_ == nullptr) {
        return;
    }
    showWhole();  // the last picture is shown, even if only for a moment
    if (cells_ != nullptr) {
        delwin(cells_);
        cells_ = nullptr;
    }
    // Blank where the terminal has no screen of its own to go back to; then
    // the terminal's own colours come back, and the cursor, the screen the
    // user had and the terminal's settings.
    if (!leavesItsOwnScreen()) {
        wbkgdset(stdscr, ' ');
        werase(stdscr);
        wnoutrefresh(stdscr);
        showWhole();
    }
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    signals_.putBack();
}

// The code the program reads for what curses gave (OK with a character, or
// KEY_CODE_YES with a key's code).
int keyCode(int got, wint_t character) {
    if (got == KEY_CODE_YES) {
        return character == KEY_BACKSPACE ? devices::kBackspace
               : character == KEY_ENTER   ? devices::kEnter
                                          : devices::kKeyWithoutCharacter;
    }
    if (character == 127) {
        return devices::kBackspace;
    }
    return character < 0x80 ? static_cast<int>(character) : devices::kKeyWithoutCharacter;
}

// One key from curses into the queue, waiting up to `timeoutMs` for it; false
// when none came. A resize is followed here, and is no key.
bool Terminal::takeKey(int timeoutMs) {
    wtimeout(stdscr, timeoutMs);
    wint_t character = 0;
    int got = wget_wch(stdscr, &character);
    if (got == ERR) {
        cursesHolds_ = false;
        return false;
    }
    // Esc, or Esc held with another key (Alt): what came within the escape
    // delay after it, curses gives back at once. Esc before Esc or before a
    // key curses knows stands alone; a sequence curses does not know (ESC [
    // or ESC O and the rest) is one key, as is Esc with a character.
    while (got == OK && character == devices::kEscape) {
        wtimeout(stdscr, 0);
        got = wget_wch(stdscr, &character);
        if (got == ERR || got == KEY_CODE_YES || character == devices::kEscape) {
            keys_.push_back(devices::kEscape);
            continue;
        }
        if (character == '[') {
            // Parameters and intermediates (0x20 to 0x3F) up to the final byte.
            while (wget_wch(stdscr, &character) == OK && character >= 0x20 && character < 0x40) {
            }
        } else if (character == 'O') {
            wget_wch(stdscr, &character);
        }
        character = 0;
        break;
    }
    cursesHolds_ = got != ERR;  // curses may have read beyond the key
    if (got == ERR) {
        return true;
    }
    if (got == KEY_CODE_YES && character == KEY_RESIZE) {
        followResize();
        return true;
    }
    keys_.push_back(keyCode(got, character));
    return true;
}

// Takes every key that is there, without waiting for one, and notes a
// terminating signal that has arrived.
void Terminal::takeKeys() {
    while (!inputClosed_ && keys_.size() < kMostQueuedKeys && !terminated()) {
        bool ended = false;
        if (inputWaiting(STDIN_FILENO, 0, ended)) {
            if (ended) {
                inputClosed_ = true;  // end of file, or the terminal hung up
                return;
            }
            if (!takeKey(escapeDelayMs_)) {
                return;
            }
        } else if (!cursesHolds_ || !takeKey(0)) {
            return;
        }
    }
}

int Terminal::endOfInput() {
    ended_ = true;
    return devices::kEndOfInput;
}

// Whether a terminating signal has arrived: the program's pipe is readable,
// and stays so.
bool Terminal::terminated() {
    if (!terminated_ && terminationFd_ >= 0) {
        pollfd ready = {terminationFd_, POLLIN, 0};
        terminated_ = poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
    }
    return terminated_;
}

int Terminal::readKey() {
    for (;;) {
        if (ended_ || terminated()) {
            return endOfInput();
        }
        if (screen_ == nullptr) {
            return endOfInput();
        }
        takeKeys();
        if (terminated_) {
            return endOfInput();
        }
        // While the screen cannot be shown, keys wait for the resize.
        if (!keys_.empty() && !tooSmall()) {
            const int key = keys_.front();
            keys_.pop_front();
            return key;
        }
        if (inputClosed_) {
            return endOfInput();
        }
        showWhole();  // the screen is complete before any wait
        pollfd waits[2] = {
            {terminationFd_, POLLIN, 0},
            {keys_.size() >= kMostQueuedKeys ? -1 : STDIN_FILENO, POLLIN, 0},
        };
        if (poll(waits, 2, -1) < 0) {
            if (errno != EINTR) {
                return endOfInput();
            }
            // A resize, or back from Ctrl+Z: curses has it ready.
            cursesHolds_ = true;
        }
    }
}

void Terminal::beep() {
    takeKeys();
    if (terminated_ || screen_ == nullptr) {
        return;  // the program is ending: no more sound
    }
    showWhole();  // the screen the beep belongs to is shown first
    ::beep();
    const auto end = SteadyClock::now() + std::chrono::milliseconds(devices::kBeepPauseMs);
    for (;;) {
        if (terminated()) {
            return;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - SteadyClock::now()).count();
        if (left <= 0) {
            return;
        }
        pollfd waits[2] = {
            {terminationFd_, POLLIN, 0},
            {inputClosed_ || keys_.size() >= kMostQueuedKeys ? -1 : STDIN_FILENO, POLLIN, 0},
        };
        const int ready = poll(waits, 2, static_cast<int>(left));
        // A timeout ends the pause whatever the clock says.
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            return;
        }
        if (ready < 0) {
            cursesHolds_ = true;  // a resize, or back from Ctrl+Z
        }
        takeKeys();
    }
}

}  // namespace

services::Result<std::unique_ptr<FrontEnd>> openTerminalFrontEnd(const FrontEndContext& context) {
    if (const auto reachable = terminalReachable(); !reachable) {
        return reachable.failure();
    }
    std::setlocale(LC_CTYPE, "");
    SignalHandling beforeCurses;
    beforeCurses.keep();
    if (const auto usable = checkTerminalType(); !usable) {
        return usable.failure();
    }
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return std::make_unique<Terminal>(utf8, context.terminationFd, beforeCurses);
}

}  // namespace daywell::frontends
