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
// A caller that knows the key typed since (the line front end) calls
// carryQuestion(had ? &last : nullptr, now) first, and writes linesAfterKey
// with that key in the place of changedLines.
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
//    typed since the last present, one line (the program goes on at once,
//    often to a new screen, so no present may show that character);
//  - the notice, why the program refused a date: one line after the field.
// Both come first, before the rows of a new screen or of the same one: what
// was typed is written before what it brought, and a row that still reads as
// the finished field where the field was is not written again.
//
// A key is answered even where the screen does not change (linesAfterKey):
// one that a field ignores is written as typed (keyText); at the answer to a
// question (a field one cell wide, as its box shows) the question follows
// again: after a key the field ignores, and after an answer the program
// refused without a word and asks for again.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "devices/devices.hpp"

namespace daywell::frontends {

struct RowReading {
    std::string text;     // the row's characters, blanks at both ends left out
    bool field = false;   // a field is open on the row
    bool answer = false;  // that field is one cell wide: the answer to a question
};

// A screen as read at one present.
struct ScreenReading {
    std::array<RowReading, devices::kTextRows> rows;  // row 1 first
    std::string finishedField;                        // the record's, made plain text
    std::string notice;                               // the record's, made plain text
    // The question the open field answers, where it is one cell wide: the
    // nearest row above it with text when it opened ("Is this correct
    // [y/n]?"); nothing for another field (carryQuestion).
    std::string question;
};

// Row `row` (1 to 30) of `record`.
RowReading readRow(const devices::ScreenRecord& record, int row, bool utf8);
// All the rows of `record`, and its finished field and notice.
ScreenReading readScreen(const devices::ScreenRecord& record, bool utf8);

// The lines a present of a screen that reads `now` writes after a present of
// one that read `before` (nullptr for the first present).
std::string changedLines(const ScreenReading* before, const ScreenReading& now);

// Fills now.question: where the open field is an answer that has just opened
// (no field open on its row `before`), the nearest row above it with text;
// where it was open before, before's; else nothing.
void carryQuestion(const ScreenReading* before, ScreenReading& now);

// A keystroke as a line writes it back: a printable character as itself
// (outside ASCII in `utf8` text only, else "?"), and a key without one by its
// name in brackets: "[Space]", "[Backspace]", "[Tab]", "[Enter]", "[Esc]",
// "[Ctrl+D]", "[Up]", "[F1]", "[Special key]" for the other function and
// cursor keys.
// `bytes` are those the key came as, `code` the key code they read as.
std::string keyText(std::string_view bytes, int code, bool utf8);

// What a present writes after `key` (keyText's; empty for none) was typed:
// changedLines, and where the field open at both presents, on the same row
// with the same text, shows that the key changed nothing (no notice said), the
// key's line unless it finished the field, and then the question again.
std::string linesAfterKey(const ScreenReading* before, const ScreenReading& now,
                          std::string_view key);

// Whether a screen that reads `now` was cleared for a new one since it read
// `before`: a row whose text has gone, with no field open there.
bool screenCleared(const ScreenReading& before, const ScreenReading& now);

}  // namespace daywell::frontends
