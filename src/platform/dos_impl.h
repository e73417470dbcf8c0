#pragma once
// Inside the DOS services: the state a Dos keeps and the helpers its units share. Not part of
// the contract; only the dos*.cpp units include it.
//
// Every call that touches a drive runs as an *attempt* inside `Dos::Impl::attempt`: the body
// tries the host operation once and says whether it worked, failed with a DOS error, or met a
// critical error (a drive that is not ready, a write-protected disk, a read or write fault).
// A critical error goes to the handler of interrupt 24h, and on "retry" the body runs again from
// the start. Bodies therefore hold nothing across an attempt: they look their handle up again,
// and every host resource is owned by an RAII object, so a handler that unwinds leaks nothing.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/memory_arena.h"

namespace talven::platform {

// A host file descriptor, closed when dropped.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// What a call does to the disk; it decides which faults the call can meet.
enum class DiskOperation : std::uint8_t {
    Open,       // reads directories
    Read,       // reads file data
    Write,      // writes file data
    Change,     // creates, truncates or deletes a directory entry
    Search,     // reads a directory for find first
    FreeSpace,  // asks for the free space
};

inline bool isWriting(DiskOperation operation) {
    return operation == DiskOperation::Write || operation == DiskOperation::Change;
}

// Why one attempt did not succeed: a DOS error for the caller, or a critical error for the
// handler of interrupt 24h.
struct Failure {
    DosError error = DosError::GeneralFailure;
    std::optional<CriticalKind> critical;
};

template <typename T>
struct Attempt {
    T value{};
    Failure failure{DosError::None, std::nullopt};

    Attempt(T success) : value(std::move(success)) {}
    Attempt(DosError error) : failure{error, std::nullopt} {}
    Attempt(CriticalKind kind) : failure{DosError::GeneralFailure, kind} {}
    Attempt(Failure why) : failure(why) {}
    bool ok() const { return failure.error == DosError::None && !failure.critical; }
};

struct NoValue {};

// A host directory entry as DOS sees it.
struct HostEntry {
    std::string hostName;
    std::string shortName;
    bool directory = false;
};

// The entries of one host directory with their 8.3 names, in the order of the 8.3 names.
Attempt<std::vector<HostEntry>> listHostDirectory(const std::filesystem::path& directory,
                                                  DiskOperation operation);
const HostEntry* findEntry(const std::vector<HostEntry>& entries, std::string_view shortName);

// The read-only attribute of a host file: no write permission bits, or the user may not write
// it (a read-only file system does not count: that is a write-protected disk, not the file).
bool isReadOnlyHostFile(const std::filesystem::path& path);

// A host errno as the outcome of an attempt: the faults that are critical errors on DOS, or the
// DOS error closest to the host's.
Failure hostFailure(int error, DiskOperation operation);

// DOS time and date words (local time, clamped to 1980-01-01 .. 2107-12-31).
std::pair<std::uint16_t, std::uint16_t> dosTimeAndDate(time_t time);

namespace dos_detail {

enum class DeviceKind : std::uint8_t { Console, Null };

struct OpenFile {
    bool device = false;
    DeviceKind deviceKind = DeviceKind::Null;
    std::uint16_t deviceWord = 0;  // the IOCTL device information of a device
    UniqueFd fd;
    char drive = 'C';
    std::uint8_t access = access::kReadWrite;
    std::uint32_t position = 0;
    // The file's length as this handle made it: what a seek from the end takes where the host
    // cannot tell it (emscripten's fstat looks the file up by its path, so it fails once the
    // file is renamed).
    std::uint64_t size = 0;
    bool written = false;
    // One-byte writes not yet on the host: they end at `position`. Written out before any other
    // call on the handle and at its close.
    std::vector<std::uint8_t> pending;
    // Opened for reading only because the host file system is read-only; a write tries to
    // open it for writing again and meets a write-protect error while it still is.
    bool writeProtected = false;
    std::filesystem::path hostPath;
};

struct Drive {
    std::filesystem::path root;
    std::vector<std::string> currentDirectory;  // 8.3 names from the root
    std::array<int, 4> injected{};              // pending faults, by InjectedFault
};

// A DOS path read against the drive table, before anything on the disk is looked at.
struct Target {
    char drive = 'C';
    std::vector<std::string> directories;  // 8.3 names from the root
    std::string name;                      // the last component as given
    bool hasDirectoryPart = false;
};

struct FoundEntry {
    std::uint8_t attribute = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t size = 0;
    std::string name;
};

struct Search {
    std::vector<FoundEntry> entries;
    std::size_t next = 0;
};

}  // namespace dos_detail

struct Dos::Impl {
    static constexpr std::size_t kHandles = 20;  // the process's handle table, 0-4 standard devices
    static constexpr std::uint8_t kAbortExitCode = 0xFF;
    // One-byte writes are kept until this many are waiting.
    static constexpr std::size_t kPendingBytes = 4096;

