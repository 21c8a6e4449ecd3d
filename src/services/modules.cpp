#include "services/modules.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/texts.hpp"
#include "services/module_directory.hpp"
#include "services/unique_fd.hpp"

// This program's own ELF header, which the linker places at the start of its
// first segment under this name of its own.
extern "C" const ElfW(Ehdr) __ehdr_start  // NOLINT(bugprone-reserved-identifier): the linker's
    __attribute__((visibility("hidden")));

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

// Whether a file or folder of owner `owner` is one the program may trust: its
// user's own, or root's (the system's folders, an install).
bool trustedOwner(uid_t owner) {
    return owner == 0 || owner == geteuid();
}

// Whether no other user can put other code in a module's place through the
// entry `path` (of status `entry`) in the folder `folderPath` (of status
// `folder`), failing with why: the folder must be root's or the user's and
// writable by no one else, but for a sticky folder of root's (/tmp), where
// only an entry's owner can remove or rename it: then the entry must be root's
// or the user's.
Result<void> checkFolderEntry(const std::string& folderPath, const struct stat& folder,
                              const std::string& path, const struct stat& entry) {
    const bool othersWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!trustedOwner(folder.st_uid)) {
        return Failure{"it is reached through " + folderPath + ", a folder of user " +
                       std::to_string(folder.st_uid) + ", who could put another in its place"};
    }
    if (othersWrite && !((folder.st_mode & S_ISVTX) != 0 && folder.st_uid == 0)) {
        return Failure{"it is reached through " + folderPath +
                       ", a folder others can write in, who could put another in its place"};
    }
    if (othersWrite && !trustedOwner(entry.st_uid)) {
        return Failure{"it is reached through " + folderPath +
                       ", a folder others can write in, and " + path + " in it belongs to user " +
                       std::to_string(entry.st_uid)};
    }
    return {};
}

// Whether a module at the real path `real` (no link in it) may be trusted,
// failing with why not: another user could put other code in its place,
// through a folder on its way (checkFolderEntry), or the module itself, which
// must be root's or the user's and written by no one else.
Result<void> checkTrust(const std::string& real) {
    struct stat folder {};
    if (lstat("/", &folder) != 0) {
        return Failure{std::string("/: ") + std::strerror(errno)};
    }
    std::string folderPath = "/";
    for (std::size_t end = real.find('/', 1);; end = real.find('/', end + 1)) {
        const std::string path = real.substr(0, end);
        struct stat entry {};
        if (lstat(path.c_str(), &entry) != 0) {
            return Failure{path + ": " + std::strerror(errno)};
        }
        if (auto checked = checkFolderEntry(folderPath, folder, path, entry); !checked) {
            return checked;
        }
        if (end == std::string::npos) {
            if (!trustedOwner(entry.st_uid)) {
                return Failure{"it belongs to user " + std::to_string(entry.st_uid) +
                               ", and Daywell loads only its user's modules or root's"};
            }
            if ((entry.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
                return Failure{"others than its owner can write to it"};
            }
            return {};
        }
        folder = entry;
        folderPath = path;
    }
}

// This program's own ELF class and byte order, which a module's must be, as
// its machine must be the one in this program's ELF header.
constexpr unsigned char kNativeClass = sizeof(ElfW(Addr)) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kNativeData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// The names of the ELF machines Debian builds for, and a few more.
struct MachineName {
    std::uint16_t machine;
    const char* name;
};
constexpr MachineName kMachineNames[] = {
    {EM_X86_64, "x86-64"}, {EM_386, "x86"},         {EM_AARCH64, "AArch64"}, {EM_ARM, "ARM"},
    {EM_RISCV, "RISC-V"},  {EM_PPC64, "PowerPC64"}, {EM_PPC, "PowerPC"},     {EM_S390, "S/390"},
    {EM_MIPS, "MIPS"},     {EM_SPARCV9, "SPARC64"}, {EM_IA_64, "IA-64"},     {258, "LoongArch"},
};

// The name of an ELF machine and class, as "AArch64 (64-bit)", or
// "x86-64 (of an unknown ELF class, 3)".
std::string machineName(std::uint16_t machine, unsigned char elfClass) {
    std::string name = "machine " + std::to_string(machine);
    for (const MachineName& known : kMachineNames) {
        if (known.machine == machine) {
            name = known.name;
        }
    }
    if (elfClass == ELFCLASS64 || elfClass == ELFCLASS32) {
        return name + (elfClass == ELFCLASS64 ? " (64-bit)" : " (32-bit)");
    }
    return name + " (of an unknown ELF class, " + std::to_string(elfClass) + ")";
}

// True when the `count` entries of `size` bytes at `offset` lie inside a file
// of `fileSize` bytes (no sum overflows).
bool fits(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && (size == 0 || count <= (fileSize - offset) / size);
}

// Reads `size` bytes at `offset` of `fd` whole.
bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<unsigned char*>(into);
    while (size > 0) {
        const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The most of a foreign mark that is read and shown.
constexpr std::size_t kLongestShownMark = 200;

// The text of `size` bytes at `offset` of `fd`, up to its first NUL, at most
// kLongestShownMark bytes of it.
std::string readText(int fd, std::uint64_t offset, std::uint64_t size) {
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(size, kLongestShownMark)),
                     '\0');
    if (!readAt(fd, text.data(), text.size(), offset)) {
        return {};
    }
    text.resize(strnlen(text.data(), text.size()));
    return text;
}

