#include "app/window_module.hpp"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/build_config.hpp"
#include "platform/signals.hpp"
#include "platform/window/display_reachable.hpp"

namespace daywell::app {

namespace {

constexpr const char* kModuleName = "daywell-window.so";

// Where the module may be: beside the program (a build tree), then in the
// install's library directory, found from the program's own place so that an
// install moved elsewhere still finds it.
std::vector<std::filesystem::path> moduleCandidates() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const std::filesystem::path directory = program.parent_path();
    return {directory / kModuleName, (directory / kWindowModuleDirectory / kModuleName).lexically_normal()};
}

}  // namespace

std::unique_ptr<devices::FrontEnd> openWindowFrontEnd(std::string& reason) {
    if (!platform::graphicalDisplayReachable(reason)) {
        return nullptr;
    }
    std::filesystem::path found;
    const std::vector<std::filesystem::path> candidates = moduleCandidates();
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) {
            found = candidate;
            break;
        }
    }
    if (found.empty()) {
        reason = std::string("the window module ") + kModuleName + " is not installed";
        if (candidates.size() == 2) {
            reason += " (looked beside the program and in " + candidates[1].parent_path().string() + ")";
        }
        return nullptr;
    }
    // Kept loaded for the rest of the process: the front end it makes, SDL and
    // whatever SDL registers to run at exit live in it.
    void* const module = dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        reason = "cannot load the window module: " + std::string(why != nullptr ? why : found.string());
        return nullptr;
    }
    const auto open = reinterpret_cast<devices::OpenFrontEndFunction>(
        dlsym(module, devices::kOpenWindowEntryPoint));
    if (open == nullptr) {
        reason = found.string() + " is not a Daywell window module (it has no " +
                 devices::kOpenWindowEntryPoint + ")";
        return nullptr;
    }
    const devices::FrontEndContext context{platform::terminationFd()};
    std::array<char, 512> why{};
    std::unique_ptr<devices::FrontEnd> frontEnd(open(&context, why.data(), why.size()));
    if (!frontEnd) {
        reason = why.data();
    }
    return frontEnd;
}

}  // namespace daywell::app
