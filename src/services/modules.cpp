#include "services/modules.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "services/module_directory.hpp"
#include "services/unique_fd.hpp"

namespace daywell::services {

namespace {

// Written with POSIX calls rather than std::filesystem: the program links its
// C++ runtime in, and std::filesystem's paths bring the runtime's whole locale
// machinery with them, a larger program to map and relocate at every start.

// An absolute path with "." and "dir/.." taken out, as the path it names.
std::string normalPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string normal;
    for (const std::string_view part : parts) {
        normal += '/';
        normal += part;
    }
    return normal.empty() ? "/" : normal;
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? path.substr(0, slash == 0 ? 1 : 0)
                                                    : path.substr(0, slash);
}

std::vector<std::string> candidates(const char* fileName) {
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof program)) {
        // Without /proc the program's own place is unknown: the installed folder alone.
        return {std::string(kInstalledModuleDirectory) + "/" + fileName};
    }
    const std::string directory = parentOf(std::string(program, static_cast<std::size_t>(length)));
    return {directory + "/" + fileName,
            normalPath(directory + "/" + kModuleDirectory + "/" + fileName)};
}

bool exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// The ELF class of this program's own objects (ElfW's size).
constexpr unsigned char kNativeClass = sizeof(ElfW(Addr)) == 8 ? ELFCLASS64 : ELFCLASS32;

// True when the `count` entries of `size` bytes at `offset` lie inside a file
// of `fileSize` bytes (no sum overflows).
bool fits(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && (size == 0 || count <= (fileSize - offset) / size);
}

// Reads `size` bytes at `offset` of `fd` whole.
bool readAt(int fd, void* into, std::size_t size, off_t offset) {
    auto* bytes = static_cast<unsigned char*>(into);
    while (size > 0) {
        const ssize_t got = pread(fd, bytes, size, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// Why the file at `path` is not to be given to dlopen, or nothing: it must be
// a regular file (after links; a FIFO would block the load for ever, and a
// device could be anything), and a shared object of this machine's kind whose
// headers and loaded segments lie inside the file (the loader maps them, and
// a page past the file's end kills the program with SIGBUS when touched).
Result<void> checkModuleFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return Failure{std::strerror(errno)};
    }
    if (!S_ISREG(status.st_mode)) {
        return Failure{"it is not a regular file"};
    }
    // O_NONBLOCK: should a FIFO take the file's place meanwhile, the open
    // does not wait for a writer; the fstat below then refuses it.
    const UniqueFd file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (!file) {
        return Failure{std::strerror(errno)};
    }
    const int fd = file.get();
    Result<void> verdict;
    ElfW(Ehdr) header{};
    // The size of the file opened, whose headers are read below.
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    if (!regular) {
        verdict = Failure{"it is not a regular file"};
    } else if (!readAt(fd, &header, sizeof header, 0) ||
               std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        verdict = Failure{"it is not a shared object (no ELF header)"};
    } else if (header.e_ident[EI_CLASS] != kNativeClass || header.e_type != ET_DYN ||
               header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0) {
        verdict = Failure{"it is not a shared object of this machine's kind"};
    } else if (!fits(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), fileSize) ||
               (header.e_shnum != 0 &&
                !fits(header.e_shoff, header.e_shnum, header.e_shentsize, fileSize))) {
        verdict = Failure{"it is cut short (its ELF headers reach past its end)"};
    } else {
        for (std::size_t i = 0; i < header.e_phnum && verdict; ++i) {
            ElfW(Phdr) segment{};
            const auto at = static_cast<off_t>(header.e_phoff + i * sizeof segment);
            if (!readAt(fd, &segment, sizeof segment, at)) {
                verdict = Failure{"it is cut short (its ELF headers reach past its end)"};
            } else if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC) &&
                       !fits(segment.p_offset, 1, segment.p_filesz, fileSize)) {
                verdict = Failure{"it is cut short (a segment reaches past its end)"};
            }
        }
    }
    return verdict;
}

}  // namespace

Result<void*> moduleEntryPoint(const char* fileName, const char* entryPoint) {
    const std::vector<std::string> places = candidates(fileName);
    std::string found;
    for (const std::string& place : places) {
        if (exists(place)) {
            found = place;
            break;
        }
    }
    if (found.empty()) {
        std::string reason = std::string("the module ") + fileName + " cannot be found";
        if (places.size() == 2) {
            reason += " (looked beside the program and in " + parentOf(places[1]) + ")";
        } else if (places.size() == 1) {
            reason += " (looked in " + parentOf(places[0]) + ")";
        }
        return Failure{reason};
    }
    if (const auto checked = checkModuleFile(found); !checked) {
        return Failure{"cannot load " + found + ": " + checked.error()};
    }
    void* const module = dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        return Failure{"cannot load " + found + (why != nullptr ? std::string(": ") + why : "")};
    }
    // A module of another build may export the same entry point with other
    // types: only one that carries this build's mark is called.
    const auto* const mark = static_cast<const char*>(dlsym(module, "daywell_module_mark"));
    if (mark == nullptr) {
        return Failure{
            "cannot load " + found +
            ": it is not a module of this build of Daywell (it carries no version mark)"};
    }
    // No more of it is read than this build's mark and one byte beyond.
    const std::string_view wanted = kModuleMark;
    const std::string_view carried(mark, strnlen(mark, wanted.size() + 1));
    if (carried != wanted) {
        return Failure{"cannot load " + found +
                       ": it was built for another Daywell (its mark is '" + std::string(carried) +
                       "', this program's '" + kModuleMark + "')"};
    }
    void* const entry = dlsym(module, entryPoint);
    if (entry == nullptr) {
        return Failure{found + " is not a Daywell module (it has no " + entryPoint + ")"};
    }
    return entry;
}

}  // namespace daywell::services
