// The terminal front end, drawn by curses (ncursesw): the 80 x 30 text cells
// in one curses window at the top left of the terminal; keys read by curses;
// the bell for the beep.
//
// Curses does the terminal's work: it enters and leaves the alternate screen,
// writes only what differs from what the terminal shows, leaves an update off
// while keys are typed ahead, decodes the keys' sequences (waiting the escape
// delay, 25 ms or ESCDELAY milliseconds, after an ESC), follows a resize
// (KEY_RESIZE) and gives the terminal back while Ctrl+Z stops the program.
// This front end says what each cell holds, where the cursor stands (on the
// record's input point while the program waits there, hidden otherwise) and
// when the picture must be whole: before a wait for a key that is not there
// yet, before a beep and at the end.
//
// Keys are taken from curses eagerly into the front end's own queue whenever
// the program presents, reads a key or pauses for a beep: the terminal's input
// queue never fills behind a long paste, so Ctrl+C or Ctrl+\ reach the
// terminal driver, and end the program, at once. Waiting never uses the
// processor: it blocks in poll() on standard input and the pipe of the
// termination signals (the program's, handed over in the FrontEndContext); a
// resize or a return from Ctrl+Z interrupts it, and curses then has a
// KEY_RESIZE or the redrawn screen ready.
#include "frontends/terminal/terminal_front_end.hpp"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <term.h>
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
#include <string_view>

#include "devices/keys.hpp"
#include "frontends/terminal/cell_view.hpp"
#include "frontends/terminal/terminal_colours.hpp"
#include "frontends/terminal/terminal_reachable.hpp"

namespace daywell::frontends {

namespace {

constexpr int kEscapeDelayMs = 25;  // as for every curses program, unless ESCDELAY says
constexpr int kLongestEscapeDelayMs = 10'000;
// Keys typed ahead beyond this stay in the terminal until the program catches up.
constexpr std::size_t kMostQueuedKeys = 1 << 20;
constexpr int kMostDirectColours = 0x1000000;
constexpr int kSizeMessageColour = 3;
// The signals whose handling curses may take while it has the terminal.
constexpr std::array<int, 5> kCursesSignals = {SIGTSTP, SIGWINCH, SIGINT, SIGTERM, SIGQUIT};
using SignalHandling = std::array<struct sigaction, kCursesSignals.size()>;

void restoreSignals(const SignalHandling& handling) {
    for (std::size_t at = 0; at < kCursesSignals.size(); ++at) {
        sigaction(kCursesSignals[at], &handling[at], nullptr);
    }
}

// A cell's character where the locale has no Unicode: a line-drawing one in
// the terminal's own line-drawing set (or the plain characters curses puts
// where it has none), c and r for the signs, other characters as ASCII.
chtype narrowCharacter(char32_t character) {
    // Each line-drawing character, and at the same place its letter in the set.
    constexpr std::u32string_view kDrawing =
        U"\u2500\u2574\u2576\u2502\u2575\u2577\u250C\u2510"
        U"\u2514\u2518\u252C\u2534\u251C\u2524\u253C\u2588";
    constexpr std::string_view kLetters = "qqqxxxlkmjwvtun0";
    if (character < 0x80) {
        return character;
    }
    if (const std::size_t at = kDrawing.find(character); at != std::u32string_view::npos) {
        return NCURSES_ACS(kLetters[at]);
    }
    return character == U'\u00A9' ? 'c' : character == U'\u00AE' ? 'r' : '?';
}

// Whether a cell shows one of the circled signs, (c) and (r) without Unicode.
bool isSign(const TerminalCell& cell) {
    return cell.character == U'\u00A9' || cell.character == U'\u00AE';
}

// The cell at `column` of `row` (both from 0) where the locale has no Unicode:
// a sign is written across the three cells of its circle, "(c)" or "(r)", its
// brackets in the blank cells beside it, in the sign's colour.
TerminalCell narrowCell(const CellView& view, int row, int column) {
    const auto at = [&view, row](int col) -> const TerminalCell* {
        return col >= 0 && col < devices::kTextColumns ? &view[row * devices::kTextColumns + col]
                                                       : nullptr;
    };
    const TerminalCell& cell = *at(column);
    if (cell.character == U' ') {
        if (const TerminalCell* right = at(column + 1); right != nullptr && isSign(*right)) {
            return {U'(', right->colour};
        }
        if (const TerminalCell* left = at(column - 1); left != nullptr && isSign(*left)) {
            return {U')', left->colour};
        }
    }
    return cell;
}

// The code the program reads for what wget_wch gave (OK with a character,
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

// The terminal that TERM names, opened by curses, which has written nothing
// yet; or why curses cannot show a screen on it and place its cursor
// anywhere.
services::Result<SCREEN*> openCurses() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        return services::Failure{"TERM is not set, so the terminal's type is unknown"};
    }
    const std::string named = std::string("the terminal type '") + type + "'";
    // The terminal's own size counts; LINES and COLUMNS only where it tells
    // none, and then its description.
    winsize size = {};
    const bool sized =
        ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
    use_env(TRUE);
    use_tioctl(sized ? TRUE : FALSE);
    set_escdelay(kEscapeDelayMs);  // what curses keeps where ESCDELAY gives no delay
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        // Why curses refused it: a description it cannot drive (a hardcopy
        // terminal), none by that name, or no descriptions at all.
        const int found = tgetent(nullptr, type);
        if (cur_term != nullptr) {
            del_curterm(cur_term);
        }
        return services::Failure{
            named + (found == 1    ? " is a hardcopy terminal, which cannot show a screen"
                     : found == -1 ? " is unknown: no terminal descriptions (terminfo) are "
                                     "installed here"
                                   : " is unknown")};
    }
    // The cursor to the top left from nowhere known: only a terminal that can
    // place its cursor anywhere can do it. Curses writes that move into
    // standard output's buffer, which is emptied of it unwritten.
    std::fflush(stdout);
    const bool placesCursor = mvcur(-1, -1, 0, 0) != ERR;
    __fpurge(stdout);
    if (!placesCursor) {
        endwin();
        delscreen(screen);
        return services::Failure{named + " cannot place the cursor or clear the screen"};
    }
    set_escdelay(std::min(get_escdelay(), kLongestEscapeDelayMs));  // ESCDELAY's, at most this
    return screen;
}

