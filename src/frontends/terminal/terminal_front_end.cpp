// The terminal front end: the 80 x 30 text cells at the top left of the
// terminal, one terminal cell per text cell, on the alternate screen; keys
// read straight from standard input; the bell for the beep. The terminal's
// description (terminfo) is read once, when the front end opens, and every
// sequence written is made from it.
//
// A present writes only the cells that differ from what the terminal shows
// already; while the next key is already waiting it writes nothing, and the
// latest picture is shown before the program waits for a key that is not there
// yet, before a beep and at the end (as curses defers drawing behind typed-ahead
// keys); all it keeps of such a picture is what it shows it from, the screen's
// record and palette. While the program waits for a key at a place of the
// screen (the record's input point: a field's block, the start of the results
// screen's closing prompt), the terminal's own cursor stands there, so that
// whatever follows the cursor finds the place of input; it is hidden
// otherwise.
//
// Input is read eagerly into the front end's own queue, whenever the program
// presents, reads a key or pauses for a beep: the terminal's input queue never
// fills behind a long paste, so Ctrl+C or Ctrl+\ reach the terminal driver at
// once and the signal ends the program at once.
//
// Waiting never uses the processor: a key read blocks in poll() on standard
// input, the pipe of the termination signals (the program's, handed over in
// the FrontEndContext) and the pipe that SIGWINCH writes to (the front end's
// own, resize_watch.hpp). A present looks at the input and the termination
// pipe in one poll, and a key already read in full is then taken without
// another: one poll for each key typed ahead.
//
// Only while an escape sequence may still be arriving does a key read wait a
// short, bounded moment for the rest (25 ms, or ESCDELAY milliseconds). On a
// pseudo-terminal or the console, whose keys' sequences reach the program
// whole, a lone ESC that is the last byte read, with nothing more waiting, is
// the Esc key at once, unless ESCDELAY asks for the wait; a sequence cut off
// after ESC [ or ESC O, or a character cut off inside, still waits.
#include "frontends/terminal/terminal_front_end.hpp"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "devices/keys.hpp"
#include "frontends/terminal/cell_view.hpp"
#include "frontends/terminal/resize_watch.hpp"
#include "frontends/terminal/terminal_colours.hpp"
#include "frontends/terminal/terminal_reachable.hpp"
#include "frontends/terminal/terminal_type.hpp"
#include "frontends/terminal_keys.hpp"
#include "surface/pc_font.hpp"

