// What the line front end writes at each present: the screen read as plain
// lines from its record of what it drew (devices::ScreenRecord), and only what
// changed since the last present, so that a listener hears each thing once.
// The reading is plain standard C++ (no platform call, no state of its own),
// so that any front end that reads the screen out can use it.
//
// The contract. A caller keeps the ScreenReading of its last present (none
// before the first) and, at each present:
//
//     ScreenReading now = readScreen(image.record, utf8);
//     write(changedLines(had ? &last : nullptr, now));
//     last = std::move(now);
//
// The lines are `utf8` text (UTF-8 when true, plain ASCII otherwise); each
// ends with a line feed, and no control character is ever written.
//
// A row reads as the characters of its cells from the first to the last that is
// not blank, as UTF-8 in a UTF-8 locale and as '?' for every character outside
// ASCII otherwise; a "c" or "r" with a circle mark around it (the credit line)
// reads as the sign it then is, "©" or "®", and as "(c)" or "(r)" in plain
// ASCII. The drawn frame, boxes and circle are not text and are never read. A
// field is open on the row of the record's input point when that is a field's;
// its cell, the field's cursor, reads as nothing, so that the row reads as what
// has been typed into the field so far.
//
// A present writes the rows whose reading changed and is not empty, in
// reading order (row 1 first). A row whose text has gone, with no field open
// there, means the screen was cleared for a new one: that present writes every
// row that has text, the unchanged ones too, so that the new screen reads
// whole. A field open at both presents writes just what was typed since, the
// one character, when the field grew by it; when it shrank (Backspace) it
// writes what is left, and a field that Backspace emptied an empty line (a
// screen reader says a blank line as such; a word would be text no screen
// shows, and a program reading the lines could not tell it from typed text).
//
// Beside the rows, what the program said (the record's finishedField and
// notice, emptied once presented):
//  - the finished field: the whole text of a field whose last character was
//    typed since the last present. Where the field's row still reads as it, it
//    is that row's line; else (the program went on at once, often to a new
//    screen, so no present showed that character) one line of its own;
//  - the notice, why the program refused a date: one line after the field.
// Both come before the rows of a new screen, after those of the same one.
#pragma once

#include <array>
#include <string>

#include "devices/devices.hpp"

namespace daywell::frontends {

struct RowReading {
    std::string text;    // the row's characters, blanks at both ends left out
    bool field = false;  // a field is open on the row
};

// A screen as read at one present.
struct ScreenReading {
    std::array<RowReading, devices::kTextRows> rows;  // row 1 first
    std::string finishedField;                        // the record's, made plain text
    std::string notice;                               // the record's, made plain text
};

// Row `row` (1 to 30) of `record`.
RowReading readRow(const devices::ScreenRecord& record, int row, bool utf8);
// All the rows of `record`, and its finished field and notice.
ScreenReading readScreen(const devices::ScreenRecord& record, bool utf8);

// The lines a present of a screen that reads `now` writes after a present of
// one that read `before` (nullptr for the first present).
std::string changedLines(const ScreenReading* before, const ScreenReading& now);

// Whether a screen that reads `now` was cleared for a new one since it read
// `before`: a row whose text has gone, with no field open there.
bool screenCleared(const ScreenReading& before, const ScreenReading& now);

}  // namespace daywell::frontends