class Terminal final : public SelfContainedFrontEnd {
  public:
    Terminal(SCREEN* screen, bool utf8, int terminationFd, const SignalHandling& beforeCurses)
        : utf8_(utf8),
          terminationFd_(terminationFd),
          beforeCurses_(beforeCurses),
          screen_(screen) {}
    ~Terminal() override;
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
    bool prepareColours(const devices::Palette& palette);
    void layOut();
    void drawRows(std::uint32_t rows);
    void putCell(int row, int column, char32_t character, int ink);
    void drawSizeMessage();
    void showWhole();
    void takeKeys();
    bool takeKey(int timeoutMs);
    int waitForInput(int timeoutMs);
    bool terminated();

    const bool utf8_;
    const int terminationFd_;  // readable once a terminating signal has arrived; -1: none watched
    const SignalHandling beforeCurses_;
    bool terminated_ = false;  // it was seen readable
    SCREEN* const screen_;
    bool active_ = false;      // the terminal shows Daywell's screen
    WINDOW* cells_ = nullptr;  // the 80 x 30 cells, while the terminal is large enough

    TerminalColours colours_;
    ColourPlan plan_{};
    std::optional<devices::Palette> plannedFor_;

    // The image presented last and its cells: only the rows of a present
    // whose cells changed are made and drawn again.
    const devices::ScreenImage* presented_ = nullptr;
    bool haveImage_ = false;
    CellView wanted_{};
    devices::InputPoint input_;

    std::deque<int> keys_;      // taken from curses, not yet read by the program
    bool cursesHolds_ = false;  // curses may hold bytes it read beyond its last key
    bool inputClosed_ = false;
    bool ended_ = false;
};

Terminal::~Terminal() {
    giveBack();
    delscreen(screen_);
    restoreSignals(beforeCurses_);
}

bool Terminal::takeMode() {
    if (active_) {
        return true;
    }
    active_ = true;
    // Keys one at a time without echo; Ctrl+C and Ctrl+\ still signal; Enter
    // arrives as a carriage return.
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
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
        use_default_colors();  // the end in the terminal's own colours
    }
    plannedFor_.reset();
    presented_ = nullptr;  // pictures presented while not active were not looked at
    layOut();
    showWhole();
    return true;
}

// Colour pair 1 + i is palette colour i on palette colour 0, the background.
// True when the pairs changed.
bool Terminal::prepareColours(const devices::Palette& palette) {
    if (colours_.colours == 0 || plannedFor_ == palette) {
        return false;
    }
    plan_ = planColours(palette, colours_);
    for (std::size_t index = 0; index < plan_.size(); ++index) {
        const ColourChoice& choice = plan_[index];
        if (choice.redefine) {
            init_extended_color(choice.number, channelPermille(choice.rgb.red),
                                channelPermille(choice.rgb.green),
                                channelPermille(choice.rgb.blue));
        }
        init_extended_pair(static_cast<int>(index) + 1, choice.number, plan_[0].number);
    }
    plannedFor_ = palette;
    return true;
}