namespace daywell::frontends {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the rest of an escape sequence may take to arrive after its first
// byte before the bytes are taken as they stand (a lone ESC as the Esc key),
// unless ESCDELAY says otherwise, as for every curses program.
constexpr int kEscapeDelayMs = 25;
constexpr int kLongestEscapeDelayMs = 10'000;
// Keys typed ahead beyond this stay in the terminal until the program catches up.
constexpr std::size_t kMostQueuedBytes = 1 << 20;
// The most unchanged cells between two changed ones in a row that are written
// again instead of moving the cursor over them.
constexpr int kRewrittenGap = 4;
constexpr int kMostDirectColours = 0x1000000;
constexpr int kStandardColours = 16;
constexpr int kFirstRedefined = 16;

// Whether the terminal on standard input hands over each key's bytes in one
// piece: a pseudo-terminal (what a terminal emulator, tmux or ssh writes a key
// into, its whole sequence in one write) or a virtual console (whose keyboard
// driver queues a key's sequence at once); not a serial line, where the bytes
// of one key come one by one.
bool keysArriveWhole() {
    struct stat input = {};
    if (fstat(STDIN_FILENO, &input) != 0 || !S_ISCHR(input.st_mode)) {
        return false;
    }
    constexpr unsigned kFirstPtyMajor = 136;  // the pseudo-terminals' devices, 136 to 143
    constexpr unsigned kLastPtyMajor = 143;
    constexpr unsigned kConsoleMajor = 4;  // minors 0 to 63: the virtual consoles
    constexpr unsigned kConsoles = 64;
    const unsigned kind = major(input.st_rdev);
    return (kind >= kFirstPtyMajor && kind <= kLastPtyMajor) ||
           (kind == kConsoleMajor && minor(input.st_rdev) < kConsoles);
}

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

// A positive whole number from the environment, or 0.
int environmentNumber(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value < 100'000 ? static_cast<int>(value)
                                                                       : 0;
}

// A cell's character where the locale cannot encode Unicode: a line-drawing
// character as the VT100 names it in the terminal's alternate character set,
// with the plain character to show where the terminal has none; other
// characters as plain ASCII.
struct NarrowCharacter {
    char vt100 = 0;  // 0: no line-drawing character
    char plain = '?';
};

NarrowCharacter narrowCharacter(char32_t character) {
    if (character < 0x80) {
        return {0, static_cast<char>(character)};
    }
    switch (character) {
        case U'\u2500':
        case U'\u2574':
        case U'\u2576':
            return {'q', '-'};
        case U'\u2502':
        case U'\u2575':
        case U'\u2577':
            return {'x', '|'};
        case U'\u250C':
            return {'l', '+'};
        case U'\u2510':
            return {'k', '+'};
        case U'\u2514':
            return {'m', '+'};
        case U'\u2518':
            return {'j', '+'};
        case U'\u252C':
            return {'w', '+'};
        case U'\u2534':
            return {'v', '+'};
        case U'\u251C':
            return {'t', '+'};
        case U'\u2524':
            return {'u', '+'};
        case U'\u253C':
            return {'n', '+'};
        case U'\u2588':
            return {'0', '#'};
        case U'\u00A9':
            return {0, 'c'};
        case U'\u00AE':
            return {0, 'r'};
        default:
            return {0, '?'};
    }
}

// Writes all of `bytes`; false when the terminal is gone.
bool writeAll(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Ctrl+Z: the terminal is given back as it was while the program is stopped,
// and taken again when it goes on (the screen drawn afresh, as after a
// resize). All the handler needs is made ready beforehand.
struct Suspension {
    termios before{};
    termios running{};
    bool settingsKept = false;
    char leave[512] = {};
    std::size_t leaveLength = 0;
    char enter[512] = {};
    std::size_t enterLength = 0;
    struct sigaction former = {};
};
Suspension suspension;

extern "C" void onSuspend(int) {
    const int savedErrno = errno;
    writeAll(suspension.leave, suspension.leaveLength);
    if (suspension.settingsKept) {
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &suspension.before);
    }
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours = {};
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(SIGTSTP);  // stopped here until continued
    sigaction(SIGTSTP, &ours, nullptr);
    if (suspension.settingsKept) {
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &suspension.running);
    }
    writeAll(suspension.enter, suspension.enterLength);
    raise(SIGWINCH);
    errno = savedErrno;
}

void copyInto(char (&buffer)[512], std::size_t& length, const std::string& text) {
    length = text.size() < sizeof buffer ? text.size() : 0;
    std::memcpy(buffer, text.data(), length);
}

struct Place {
    int row = 0;  // counted from 0
    int column = 0;
};

// Where the terminal's cursor belongs: on the screen's input point, where the
// program waits for a key; nowhere when it waits at no place of the screen.
std::optional<Place> inputPlace(const devices::InputPoint& input) {
    if (!input.waiting()) {
        return std::nullopt;
    }
    return Place{input.row - 1, input.column - 1};
}

// What the terminal shows a picture from: the record of what was drawn and the
// palette. A picture kept while keys wait is kept as this, without its pixels.
struct HeldPicture {
    devices::ScreenRecord record;
    devices::Palette palette{};
};

class Terminal final : public SelfContainedFrontEnd {
  public:
    Terminal(bool utf8, int terminationFd)
        : utf8_(utf8),
          escapeDelayMs_(escapeDelayMs()),
          loneEscapeAtOnce_(keysArriveWhole() && std::getenv("ESCDELAY") == nullptr),
          terminationFd_(terminationFd) {}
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
    bool tooSmall() const { return rows_ < devices::kTextRows || columns_ < devices::kTextColumns; }
    void readSize();
    void show(const devices::ScreenRecord& record, const devices::Palette& palette);
    void showDeferred();
    bool keyWaiting() const;
    void prepareColours(const devices::Palette& palette);
    void draw();
    void drawCells();
    void drawSizeMessage();
    void writeCell(int row, int column, const TerminalCell& cell);
    void setLook(int colour);
    void plainLook();
    void placeCursor();
    void flush();
    void followResize();
    void readInput();
    std::size_t queued() const { return pending_.size() - takenBytes_; }
    void take(std::size_t length);
    int endOfInput();
    bool terminated();

