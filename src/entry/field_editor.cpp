#include "entry/field_editor.hpp"

#include <algorithm>

namespace daywell::entry {

namespace {

void prepare(screen::GraphicsTextScreen& screen) {
    screen.selectGraphicsMode();
    screen.setColors(screen::kCyan, screen::kBlack);
}

// Writes one character into a cell: place, write, end the line.
void writeCell(screen::GraphicsTextScreen& screen, int row, int column, char c) {
    screen::writeLine(screen, row, column, std::string_view(&c, 1));
}

}  // namespace

bool isAcceptedCharacter(int code) {
    return code > 0 && code < 256 &&
           kAcceptedCharacters.find(static_cast<char>(code)) != std::string_view::npos;
}

bool isFieldText(std::string_view text, int length) {
    if (static_cast<int>(text.size()) != length) {
        return false;
    }
    for (const char c : text) {
        if (!isAcceptedCharacter(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

BoxEdges fieldBoxEdges(const InputField& field) {
    const int left = 8 * (field.column - 1) - 4;
    return BoxEdges{left, 8 * (field.column - 1) + 8 * field.length + 2, 16 * (field.row - 1) - 4,
                    16 * field.row};
}

void drawFieldBox(screen::GraphicsTextScreen& screen, const InputField& field) {
    prepare(screen);
    screen.placeCursor(field.row, field.column);
    const BoxEdges box = fieldBoxEdges(field);
    screen.drawLine(box.left, box.top, box.right, box.top, screen::kGreen);
    screen.drawLine(box.right, box.top, box.right, box.bottom, screen::kGreen);
    screen.drawLine(box.right, box.bottom, box.left, box.bottom, screen::kGreen);
    screen.drawLine(box.left, box.bottom, box.left, box.top, screen::kGreen);
}

int readKey(screen::GraphicsTextScreen& screen, platform::Keyboard& keyboard) {
    screen.present();
    return keyboard.readKey();
}

std::optional<std::string> editField(screen::GraphicsTextScreen& screen,
                                     platform::Keyboard& keyboard, const InputField& field) {
    prepare(screen);
    std::string text;
    const int startColumn = field.column;
    int currentColumn = startColumn;
    for (;;) {
        writeCell(screen, field.row, currentColumn, static_cast<char>(kBlockCursor));
        const int key = readKey(screen, keyboard);
        if (key == platform::kEndOfInput) {
            return std::nullopt;
        }
        if (isAcceptedCharacter(key)) {
            writeCell(screen, field.row, currentColumn, static_cast<char>(key));
            text += static_cast<char>(key);
            ++currentColumn;
            if (static_cast<int>(text.size()) == field.length) {
                return text;
            }
        } else if (key == kBackspace) {
            writeCell(screen, field.row, currentColumn, ' ');
            currentColumn = std::max(currentColumn - 1, startColumn);
            text.resize(static_cast<std::size_t>(currentColumn - startColumn));
        }
        // Any other key is ignored: the block is drawn again in the same cell.
    }
}

}  // namespace daywell::entry