// The window of the cells when the terminal is large enough for them, the
// size message otherwise; drawn afresh.
void Terminal::layOut() {
    if (cells_ != nullptr) {
        delwin(cells_);
        cells_ = nullptr;
    }
    wbkgdset(stdscr, colours_.colours > 0 ? COLOR_PAIR(1) : ' ');
    werase(stdscr);
    if (tooSmall()) {
        drawSizeMessage();
    }
    wnoutrefresh(stdscr);
    if (!tooSmall()) {
        cells_ = newwin(devices::kTextRows, devices::kTextColumns, 0, 0);
        drawRows(devices::ScreenImage::kEveryRow);
    }
}

// The rows in `rows` (bit r - 1 for row r) written into the window whole:
// curses sends the terminal only the cells that differ from what it shows.
void Terminal::drawRows(std::uint32_t rows) {
    if (cells_ == nullptr || !haveImage_) {
        return;
    }
    for (int row = 0; row < devices::kTextRows; ++row) {
        // A blank shows the background alone, the same in every pair: it
        // keeps the pair before it, so that curses changes colour only where
        // the ink does.
        int ink = 1;
        for (int column = 0; (rows >> row & 1) != 0 && column < devices::kTextColumns; ++column) {
            const TerminalCell cell = utf8_ ? wanted_[row * devices::kTextColumns + column]
                                            : narrowCell(wanted_, row, column);
            ink = cell.character == U' ' ? ink : static_cast<int>(cell.colour) + 1;
            putCell(row, column, cell.character, ink);
        }
    }
    const bool waiting = input_.waiting();
    if (waiting) {
        wmove(cells_, input_.row - 1, input_.column - 1);
    }
    leaveok(cells_, waiting ? FALSE : TRUE);
    curs_set(waiting ? 1 : 0);  // curses writes only a change
    wnoutrefresh(cells_);
}

// `character` at `column` of `row`, in palette colour `ink` - 1.
void Terminal::putCell(int row, int column, char32_t character, int ink) {
    const attr_t bold = colours_.colours > 0 && plan_[ink - 1].bold ? A_BOLD : A_NORMAL;
    const int pair = colours_.colours > 0 ? ink : 0;
    // The bottom right cell leaves the cursor nowhere to go: curses still
    // shows it, and says so.
    if (utf8_) {
        const wchar_t text[] = {static_cast<wchar_t>(character), L'\0'};
        cchar_t cell{};
        setcchar(&cell, text, bold, static_cast<short>(pair), nullptr);
        mvwadd_wch(cells_, row, column, &cell);
    } else {
        mvwaddch(cells_, row, column,
                 narrowCharacter(character) | bold | static_cast<chtype>(COLOR_PAIR(pair)));
    }
}