    const bool utf8_;
    const int escapeDelayMs_;
    const bool loneEscapeAtOnce_;  // a lone ESC last read is Esc without waiting
    const int terminationFd_;  // readable once a terminating signal has arrived; -1: none watched
    bool terminated_ = false;  // it was seen readable
    bool active_ = false;      // the terminal shows Daywell's screen
    int rows_ = 0;
    int columns_ = 0;
    termios before_{};
    bool settingsKept_ = false;

    // What the terminal can do.
    TerminalColours colours_;
    bool canHideCursor_ = false;
    bool lastCellScrolls_ = false;  // writing the bottom right cell scrolls the screen
    bool clearKeepsBackground_ = false;
    std::string lineDrawing_;  // the terminal's characters for the VT100's line-drawing ones
    // The sequences a picture needs, made once.
    struct Sequences {
        std::string plain;  // sgr0
        std::string bold;
        std::string clear;
        std::string lineSet;  // smacs
        std::string textSet;  // rmacs
        std::string hideCursor;
        std::string showCursor;
        std::array<std::string, kStandardColours> foregrounds;  // the palette's, as planned
        std::string background;                                 // palette colour 0's
    } sequences_;

    // What is to be shown and what is shown.
    HeldPicture deferred_;          // presented while keys were waiting
    bool deferredWaiting_ = false;  // deferred_ is not shown yet
    // The image presented last, and the rows whose cells changed since the
    // picture last shown (ScreenImage::changedRows, gathered over the pictures
    // kept meanwhile; every row until the first is shown): only those rows of
    // wanted_ are made again.
    const devices::ScreenImage* presented_ = nullptr;
    std::uint32_t changedRows_ = devices::ScreenImage::kEveryRow;
    bool haveImage_ = false;
    CellView wanted_{};
    // The rows of wanted_ made again since drawCells last compared them with
    // shown_: the others are the same in both.
    std::uint32_t unshownRows_ = devices::ScreenImage::kEveryRow;
    std::optional<Place> place_;
    CellView shown_{};
    bool shownValid_ = false;  // shown_ is what the terminal shows
    ColourPlan plan_{};
    std::optional<devices::Palette> plannedFor_;
    bool redefined_ = false;  // colours 16 and up were redefined

    // The terminal's state as the sequences written so far left it.
    int look_ = -1;  // palette colour of the attributes set, -1 unknown or plain
    bool lineSet_ = false;
    bool cursorVisible_ = true;
    bool cursorKnown_ = false;
    int cursorRow_ = -1;
    int cursorColumn_ = -1;
    std::string out_;
    bool outputGone_ = false;

    std::string pending_;  // bytes read; those from takenBytes_ on are not keystrokes yet
    std::size_t takenBytes_ = 0;
    SteadyClock::time_point lastRead_{};  // when bytes last came
    bool inputClosed_ = false;
    bool ended_ = false;
    // The input and the termination pipe were looked at by the last present,
    // and no key has been taken since.
    bool freshlyRead_ = false;
};