// The owner and type of the note that holds a module's build mark
// (cmake/Modules.cmake).
constexpr std::string_view kMarkOwner{"Daywell", sizeof "Daywell"};  // its NUL included
constexpr ElfW(Word) kMarkType = 1;

// The build mark in the note segment `segment` (which lies inside the file),
// if it holds one.
std::optional<std::string> noteMark(int fd, const ElfW(Phdr) & segment) {
    // Notes are aligned to 4 bytes, or to 8 in a segment that says so.
    const std::uint64_t align = segment.p_align == 8 ? 8 : 4;
    const auto padded = [align](std::uint64_t size) { return (size + align - 1) / align * align; };
    std::uint64_t at = 0;
    while (segment.p_filesz - at >= sizeof(ElfW(Nhdr))) {
        ElfW(Nhdr) note{};
        if (!readAt(fd, &note, sizeof note, segment.p_offset + at)) {
            return std::nullopt;
        }
        at += sizeof note;
        const std::uint64_t left = segment.p_filesz - at;
        if (padded(note.n_namesz) > left || padded(note.n_descsz) > left - padded(note.n_namesz)) {
            return std::nullopt;
        }
        if (note.n_type == kMarkType && note.n_namesz == kMarkOwner.size()) {
            char owner[kMarkOwner.size()];
            if (readAt(fd, owner, sizeof owner, segment.p_offset + at) &&
                std::string_view(owner, sizeof owner) == kMarkOwner) {
                return readText(fd, segment.p_offset + at + padded(note.n_namesz), note.n_descsz);
            }
        }
        at += padded(note.n_namesz) + padded(note.n_descsz);
    }
    return std::nullopt;
}

// The mark that modules of earlier builds exported as the symbol
// daywell_module_mark, read from the file through its section headers (which
// lie inside it), if it has one: so that such a module is named another
// build's, as it is, rather than no module of Daywell's.
std::optional<std::string> earlierMark(int fd, const ElfW(Ehdr) & header) {
    if (header.e_shentsize != sizeof(ElfW(Shdr))) {
        return std::nullopt;
    }
    const auto section = [&](std::size_t index) -> std::optional<ElfW(Shdr)> {
        ElfW(Shdr) read{};
        if (index >= header.e_shnum ||
            !readAt(fd, &read, sizeof read, header.e_shoff + index * sizeof read)) {
            return std::nullopt;
        }
        return read;
    };
    constexpr std::string_view kName{"daywell_module_mark", sizeof "daywell_module_mark"};
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        const auto symbols = section(index);
        if (!symbols || symbols->sh_type != SHT_DYNSYM ||
            symbols->sh_entsize != sizeof(ElfW(Sym))) {
            continue;
        }
        const auto names = section(symbols->sh_link);
        if (!names) {
            return std::nullopt;
        }
        for (std::uint64_t at = 0; at + sizeof(ElfW(Sym)) <= symbols->sh_size;
             at += sizeof(ElfW(Sym))) {
            ElfW(Sym) symbol{};
            char name[kName.size()];
            if (!readAt(fd, &symbol, sizeof symbol, symbols->sh_offset + at)) {
                return std::nullopt;
            }
            if (symbol.st_name >= names->sh_size || names->sh_size - symbol.st_name < sizeof name ||
                !readAt(fd, name, sizeof name, names->sh_offset + symbol.st_name) ||
                std::string_view(name, sizeof name) != kName) {
                continue;
            }
            const auto data = section(symbol.st_shndx);
            if (!data || data->sh_type != SHT_PROGBITS || symbol.st_value < data->sh_addr ||
                symbol.st_value - data->sh_addr > data->sh_size) {
                return std::nullopt;
            }
            const std::uint64_t offset = symbol.st_value - data->sh_addr;
            return readText(fd, data->sh_offset + offset,
                            std::min<std::uint64_t>(symbol.st_size, data->sh_size - offset));
        }
    }
    return std::nullopt;
}

