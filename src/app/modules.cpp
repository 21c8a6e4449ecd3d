/*
 * Finds a shared module from the running program's own path, loads it and looks up one symbol in
 * it. Each failure gives nullptr and a sentence in reason; on success reason is left as it was.
 */
#include "app/modules.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/build_config.hpp"

namespace daywell::app {

namespace {

std::vector<std::filesystem::path> candidates(const char* fileName) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // With no program path there is nowhere to look, and the caller's message then names no
        // directory.
        return {};
    }
    const std::filesystem::path directory = program.parent_path();
    return {directory / fileName,
            (directory / kModuleDirectory / fileName).lexically_normal()};
}

}  // namespace

void* moduleEntryPoint(const char* fileName, const char* entryPoint, std::string& reason) {
    const std::vector<std::filesystem::path> places = candidates(fileName);
    std::filesystem::path found;
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        if (std::filesystem::exists(place, error)) {
            found = place;
            // The first place that has the file wins; if it fails to load, the second is not
            // tried.
            break;
        }
    }
    if (found.empty()) {
        reason = std::string("the module ") + fileName + " cannot be found";
        if (places.size() == 2) {
            reason += " (looked beside the program and in " + places[1].parent_path().string() + ")";
        }
        return nullptr;
    }
    // RTLD_NOW resolves the module's functions at once, so a missing one is reported here, not at
    // its first call.
    void* const module = dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        reason = "cannot load " + found.string() + (why != nullptr ? std::string(": ") + why : "");
        return nullptr;
    }
    void* const entry = dlsym(module, entryPoint);
    if (entry == nullptr) {
        reason = found.string() + " is not a Daywell module (it has no " + entryPoint + ")";
    }
    return entry;
}

}  // namespace daywell::app