bool Terminal::takeMode() {
    if (active_) {
        return true;
    }
    // Watched before anything changes, so that a resize is never missed.
    if (!watchResizes()) {
        return false;
    }
    settingsKept_ = tcgetattr(STDOUT_FILENO, &before_) == 0;
    termios running = before_;
    if (settingsKept_) {
        // Keys one at a time without echo; Ctrl+C and Ctrl+\ still signal;
        // Enter arrives as a carriage return; Ctrl+S and Ctrl+Q are keys, not
        // output flow control, so the screen never freezes.
        running.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
        running.c_lflag |= ISIG;
        running.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
        running.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        running.c_cc[VMIN] = 1;
        running.c_cc[VTIME] = 0;
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &running);
    }

    // NO_COLOR, set and not empty, asks for no colour: the screen is drawn in
    // the terminal's own colours, as on a terminal that has none.
    const char* noColour = std::getenv("NO_COLOR");
    const int colours = noColour != nullptr && *noColour != '\0' ? 0 : numberCapability("colors");
    if (colours >= 8 && (!capability("setaf").empty() || !capability("setf").empty())) {
        colours_.colours = colours;
        colours_.canRedefine = flagCapability("ccc") && !rawCapability("initc").empty();
        colours_.direct = colours >= kMostDirectColours;
    }
    canHideCursor_ = !capability("civis").empty() && !capability("cnorm").empty();
    sequences_.plain = capability("sgr0");
    sequences_.bold = capability("bold");
    sequences_.clear = capability("clear");
    sequences_.lineSet = capability("smacs");
    sequences_.textSet = capability("rmacs");
    sequences_.hideCursor = capability("civis");
    sequences_.showCursor = capability("cnorm");
    lastCellScrolls_ = flagCapability("am") && !flagCapability("xenl");
    clearKeepsBackground_ = flagCapability("bce");
    lineDrawing_ = rawCapability("acsc");
    readSize();

    const std::string enter = capability("smcup") + capability("enacs") +
                              (canHideCursor_ ? capability("civis") : std::string());
    // The terminal's own colours are put back only where Daywell set others.
    const std::string originalColours = colours_.colours > 0 ? capability("op") : std::string();
    const std::string leave = capability("sgr0") + originalColours +
                              (canHideCursor_ ? capability("cnorm") : std::string()) +
                              capability("rmcup");
    suspension.before = before_;
    suspension.running = running;
    suspension.settingsKept = settingsKept_;
    copyInto(suspension.enter, suspension.enterLength, enter);
    copyInto(suspension.leave, suspension.leaveLength, leave);
    struct sigaction action = {};
    action.sa_handler = onSuspend;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, nullptr, &suspension.former);
    if (suspension.former.sa_handler == SIG_DFL) {  // not where job control is off
        sigaction(SIGTSTP, &action, nullptr);
    }

    out_ += enter;
    cursorVisible_ = !canHideCursor_;
    cursorKnown_ = true;
    active_ = true;
    shownValid_ = false;
    presented_ = nullptr;  // pictures presented while not active were not looked at
    draw();
    return true;
}

void Terminal::readSize() {
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        size = {};
    }
    // A terminal that reports no size: LINES and COLUMNS, then its description.
    rows_ = size.ws_row;
    columns_ = size.ws_col;
    if (rows_ == 0) {
        rows_ = environmentNumber("LINES");
    }
    if (rows_ == 0) {
        rows_ = std::max(numberCapability("lines"), 0);
    }
    if (columns_ == 0) {
        columns_ = environmentNumber("COLUMNS");
    }
    if (columns_ == 0) {
        columns_ = std::max(numberCapability("cols"), 0);
    }
}

void Terminal::present(const devices::ScreenImage& image) {
    if (!active_) {
        return;
    }
    readInput();
    freshlyRead_ = true;
    changedRows_ |= image.rowsToTake(presented_);
    presented_ = &image;
    if (!tooSmall() && keyWaiting()) {
        // The next key is here already: this picture is kept, and shown only
        // if it is still the latest when the program next waits, beeps or ends.
        deferred_.record = image.record;
        deferred_.palette = image.palette;
        deferredWaiting_ = true;
        return;
    }
    deferredWaiting_ = false;
    show(image.record, image.palette);
}

void Terminal::show(const devices::ScreenRecord& record, const devices::Palette& palette) {
    prepareColours(palette);
    updateCellRows(wanted_, record, changedRows_);
    unshownRows_ |= changedRows_;
    changedRows_ = 0;
    place_ = inputPlace(record.input);
    haveImage_ = true;
    draw();
}

void Terminal::showDeferred() {
    if (deferredWaiting_) {
        deferredWaiting_ = false;
        show(deferred_.record, deferred_.palette);
    }
}

bool Terminal::keyWaiting() const {
    const std::string_view bytes = std::string_view(pending_).substr(takenBytes_);
    return !bytes.empty() && decodeKey(bytes, utf8_, inputClosed_).length > 0;
}

