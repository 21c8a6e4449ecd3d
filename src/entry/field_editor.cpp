#include "entry/field_editor.hpp"

#include <algorithm>
#include <cassert>

#include "devices/colours.hpp"
#include "devices/keys.hpp"

namespace daywell::entry {

namespace {

void prepare(surface::GraphicsTextScreen& screen) {
    screen.selectGraphicsMode();
    screen.setColors(devices::kCyan, devices::kBlack);
}

// Writes one character into a cell: place, write, end the line.
void writeCell(surface::GraphicsTextScreen& screen, int row, int column, char c) {
    surface::writeLine(screen, row, column, std::string_view(&c, 1));
}

}  // namespace

bool isAcceptedCharacter(int code) {
    return code > 0 && code < 256 &&
           kAcceptedCharacters.find(static_cast<char>(code)) != std::string_view::npos;
}

int readKey(surface::GraphicsTextScreen& screen, devices::Keyboard& keyboard) {
    screen.present();
    return keyboard.readKey();
}

std::optional<std::string> editField(surface::GraphicsTextScreen& screen,
                                     devices::Keyboard& keyboard,
                                     const screens::InputField& field) {
    assert(field.length >= 1 && field.column + field.length - 1 <= devices::kTextColumns);
    prepare(screen);
    std::string text;
    const int startColumn = field.column;
    int currentColumn = startColumn;
    for (;;) {
        // The program waits in the block's cell: the point is set first, so
        // that it moves with the block should writing it scroll the screen.
        screen.setInputPoint(field.row, currentColumn, true);
        writeCell(screen, field.row, currentColumn, static_cast<char>(devices::kBlockCursor));
        const int key = readKey(screen, keyboard);
        if (key == devices::kEndOfInput) {
            screen.clearInputPoint();
            return std::nullopt;
        }
        if (isAcceptedCharacter(key)) {
            writeCell(screen, field.row, currentColumn, static_cast<char>(key));
            text += static_cast<char>(key);
            ++currentColumn;
            if (static_cast<int>(text.size()) == field.length) {
                screen.clearInputPoint();
                screen.setFinishedField(text);
                return text;
            }
        } else if (key == devices::kBackspace) {
            writeCell(screen, field.row, currentColumn, ' ');
            currentColumn = std::max(currentColumn - 1, startColumn);
            text.resize(static_cast<std::size_t>(currentColumn - startColumn));
        }
        // Any other key is ignored: the block is drawn again in the same cell.
    }
}

}  // namespace daywell::entry