    using DeviceKind = dos_detail::DeviceKind;
    using OpenFile = dos_detail::OpenFile;
    using Drive = dos_detail::Drive;
    using Target = dos_detail::Target;
    using FoundEntry = dos_detail::FoundEntry;
    using Search = dos_detail::Search;

    // What the critical-error handler made of a failed attempt: run it again, or fail with
    // `error`.
    struct CriticalDecision {
        bool retry = false;
        DosError error = DosError::None;
    };

    Impl(DosConfig config, BreakSignal& signal);

    Drive* findDrive(char letter);
    DosResult<Target> parseTarget(std::string_view path) const;
    // Walks the target's directories on the host: the host directory holding its name.
    Attempt<std::filesystem::path> walk(const Target& target, DiskOperation operation) const;
    // The device a name opens ("NUL", "EMMXXXX0.SYS"), if it names one.
    std::optional<std::size_t> deviceFor(std::string_view name) const;

    // The host directory of a target and the entry its last name (an 8.3 name) found there.
    struct Located {
        std::filesystem::path directory;
        std::optional<HostEntry> entry;
    };
    Attempt<Located> locate(const Target& target, const std::string& shortName,
                            DiskOperation operation) const;

    OpenFile* handle(std::uint16_t number);
    bool hasFreeHandle() const;
    Attempt<std::uint16_t> install(OpenFile file);
    DosResult<std::uint16_t> openDevice(const Target& target, std::size_t device);

    // A fault the drive has before anything is tried: an injected one for this operation, or a
    // host directory that is not there. A transfer names its open file, whose presence in its
    // directory vouches for the directory without walking the drive's path.
    std::optional<CriticalKind> driveFault(char letter, DiskOperation operation,
                                           std::optional<std::uint16_t> openHandle);
    bool takeInjected(char letter, InjectedFault fault);
    CriticalDecision raiseCritical(char drive, CriticalKind kind, bool writing);
    [[noreturn]] void endProcess(std::uint8_t code);

    template <typename T, typename Body>
    DosResult<T> attempt(char letter, DiskOperation operation, Body&& body,
                         std::optional<std::uint16_t> openHandle = std::nullopt) {
        for (;;) {
            std::optional<CriticalKind> critical = driveFault(letter, operation, openHandle);
            if (!critical) {
                Attempt<T> outcome = body();
                if (!outcome.failure.critical)
                    return {std::move(outcome.value), outcome.failure.error};
                critical = outcome.failure.critical;
            }
            const CriticalDecision decision =
                raiseCritical(letter, *critical, isWriting(operation));
            if (!decision.retry) return {T{}, decision.error};
        }
    }

    // Writes a handle's pending one-byte writes. A failure is the disk error it is, through the
    // critical-error handler: a full disk is a write fault, since the bytes were taken already.
    // When the call fails in the end, the pending bytes are dropped with it.
    DosError flushPending(std::uint16_t number);
    // The same for every handle without the handler (the process ends, or the Dos goes); a
    // failure is told on the console as DOS tells a critical error nobody handles.
    void flushAllUnhandled();

    void fillRecord(const FoundEntry& entry, std::uint32_t id, FindRecord& record) const;
    void writeConsole(std::string_view text);

    BreakSignal& breakSignal;
    MemoryArena arena;
    std::map<char, Drive> drives;
    char currentDrive = 'C';
    std::vector<std::string> devices;  // upper case; "NUL" first, always there
    DosCallHook* callHook = nullptr;   // a resident program's, seeing calls first
    std::array<std::optional<OpenFile>, kHandles> handles;
    CriticalErrorHandler criticalHandler;
    bool inCriticalHandler = false;
    std::function<void(std::string_view)> consoleOut;
    std::map<std::uint32_t, Search> searches;
    std::uint32_t nextSearchId = 1;
};

}  // namespace talven::platform