void Terminal::prepareColours(const devices::Palette& palette) {
    if (colours_.colours == 0 || plannedFor_ == palette) {
        return;
    }
    plan_ = planColours(palette, colours_);
    for (const ColourChoice& choice : plan_) {
        if (choice.redefine) {
            out_ +=
                defineColour(choice.number, channelPermille(choice.rgb.red),
                             channelPermille(choice.rgb.green), channelPermille(choice.rgb.blue));
            redefined_ = true;
        }
    }
    for (int index = 0; index < kStandardColours; ++index) {
        sequences_.foregrounds[index] = foreground(plan_[index].number);
    }
    sequences_.background = background(plan_[0].number);
    plannedFor_ = palette;
    shownValid_ = false;  // the colours' numbers may have changed
}

void Terminal::draw() {
    if (tooSmall()) {
        drawSizeMessage();
    } else {
        drawCells();
    }
    placeCursor();
    flush();
}

void Terminal::plainLook() {
    out_ += sequences_.plain;
    look_ = -1;
    lineSet_ = false;
}

// The attributes of palette colour `colour` on the background, palette colour 0.
void Terminal::setLook(int colour) {
    if (colours_.colours == 0 || look_ == colour) {
        return;
    }
    const ColourChoice& choice = plan_[colour];
    if (look_ == -1 || plan_[look_].bold != choice.bold) {
        plainLook();
        if (choice.bold) {
            out_ += sequences_.bold;
        }
        out_ += sequences_.background;
    }
    out_ += sequences_.foregrounds[colour];
    look_ = colour;
}

void Terminal::drawCells() {
    // Where the terminal shows the last picture drawn, only the rows made
    // again since can differ.
    const std::uint32_t rows = shownValid_ ? unshownRows_ : devices::ScreenImage::kEveryRow;
    if (!shownValid_) {
        plainLook();
        setLook(0);
        out_ += sequences_.clear;
        cursorRow_ = cursorColumn_ = 0;
        // After a clear the screen is blank in the background set (or in the
        // terminal's own, which the blank cells then write over).
        const bool blankInBackground = clearKeepsBackground_ || colours_.colours == 0;
        for (int index = 0; index < devices::kTextColumns * devices::kTextRows; ++index) {
            shown_[index] = blankInBackground ? TerminalCell{} : TerminalCell{U'\0', 0};
        }
        shownValid_ = true;
    }
    if (!haveImage_) {
        return;
    }
    unshownRows_ = 0;
    for (int row = 0; row < devices::kTextRows; ++row) {
        if ((rows >> row & 1) == 0) {
            continue;
        }
        for (int column = 0; column < devices::kTextColumns; ++column) {
            const int index = row * devices::kTextColumns + column;
            if (wanted_[index] == shown_[index]) {
                continue;
            }
            // A short run of unchanged cells is written again rather than
            // stepped over: fewer bytes than moving the cursor.
            if (row == cursorRow_ && cursorColumn_ >= 0 && cursorColumn_ < column &&
                column - cursorColumn_ <= kRewrittenGap) {
                for (int between = cursorColumn_; between < column; ++between) {
                    writeCell(row, between, wanted_[row * devices::kTextColumns + between]);
                }
            }
            writeCell(row, column, wanted_[index]);
            shown_[index] = wanted_[index];
        }
    }
}

void Terminal::writeCell(int row, int column, const TerminalCell& cell) {
    if (lastCellScrolls_ && row == rows_ - 1 && column == columns_ - 1) {
        return;  // it would scroll the whole screen up
    }
    if (row != cursorRow_ || column != cursorColumn_) {
        out_ += cursorTo(row, column);
    }
    setLook(cell.character == U' ' ? 0 : static_cast<int>(cell.colour));
    if (utf8_) {
        surface::appendUtf8(out_, cell.character);
    } else {
        const NarrowCharacter narrow = narrowCharacter(cell.character);
        const std::size_t at =
            narrow.vt100 == 0 ? std::string::npos : lineDrawing_.find(narrow.vt100);
        const bool lineCharacter =
            at != std::string::npos && at % 2 == 0 && at + 1 < lineDrawing_.size();
        if (lineCharacter != lineSet_) {
            out_ += (lineCharacter ? sequences_.lineSet : sequences_.textSet);
            lineSet_ = lineCharacter;
        }
        out_ += lineCharacter ? lineDrawing_[at + 1] : narrow.plain;
    }
    cursorRow_ = row;
    // At the right margin the cursor's next place is the terminal's business.
    cursorColumn_ = column + 1 < columns_ ? column + 1 : -1;
}

