#include "core/file_access.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/system.h"
#include "platform/ascii.h"

namespace talven {

namespace {

// The question the user interface installed, for a file that exists.
bool askOverwrite(System& system) {
    const OverwriteQuestion& question = system.files.overwriteQuestion;
    return question ? question(system) : true;
}

// The file a save is written to while the old one stays in place. "$$$" is the DOS custom for
// a file in the making; a target of that very name is written through the second one.
constexpr std::string_view kSaveTemporaryName = "TALVEN.$$$";
constexpr std::string_view kSaveTemporaryOther = "TALVEN.$$1";

constexpr std::size_t kMaxPath = kFileSpecPathBytes - 1;

// Text up to the first zero of a fixed field.
template <typename Char, std::size_t N>
std::string_view fieldText(const std::array<Char, N>& field) {
    const auto end = std::find(field.begin(), field.end(), Char{0});
    return std::string_view(reinterpret_cast<const char*>(field.data()),
                            static_cast<std::size_t>(end - field.begin()));
}

template <std::size_t N>
void setField(std::array<char, N>& field, std::string_view text) {
    field.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

// Where the name begins in a path: after its last "\" or ":".
std::size_t nameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return platform::asciiUpper(x) == platform::asciiUpper(y);
           });
}

// Puts the interrupt 24h handler aside for as long as it lives, so that disk calls made while a
// command unwinds fail quietly instead of prompting (and unwinding) again.
class QuietDisk {
public:
    explicit QuietDisk(platform::Dos& dos)
        : dos_(dos), saved_(dos.exchangeCriticalErrorHandler(nullptr)) {}
    ~QuietDisk() { dos_.exchangeCriticalErrorHandler(std::move(saved_)); }
    QuietDisk(const QuietDisk&) = delete;
    QuietDisk& operator=(const QuietDisk&) = delete;

private:
    platform::Dos& dos_;
    platform::CriticalErrorHandler saved_;
};

}  // namespace

std::string_view fileSpecPath(const System& system) {
    const auto& buffer = system.files.fileSpec;
    const auto end = std::find(buffer.begin(), buffer.begin() + kMaxPath, 0);
    return std::string_view(reinterpret_cast<const char*>(buffer.data()),
                            static_cast<std::size_t>(end - buffer.begin()));
}

bool setFileSpec(System& system, std::string_view path) {
    // The path may be a view of fileSpec itself.
    std::array<char, kFileSpecPathBytes> copy{};
    const std::size_t n = std::min(path.size(), kMaxPath);
    std::copy_n(path.begin(), n, copy.begin());
    auto& buffer = system.files.fileSpec;
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    std::memcpy(buffer.data(), copy.data(), n);
    return n == path.size();
}

bool setFullPath(System& system, std::string_view name) {
    const std::string_view dir = fieldText(system.files.workDir);
    std::array<char, kFileSpecPathBytes> path{};
    std::size_t n = 0;
    const auto append = [&](std::string_view part) {
        if (n + part.size() > kMaxPath) return false;
        std::copy(part.begin(), part.end(), path.begin() + static_cast<std::ptrdiff_t>(n));
        n += part.size();
        return true;
    };
    const char drive[2] = {system.files.workDrive, ':'};
    const bool fits = append(std::string_view(drive, 2)) && append(dir) &&
                      (dir.ends_with('\\') || append("\\")) && append(name);
    if (!fits) return false;
    return setFileSpec(system, std::string_view(path.data(), n));
}

bool openFile(System& system) {
    closeFile(system);
    if (system.files.save.active) abandonSave(system);
    platform::Dos& dos = system.machine.dos();
    auto result = dos.open(fileSpecPath(system), platform::access::kReadWrite);
    // A read-only picture (its attribute, another user's file, a CD) is opened for reading:
    // every caller only reads, and a write to it fails as writeBlock says.
    if (!result.ok() && result.error == platform::DosError::AccessDenied) {
        result = dos.open(fileSpecPath(system), platform::access::kRead);
    }
    if (!result.ok()) return false;
    system.files.currentFile = result.value;
    auto& last = system.files.lastFileName;
    std::fill(last.begin(), last.end(), std::uint8_t{0});
    const std::string_view path = fileSpecPath(system);
    std::memcpy(last.data(), path.data(), std::min(path.size(), last.size() - 1));
    return true;
}

bool overwriteAllowed(System& system) {
    if (!findFirst(system, 0)) return true;
    return askOverwrite(system);
}

bool createFile(System& system) {
    closeFile(system);
    if (system.files.save.active) abandonSave(system);
    if (!overwriteAllowed(system)) return false;
    auto result = system.machine.dos().create(fileSpecPath(system), 0);
    if (!result.ok()) return false;
    system.files.currentFile = result.value;
    return true;
}

