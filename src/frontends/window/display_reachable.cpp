#include "frontends/window/display_reachable.hpp"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace daywell::frontends {

namespace {

bool isLinuxConsole() {
    const char* name = ttyname(STDIN_FILENO);
    if (name == nullptr) {
        return false;
    }
    const std::string_view tty = name;
    return tty == "/dev/console" ||
           (tty.starts_with("/dev/tty") && tty.size() > 8 &&
            tty.find_first_not_of("0123456789", 8) == std::string_view::npos);
}

// A file in `directory` whose name starts with `prefix` that this process can
// open with `mode`.
bool accessibleDevice(const char* directory, std::string_view prefix, int mode) {
    // A directory that cannot be read is no device.
    DIR* const entries = opendir(directory);
    if (entries == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(prefix) &&
            access((std::string(directory) + "/" + entry->d_name).c_str(), mode) == 0) {
            found = true;
            break;
        }
    }
    closedir(entries);
    return found;
}

bool displayNamedOrConsole() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    // The Linux console, through the kernel's mode setting: only where the
    // graphics card can be driven and the keyboard read directly, or the
    // window would show with no way to type into it.
    return isLinuxConsole() && accessibleDevice("/dev/dri", "card", R_OK | W_OK) &&
           accessibleDevice("/dev/input", "event", R_OK);
}

}  // namespace

services::Result<void> graphicalDisplayReachable() {
    const char* namedDriver = std::getenv("SDL_VIDEODRIVER");
    if ((namedDriver != nullptr && namedDriver[0] != '\0') || displayNamedOrConsole()) {
        return {};
    }
    return services::Failure{
        "no graphical display is reachable (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
}

}  // namespace daywell::frontends