// A module's text, as it is shown: quoted, its control characters escaped.
std::string shownMark(std::string_view mark) {
    return "'" + answer::shownText(mark) + "'";
}

// Why the module at `path` (whose real path is `real`) is not to be given to
// dlopen, or nothing. Nothing of it runs here: dlopen would run its
// constructors at once, so all that is known of it is read from the file. It
// must be a regular file (after links; a FIFO would block the load for ever,
// and a device could be anything) that no one else could have put in its
// place; a shared object for this machine whose headers and loaded segments
// lie inside the file (the loader maps them, and a page past the file's end
// kills the program with SIGBUS when touched); and it must carry this build's
// mark.
Result<void> checkModuleFile(const std::string& path, const std::string& real) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return Failure{std::strerror(errno)};
    }
    if (!S_ISREG(status.st_mode)) {
        return Failure{"it is not a regular file"};
    }
    if (auto trusted = checkTrust(real); !trusted) {
        return trusted;
    }
    // O_NONBLOCK: should a FIFO take the file's place meanwhile, the open
    // does not wait for a writer; the fstat below then refuses it.
    const UniqueFd file{open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
    if (!file) {
        return Failure{std::strerror(errno)};
    }
    const int fd = file.get();
    ElfW(Ehdr) header{};
    // The size of the file opened, whose headers are read below.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return Failure{"it is not a regular file"};
    }
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    if (!readAt(fd, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return Failure{"it is not a shared object (no ELF header)"};
    }
    // The machine is read in the file's own byte order, to name it.
    const std::uint16_t machine = header.e_ident[EI_DATA] == kNativeData
                                      ? header.e_machine
                                      : __builtin_bswap16(header.e_machine);
    const std::uint16_t native = __ehdr_start.e_machine;
    if (machine != native || header.e_ident[EI_CLASS] != kNativeClass ||
        header.e_ident[EI_DATA] != kNativeData) {
        return Failure{"it is built for " + machineName(machine, header.e_ident[EI_CLASS]) +
                       ", and this program for " + machineName(native, kNativeClass)};
    }
    if (header.e_type != ET_DYN || header.e_phentsize != sizeof(ElfW(Phdr)) ||
        header.e_phnum == 0) {
        return Failure{"it is not a shared object of this machine's kind"};
    }
    if (!fits(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), fileSize) ||
        (header.e_shnum != 0 &&
         !fits(header.e_shoff, header.e_shnum, header.e_shentsize, fileSize))) {
        return Failure{"it is cut short (its ELF headers reach past its end)"};
    }
    std::optional<std::string> mark;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!readAt(fd, &segment, sizeof segment, header.e_phoff + i * sizeof segment)) {
            return Failure{"it is cut short (its ELF headers reach past its end)"};
        }
        if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC ||
             segment.p_type == PT_NOTE) &&
            !fits(segment.p_offset, 1, segment.p_filesz, fileSize)) {
            return Failure{"it is cut short (a segment reaches past its end)"};
        }
        if (segment.p_type == PT_NOTE && !mark) {
            mark = noteMark(fd, segment);
        }
    }
    if (!mark) {
        mark = earlierMark(fd, header);
    }
    if (!mark) {
        return Failure{"it is not a module of this build of Daywell (it carries no version mark)"};
    }
    if (*mark != kModuleMark) {
        return Failure{"it was built for another Daywell (its mark is " + shownMark(*mark) +
                       ", this program's " + shownMark(kModuleMark) + ")"};
    }
    return {};
}

// The real path of `path`, every link in it followed.
Result<std::string> realPath(const std::string& path) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) {
        return Failure{std::strerror(errno)};
    }
    return std::string(real);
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
    const auto real = realPath(found);
    if (!real) {
        return Failure{"cannot load " + found + ": " + real.error()};
    }
    if (const auto checked = checkModuleFile(found, *real); !checked) {
        return Failure{"cannot load " + found + ": " + checked.error()};
    }
    // The file checked, by its real path, which no one else can change.
    void* const module = dlopen(real->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        return Failure{"cannot load " + found + (why != nullptr ? std::string(": ") + why : "")};
    }
    void* const entry = dlsym(module, entryPoint);
    if (entry == nullptr) {
        return Failure{found + " is not a Daywell module (it has no " + entryPoint + ")"};
    }
    return entry;
}

}  // namespace daywell::services