bool readBlock(System& system, std::span<std::uint8_t> destination, std::uint16_t& count) {
    count = 0;
    if (system.files.currentFile == 0) return false;
    auto result = system.machine.dos().read(system.files.currentFile, destination);
    if (!result.ok()) return false;
    count = result.value;
    return count == destination.size();
}

bool writeBlock(System& system, std::span<const std::uint8_t> source) {
    if (source.empty() || system.files.currentFile == 0) return false;
    auto result = system.machine.dos().write(system.files.currentFile, source);
    return result.ok() && result.value == source.size();
}

std::optional<std::uint32_t> seek(System& system, std::int32_t offset,
                                  platform::SeekOrigin origin) {
    if (system.files.currentFile == 0) return std::nullopt;
    auto result = system.machine.dos().seek(system.files.currentFile, offset, origin);
    if (!result.ok()) return std::nullopt;
    return result.value;
}

void closeFile(System& system) {
    if (system.files.currentFile == 0) return;
    system.machine.dos().close(system.files.currentFile);
    system.files.currentFile = 0;
}

bool findFirst(System& system, std::uint8_t attributes) {
    return system.machine.dos().findFirst(fileSpecPath(system), attributes,
                                          system.files.searchRecord) == platform::DosError::None;
}

bool findNext(System& system) {
    return system.machine.dos().findNext(system.files.searchRecord) == platform::DosError::None;
}

std::optional<std::uint8_t> readByte(System& system, ByteWindow& window) {
    constexpr std::size_t kWindowEnd = std::size_t{kByteWindowStart} + kByteWindowBytes;
    const std::span<std::uint8_t> io = system.start.ioBuffer;
    if (io.size() < kWindowEnd) return std::nullopt;
    // A place outside the window counts as used up, like position equal to end.
    if (window.position >= kByteWindowStart && window.position < window.end &&
        window.end <= kWindowEnd) {
        return io[window.position++];
    }
    std::uint16_t count = 0;
    readBlock(system, io.subspan(kByteWindowStart, kByteWindowBytes), count);
    if (count == 0) return std::nullopt;
    window.position = kByteWindowStart;
    window.end = static_cast<std::uint16_t>(kByteWindowStart + count);
    window.refilled = true;
    return io[window.position++];
}

bool createFileForSave(System& system) {
    closeFile(system);
    if (system.files.save.active) abandonSave(system);
    const std::string target(fileSpecPath(system));
    if (target.find_first_of("*?") != std::string::npos) return false;
    const bool exists = findFirst(system, 0);
    if (exists && !askOverwrite(system)) return false;
    // createFile could not truncate a read-only file either; the new contents would have
    // nowhere to go.
    if (exists && (system.files.searchRecord.attribute & platform::attr::kReadOnly) != 0) {
        return false;
    }

    std::string temporary = target;
    if (exists) {
        const std::size_t start = nameStart(target);
        const std::string_view name = std::string_view(target).substr(start);
        temporary.replace(
            start, std::string::npos,
            sameName(name, kSaveTemporaryName) ? kSaveTemporaryOther : kSaveTemporaryName);
        if (temporary.size() > kMaxPath) return false;
    }
    auto result = system.machine.dos().create(temporary, 0);
    if (!result.ok()) return false;
    system.files.currentFile = result.value;
    PendingSave& save = system.files.save;
    setField(save.target, target);
    setField(save.temporary, temporary);
    save.active = true;
    return true;
}

bool commitSave(System& system) {
    PendingSave& save = system.files.save;
    if (!save.active) {
        closeFile(system);
        return false;
    }
    platform::Dos& dos = system.machine.dos();
    if (system.files.currentFile != 0) {
        const platform::DosError closed = dos.close(system.files.currentFile);
        system.files.currentFile = 0;
        if (closed != platform::DosError::None) {
            abandonSave(system);
            return false;
        }
    }
    const std::string_view temporary = fieldText(save.temporary);
    const std::string_view target = fieldText(save.target);
    if (temporary != target && dos.rename(temporary, target) != platform::DosError::None) {
        abandonSave(system);
        return false;
    }
    save.active = false;
    return true;
}

void abandonSave(System& system) {
    PendingSave& save = system.files.save;
    if (!save.active) return;
    closeFile(system);
    save.active = false;
    system.machine.dos().remove(fieldText(save.temporary));
}

SaveGuard::~SaveGuard() {
    if (!system_.files.save.active) return;
    try {
        const QuietDisk quiet(system_.machine.dos());
        abandonSave(system_);
    } catch (...) {
        // A Ctrl-Break seen by the removal: the unwind under way goes on and the unfinished
        // file stays behind (the old file, if there was one, is untouched all the same).
    }
    system_.files.save.active = false;
}

}  // namespace talven