void Terminal::drawSizeMessage() {
    if (colours_.colours > 0) {
        int pair = kSizeMessageColour + 1;
        wattr_set(stdscr, plan_[kSizeMessageColour].bold ? A_BOLD : A_NORMAL, 0, &pair);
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
    const char* message[] = {needs, has, "Make the terminal larger, or use daywell --line."};
    for (int row = 0; row < 3 && row < LINES; ++row) {
        mvwaddnstr(stdscr, row, 0, message[row], COLS > 1 ? COLS - 1 : 0);
    }
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    leaveok(stdscr, TRUE);
    curs_set(0);
}

void Terminal::present(const devices::ScreenImage& image) {
    if (!active_) {
        return;
    }
    takeKeys();
    const bool recoloured = prepareColours(image.palette);
    const std::uint32_t rows =
        haveImage_ && !recoloured ? image.rowsToTake(presented_) : devices::ScreenImage::kEveryRow;
    presented_ = &image;
    updateCellRows(wanted_, image.record, rows);
    haveImage_ = true;
    input_ = image.record.input;
    drawRows(rows);
    if (cells_ == nullptr && rows == devices::ScreenImage::kEveryRow) {
        layOut();  // the size message, in the palette's colours
    }
    // With the next key here already, the picture waits in curses, shown
    // only if it is still the latest when the program next waits, beeps or
    // ends; without, curses itself leaves off if keys come meanwhile.
    if (keys_.empty()) {
        doupdate();
    }
}

// Everything drawn so far on the terminal, even with keys typed ahead.
void Terminal::showWhole() {
    typeahead(-1);
    doupdate();
    typeahead(fileno(stdin));
}

void Terminal::giveBack() {
    if (!active_) {
        return;
    }
    active_ = false;
    showWhole();  // the last picture is shown, even if only for a moment
    if (cells_ != nullptr) {
        delwin(cells_);
        cells_ = nullptr;
    }
    // Blank where the terminal has no screen of its own to go back to; then
    // the terminal's own colours, cursor, screen and settings come back.
    if (exit_ca_mode == nullptr || *exit_ca_mode == '\0') {
        wbkgdset(stdscr, ' ');
        werase(stdscr);
        wnoutrefresh(stdscr);
        showWhole();
    }
    endwin();
}

// One key from curses into the queue, waiting up to `timeoutMs` for it; false
// when none came. A resize is followed here, and is no key.
bool Terminal::takeKey(int timeoutMs) {
    wtimeout(stdscr, timeoutMs);
    wint_t character = 0;
    int got = wget_wch(stdscr, &character);
    // After Esc, curses gives back at once what came within the escape delay.
    // Esc before Esc, before a key curses knows or alone stands alone; Esc
    // held with a character (Alt), or a sequence curses does not know (ESC [
    // or ESC O and the rest, up to the final byte), is one key.
    while (got == OK && character == devices::kEscape) {
        wtimeout(stdscr, 0);
        got = wget_wch(stdscr, &character);
        if (got == ERR || got == KEY_CODE_YES || character == devices::kEscape) {
            keys_.push_back(devices::kEscape);
            continue;
        }
        if (character == '[') {
            while (wget_wch(stdscr, &character) == OK && character >= 0x20 && character < 0x40) {
            }
        } else if (character == 'O') {
            wget_wch(stdscr, &character);
        }
        character = 0;
    }
    cursesHolds_ = got != ERR;  // curses may have read beyond the key
    if (got == KEY_CODE_YES && character == KEY_RESIZE) {
        layOut();
        showWhole();
    } else if (got != ERR) {
        keys_.push_back(keyCode(got, character));
    }
    return got != ERR;
}

// Takes every key that is there, without waiting for one to come, and notes
// a terminating signal that has arrived.
void Terminal::takeKeys() {
    while (!inputClosed_ && keys_.size() < kMostQueuedKeys && !terminated()) {
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        int count = 0;
        if (poll(&input, 1, 0) <= 0) {
            if (!cursesHolds_ || !takeKey(0)) {
                return;
            }
        } else if ((input.revents & (POLLERR | POLLNVAL)) != 0 ||
                   ioctl(STDIN_FILENO, FIONREAD, &count) != 0 || count == 0) {
            inputClosed_ = true;  // end of file, or the terminal hung up
        } else if (!takeKey(get_escdelay())) {
            return;
        }
    }
}

// Waits up to `timeoutMs` (-1: as long as it takes) for input or the
// termination pipe, as poll() answers.
int Terminal::waitForInput(int timeoutMs) {
    const bool full = inputClosed_ || keys_.size() >= kMostQueuedKeys;
    pollfd waits[2] = {{terminationFd_, POLLIN, 0}, {full ? -1 : STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(waits, 2, timeoutMs);
    if (ready < 0 && errno == EINTR) {
        cursesHolds_ = true;  // a resize, or back from Ctrl+Z: curses has it ready
    }
    return ready;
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
    while (!ended_ && active_) {
        takeKeys();
        if (terminated()) {
            break;
        }
        // While the screen cannot be shown, keys wait for the resize.
        if (!keys_.empty() && !tooSmall()) {
            const int key = keys_.front();
            keys_.pop_front();
            return key;
        }
        if (inputClosed_) {
            break;
        }
        showWhole();  // the screen is complete before any wait
        if (waitForInput(-1) < 0 && errno != EINTR) {
            break;
        }
    }
    ended_ = true;
    return devices::kEndOfInput;
}

void Terminal::beep() {
    takeKeys();
    if (terminated_) {
        return;  // the program is ending: no more sound
    }
    if (active_) {
        showWhole();  // the screen the beep belongs to is shown first
        ::beep();
    }
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(devices::kBeepPauseMs);
    while (!terminated()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        // A timeout ends the pause whatever the clock says.
        const int ready = left > 0 ? waitForInput(static_cast<int>(left)) : 0;
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            return;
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
    // What curses takes of the signals' handling goes back with the front end.
    SignalHandling beforeCurses{};
    for (std::size_t at = 0; at < kCursesSignals.size(); ++at) {
        sigaction(kCursesSignals[at], nullptr, &beforeCurses[at]);
    }
    auto screen = openCurses();
    if (!screen) {
        restoreSignals(beforeCurses);
        return screen.failure();
    }
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return std::make_unique<Terminal>(*screen, utf8, context.terminationFd, beforeCurses);
}

}  // namespace daywell::frontends