void Terminal::drawSizeMessage() {
    constexpr int kTextColour = 3;
    plainLook();
    out_ += sequences_.clear;
    setLook(kTextColour);
    // Formatted in place, as the dates are (entry/clock_text.cpp). Under
    // _FORTIFY_SOURCE this is the module's one checked call (__snprintf_chk),
    // which is how lintian tells that the module was built fortified.
    char needs[64];
    char has[64];
    std::snprintf(needs, sizeof needs, "Daywell needs a terminal of %d x %d.",
                  devices::kTextColumns, devices::kTextRows);
    std::snprintf(has, sizeof has, "This one is %d x %d.", columns_, rows_);
    const auto width = static_cast<std::size_t>(std::max(columns_ - 1, 0));
    // And what to do about it: a larger terminal, or the plain lines, which
    // need none.
    const std::string_view remedy = "Make the terminal larger, or use daywell --line.";
    out_ += cursorTo(0, 0) + std::string(needs).substr(0, width);
    if (rows_ > 1) {
        out_ += cursorTo(1, 0) + std::string(has).substr(0, width);
    }
    if (rows_ > 2) {
        out_ += cursorTo(2, 0) + std::string(remedy.substr(0, width));
    }
    plainLook();
    cursorRow_ = cursorColumn_ = -1;
    shownValid_ = false;  // drawn whole once the terminal is large enough
}

void Terminal::placeCursor() {
    const bool show = place_.has_value() && !tooSmall() && haveImage_;
    if (show) {
        if (place_->row != cursorRow_ || place_->column != cursorColumn_) {
            out_ += cursorTo(place_->row, place_->column);
            cursorRow_ = place_->row;
            cursorColumn_ = place_->column;
        }
    }
    if (canHideCursor_ && (!cursorKnown_ || cursorVisible_ != show)) {
        out_ += (show ? sequences_.showCursor : sequences_.hideCursor);
        cursorVisible_ = show;
        cursorKnown_ = true;
    }
}

void Terminal::flush() {
    if (!outputGone_ && !out_.empty() && !writeAll(out_.data(), out_.size())) {
        outputGone_ = true;  // the terminal hung up: nothing more can be shown
    }
    out_.clear();
}

void Terminal::followResize() {
    drainResizes();
    readSize();
    shownValid_ = false;
    look_ = -1;
    lineSet_ = false;
    cursorKnown_ = false;
    cursorRow_ = cursorColumn_ = -1;
    if (deferredWaiting_) {
        showDeferred();
    } else {
        draw();
    }
}

void Terminal::giveBack() {
    if (!active_) {
        return;
    }
    showDeferred();  // the last picture is shown, even if only for a moment
    active_ = false;
    out_ += capability("sgr0") + (colours_.colours > 0 ? capability("op") : std::string());
    if (redefined_) {
        // Only the colours Daywell redefined go back to the terminal's own:
        // the reset of all colours would also undo the user's own.
        const std::string reset = rawCapability("oc");
        const std::size_t end = reset.find("104");
        if (reset.rfind("\x1b]104", 0) == 0 && end + 3 < reset.size()) {
            std::string entries;
            for (int number = kFirstRedefined; number < kFirstRedefined + kStandardColours;
                 ++number) {
                entries += ';' + std::to_string(number);
            }
            out_ += reset.substr(0, end + 3) + entries + reset.substr(end + 3);
        } else {
            out_ += capability("oc");
        }
    }
    if (canHideCursor_) {
        out_ += capability("cnorm");
    }
    const std::string leaveAlternate = capability("rmcup");
    if (leaveAlternate.empty()) {
        out_ += capability("clear");  // no alternate screen: Daywell's screen does not stay
    }
    out_ += leaveAlternate;
    flush();
    if (settingsKept_) {
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &before_);
    }
    if (suspension.former.sa_handler == SIG_DFL) {
        sigaction(SIGTSTP, &suspension.former, nullptr);
    }
    stopWatchingResizes();
}

