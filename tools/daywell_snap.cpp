// daywell-snap: runs the real program headless, with scripted keys and a fixed
// today's date, and writes what the screen shows at every keyboard wait.
//
//   daywell-snap --today MM-DD-YYYY --keys KEYS --out DIR
//
// KEYS is typed in order: each character is itself; {space}, {enter}, {esc},
// {bs}, {tab} name those keys, {f1} stands for any key without a character, and
// {{ and }} type braces. At every keyboard wait DIR/NNNN.png (640 x 480, 8-bit
// RGB in the screen's palette) and DIR/NNNN.txt (30 lines of 80 characters, the
// text cells as UTF-8) are written, 0001 first. When the keys run out the last
// screen is written and the run stops; DIR/exit.txt then tells the clock's final
// date, the number of beeps and how the run ended.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "calendar/date_text.hpp"
#include "calendar/dates.hpp"
#include "devices/keys.hpp"
#include "program/driver.hpp"
#include "services/png/png_image.hpp"
#include "testing/memory_devices.hpp"
#include "testing/screen_reader.hpp"

namespace {

namespace devices = daywell::devices;
using daywell::devices::kEndOfInput;
using daywell::devices::ScreenImage;

std::optional<std::vector<int>> parseKeys(const std::string& keys, std::string& error) {
    static const std::vector<std::pair<std::string, int>> kNamed = {
        {"{space}", devices::kSpace},
        {"{enter}", devices::kEnter},
        {"{esc}", devices::kEscape},
        {"{bs}", devices::kBackspace},
        {"{tab}", devices::kTab},
        {"{f1}", devices::kKeyWithoutCharacter},
        {"{{", '{'},
        {"}}", '}'},
    };
    std::vector<int> codes;
    for (std::size_t at = 0; at < keys.size();) {
        bool named = false;
        for (const auto& [name, code] : kNamed) {
            if (keys.compare(at, name.size(), name) == 0) {
                codes.push_back(code);
                at += name.size();
                named = true;
                break;
            }
        }
        if (named) {
            continue;
        }
        if (keys[at] == '{' || keys[at] == '}') {
            error = "unknown key name at '" + keys.substr(at) + "' (use {{ and }} for braces)";
            return std::nullopt;
        }
        codes.push_back(static_cast<unsigned char>(keys[at]));
        ++at;
    }
    return codes;
}

bool writePng(const std::filesystem::path& path, const ScreenImage& image) {
    const auto bytes = daywell::services::encodePng(image, 1);
    if (!bytes) {
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(out.flush());
}

bool writeText(const std::filesystem::path& path, const ScreenImage& image) {
    std::ofstream out(path, std::ios::binary);
    out << daywell::testing::screenText(image);
    return static_cast<bool>(out);
}

// Gives the scripted keys and writes the screen at every wait.
class SnapKeyboard : public devices::Keyboard {
  public:
    SnapKeyboard(std::vector<int> keys, const daywell::testing::MemoryDisplay& display,
                 std::filesystem::path out)
        : keys_(std::move(keys)), display_(display), out_(std::move(out)) {}

    int readKey() override {
        ++waits;
        char name[16];
        std::snprintf(name, sizeof name, "%04d", waits);
        if (!writePng(out_ / (std::string(name) + ".png"), display_.last) ||
            !writeText(out_ / (std::string(name) + ".txt"), display_.last)) {
            failed = true;
            return kEndOfInput;
        }
        if (next_ >= keys_.size()) {
            keysRanOut = true;
            return kEndOfInput;
        }
        return keys_[next_++];
    }

    int waits = 0;
    bool keysRanOut = false;
    bool failed = false;

  private:
    std::vector<int> keys_;
    std::size_t next_ = 0;
    const daywell::testing::MemoryDisplay& display_;
    std::filesystem::path out_;
};

int usage(const std::string& message) {
    std::cerr << "daywell-snap: " << message
              << "\nUsage: daywell-snap --today MM-DD-YYYY --keys KEYS --out DIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> today;
    std::optional<std::string> keys;
    std::optional<std::string> out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return usage("missing value after " + arg);
        }
        if (arg == "--today") {
            today = argv[++i];
        } else if (arg == "--keys") {
            keys = argv[++i];
        } else if (arg == "--out") {
            out = argv[++i];
        } else {
            return usage("unknown option " + arg);
        }
    }
    if (!today || !keys || !out) {
        return usage("--today, --keys and --out are all needed");
    }
    // Any real date from 1900 on: the in-memory clock holds what it is given.
    // The date --today reads, written back the clock's way: MM-DD-YYYY alone.
    const auto parts = daywell::calendar::readDateText(*today);
    if (!parts || daywell::calendar::formatDate(*parts) != *today) {
        return usage("--today must be a real date from 1900 on, as MM-DD-YYYY");
    }
    std::string error;
    auto codes = parseKeys(*keys, error);
    if (!codes) {
        return usage(error);
    }
    std::error_code ec;
    std::filesystem::create_directories(*out, ec);
    if (ec) {
        std::cerr << "daywell-snap: cannot create " << *out << ": " << ec.message() << '\n';
        return 1;
    }

    daywell::testing::MemoryDisplay display;
    SnapKeyboard keyboard(std::move(*codes), display, *out);
    daywell::testing::RecordingSpeaker speaker;
    daywell::testing::SettableClock clock(*parts);
    const devices::Devices devices{display, keyboard, speaker, clock};
    const auto end = daywell::program::runProgram(devices);
    if (keyboard.failed) {
        std::cerr << "daywell-snap: cannot write the screens into " << *out << '\n';
        return 1;
    }

    std::string how = "user-left";
    if (end.reason == daywell::program::EndReason::displayFailed) {
        how = daywell::program::kDisplayFailedReport;
    } else if (keyboard.keysRanOut) {
        how = "keys-ran-out";
    }
    std::ofstream exitFile(std::filesystem::path(*out) / "exit.txt");
    exitFile << "date " << daywell::calendar::formatDate(clock.today) << '\n'
             << "beeps " << speaker.beeps << '\n'
             << "screens " << keyboard.waits << '\n'
             << "ended " << how << '\n';
    return exitFile ? 0 : 1;
}