// Reads whatever input is there, without waiting, and notes a terminating
// signal that has arrived: both are looked at in one poll. A read that did not
// fill its buffer took all the terminal had, so no second poll follows it.
void Terminal::readInput() {
    bool watchTermination = !terminated_ && terminationFd_ >= 0;
    while (!inputClosed_ && queued() < kMostQueuedBytes) {
        pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0},
                           {watchTermination ? terminationFd_ : -1, POLLIN, 0}};
        if (poll(ready, 2, 0) <= 0) {
            return;
        }
        if ((ready[1].revents & POLLIN) != 0) {
            terminated_ = true;
        }
        watchTermination = false;
        if (ready[0].revents == 0) {
            return;
        }
        if (takenBytes_ > 0 && takenBytes_ >= pending_.size() / 2) {
            pending_.erase(0, takenBytes_);
            takenBytes_ = 0;
        }
        char bytes[4096];
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got > 0) {
            pending_.append(bytes, static_cast<std::size_t>(got));
            lastRead_ = SteadyClock::now();
            if (static_cast<std::size_t>(got) < sizeof bytes) {
                return;
            }
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            inputClosed_ = true;  // end of file, or the terminal hung up
        }
    }
    if (watchTermination) {
        terminated();
    }
}

void Terminal::take(std::size_t length) {
    takenBytes_ += length;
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
    // Right after a present, what it read and saw stands: no new look.
    bool fresh = freshlyRead_;
    freshlyRead_ = false;
    for (;;) {
        if (ended_ || terminated_) {
            return endOfInput();
        }
        if (!fresh) {
            readInput();
            if (terminated_) {
                return endOfInput();
            }
        }
        fresh = false;
        // While the screen cannot be shown, keys wait unread for the resize.
        const bool hidden = active_ && tooSmall();
        const std::string_view bytes = std::string_view(pending_).substr(takenBytes_);
        // The rest of a key's bytes come within the moment after the last
        // ones; once it has passed, the bytes are taken as they stand.
        const auto deadline = lastRead_ + std::chrono::milliseconds(escapeDelayMs_);
        if (!hidden && !bytes.empty()) {
            const bool loneEscape = loneEscapeAtOnce_ && bytes == "\x1b";
            const bool waited = loneEscape || SteadyClock::now() >= deadline;
            const DecodedKey key = decodeKey(bytes, utf8_, inputClosed_ || waited);
            if (key.length > 0) {
                take(key.length);
                return key.code;
            }
        }
        if (inputClosed_ && (bytes.empty() || hidden)) {
            return endOfInput();
        }
        int timeout = -1;
        if (!hidden && !bytes.empty()) {  // the rest of a sequence may be on its way
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
            timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        }
        showDeferred();  // the screen is complete before any wait
        pollfd waits[3] = {
            {terminationFd_, POLLIN, 0},
            {resizeFd(), POLLIN, 0},
            {inputClosed_ || queued() >= kMostQueuedBytes ? -1 : STDIN_FILENO, POLLIN, 0},
        };
        const int ready = poll(waits, 3, timeout);
        if (ready < 0 && errno != EINTR) {
            return endOfInput();
        }
        if (ready > 0 && waits[1].revents != 0) {
            followResize();
        }
    }
}

void Terminal::beep() {
    freshlyRead_ = false;
    readInput();
    if (terminated_) {
        return;  // the program is ending: no more sound
    }
    showDeferred();  // the screen the beep belongs to is shown first
    if (active_) {
        const std::string bell = capability("bel");
        out_ += bell.empty() ? std::string("\a") : bell;
        flush();
    }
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
        pollfd waits[3] = {
            {terminationFd_, POLLIN, 0},
            {resizeFd(), POLLIN, 0},
            {inputClosed_ || queued() >= kMostQueuedBytes ? -1 : STDIN_FILENO, POLLIN, 0},
        };
        const int ready = poll(waits, 3, static_cast<int>(left));
        // A timeout ends the pause whatever the clock says.
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            return;
        }
        if (ready > 0 && waits[1].revents != 0) {
            followResize();
        }
        if (ready > 0 && waits[2].revents != 0) {
            readInput();
        }
    }
}

}  // namespace

services::Result<std::unique_ptr<FrontEnd>> openTerminalFrontEnd(const FrontEndContext& context) {
    if (const auto reachable = terminalReachable(); !reachable) {
        return reachable.failure();
    }
    if (const auto loaded = loadTerminalType(); !loaded) {
        return loaded.failure();
    }
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return std::make_unique<Terminal>(utf8, context.terminationFd);
}

}  // namespace daywell::frontends
