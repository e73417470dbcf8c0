#pragma once
// MS-DOS services of the virtual PC (interrupt 21h and the critical-error callback of
// interrupt 24h): the memory arena in paragraphs, drives mapped onto host directories, files by
// DOS path with 8.3 names over host names, directory search, free space, the character devices
// the system opens by name ("EMMXXXX0"), console string output and termination.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/break_signal.h"

namespace talven::platform {

// DOS error codes as returned in AX with the carry flag set.
enum class DosError : std::uint16_t {
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    ArenaTrashed = 7,
    InsufficientMemory = 8,
    InvalidBlock = 9,
    InvalidAccess = 12,
    InvalidDrive = 15,
    CurrentDirectory = 16,
    NotSameDevice = 17,
    NoMoreFiles = 18,
    WriteProtect = 19,
    NotReady = 21,
    WriteFault = 29,
    ReadFault = 30,
    GeneralFailure = 31,
    FileExists = 80,
    FailedByCriticalHandler = 83,
};

template <typename T>
struct DosResult {
    T value{};
    DosError error = DosError::None;
    bool ok() const { return error == DosError::None; }
};

// File attribute bits.
namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolume = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
}  // namespace attr

// Open access modes (low bits of AL for function 3Dh).
namespace access {
inline constexpr std::uint8_t kRead = 0;
inline constexpr std::uint8_t kWrite = 1;
inline constexpr std::uint8_t kReadWrite = 2;
}  // namespace access

enum class SeekOrigin : std::uint8_t { Start = 0, Current = 1, End = 2 };

// What interrupt 24h is told: the failing drive and the kind of fault (the low byte of DI).
enum class CriticalKind : std::uint8_t {
    WriteProtect = 0x00,
    UnknownUnit = 0x01,
    DriveNotReady = 0x02,
    ReadFault = 0x0B,
    WriteFault = 0x0A,
    GeneralFailure = 0x0C,
};

struct CriticalError {
    char drive = 'C';
    CriticalKind kind = CriticalKind::GeneralFailure;
    bool writing = false;
};

// The handler's answer (AL on return from interrupt 24h).
enum class CriticalAction : std::uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };

using CriticalErrorHandler = std::function<CriticalAction(const CriticalError&)>;

// A host fault to inject on a drive for the next `count` operations that touch it.
enum class InjectedFault : std::uint8_t { DriveNotReady, WriteProtect, ReadFault, DiskFull };

// The directory-search record (the DTA of functions 4Eh and 4Fh): the found entry, plus the
// state of the search.
struct FindRecord {
    std::uint8_t attribute = 0;
    std::uint16_t time = 0;  // bits 0-4 seconds/2, 5-10 minutes, 11-15 hours
    std::uint16_t date = 0;  // bits 0-4 day, 5-8 month, 9-15 years since 1980
    std::uint32_t size = 0;
    std::array<char, 13> name{};  // 8.3 form, zero-terminated
    // Search state, owned by Dos.
    std::uint32_t searchId = 0;
};

struct FreeSpace {
    std::uint16_t sectorsPerCluster = 0;
    std::uint16_t freeClusters = 0;
    std::uint16_t bytesPerSector = 0;
    std::uint16_t totalClusters = 0;
    std::uint64_t freeBytes() const {
        return std::uint64_t{sectorsPerCluster} * bytesPerSector * freeClusters;
    }
};

struct DriveMapping {
    char letter = 'C';
    std::filesystem::path hostDirectory;
};

struct DosConfig {
    std::vector<DriveMapping> drives;  // default: C = the host's current directory
    char currentDrive = 'C';
    std::uint32_t conventionalKB = 776;  // memory for the program's use, its own image included
    std::uint32_t programImageBytes = 64 * 1024;       // what the loaded image takes of it
    std::string commandTail;                           // up to 126 characters, without the CR
    std::function<void(std::string_view)> consoleOut;  // string output; default host stdout
};

// Thrown by `terminate`: the process ends with this return code.
struct ProcessExit {
    int code = 0;
};

// A resident program's hook on interrupt 21h, as one that chains the DOS vector: it sees the
// calls below before DOS does, and either answers one (a value) or lets DOS go on with it
// (nothing). A hook may answer with handle numbers of its own; DOS never gives those out.
class DosCallHook {
public:
    virtual ~DosCallHook() = default;
    // Function 3Dh: the path as the caller gave it, and AL.
    virtual std::optional<DosResult<std::uint16_t>> open(std::string_view path,
                                                         std::uint8_t accessMode) = 0;
    virtual std::optional<DosError> close(std::uint16_t handle) = 0;  // 3Eh
    virtual std::optional<DosResult<std::uint16_t>> deviceInformation(std::uint16_t handle) = 0;
    virtual std::optional<DosResult<std::uint8_t>> outputStatus(std::uint16_t handle) = 0;
};

class Dos {
public:
    Dos(DosConfig config, BreakSignal& breakSignal);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // ---- Memory arena (functions 48h, 49h, 4Ah), counted in paragraphs of 16 bytes.
    // The program's own block (its prefix and image) owns the whole arena at start, as on DOS.
    std::uint16_t programSegment() const;
    // On failure `value` is the largest block that could have been granted.
    DosResult<std::uint16_t> allocate(std::uint16_t paragraphs);
    DosError release(std::uint16_t segment);
    DosResult<std::uint16_t> resize(std::uint16_t segment, std::uint16_t paragraphs);
    // Host address of arena memory at segment:0; `bytes` must lie inside one allocated block.
    std::uint8_t* memory(std::uint16_t segment, std::uint32_t bytes);

    // The program prefix's command tail (offset 80h): length, then the characters and a CR.
    std::string_view commandTail() const;

    // ---- Drives and directories (functions 19h, 0Eh, 47h).
    char currentDrive() const;
    // The current directory of a drive, without drive and leading backslash ("" for the root).
    DosResult<std::string> currentDirectory(char drive) const;

    // ---- Files (functions 3Ch, 3Dh, 3Eh, 3Fh, 40h, 41h, 42h). Paths are DOS paths:
    // "C:\PICS\A.PCX", "PICS\A.PCX" or "A.PCX" (relative to the drive's current directory).
    DosResult<std::uint16_t> open(std::string_view path, std::uint8_t accessMode);
    DosResult<std::uint16_t> create(std::string_view path, std::uint8_t attributes);
    DosResult<std::uint16_t> read(std::uint16_t handle, std::span<std::uint8_t> destination);
    // A write of one byte is kept in the handle, with those before it, and written to the host
    // in one block: before any other call on the handle (a longer write, a read, a seek, the
    // close) or when 4096 bytes are waiting. Faults of that block are met then, by the call that
    // writes it, and go through the critical-error handler; a close reports them too, though the
    // handle is closed either way.
    DosResult<std::uint16_t> write(std::uint16_t handle, std::span<const std::uint8_t> source);
    DosResult<std::uint32_t> seek(std::uint16_t handle, std::int32_t offset, SeekOrigin origin);
    DosError close(std::uint16_t handle);
    DosError remove(std::string_view path);
    // Function 56h: gives a file a new name, in its directory or another one of the same drive
    // (NotSameDevice otherwise). Unlike DOS, which refuses a new name that exists, an existing
    // file of that name is replaced in one step, as the host's rename does, so that a file can
    // be rewritten safely through a temporary one; a read-only file or a directory of the new
    // name is refused with AccessDenied. Directories themselves are not renamed.
    DosError rename(std::string_view from, std::string_view to);

    // IOCTL functions 4400h (device information word) and 4407h (output status, FFh ready).
    DosResult<std::uint16_t> deviceInformation(std::uint16_t handle);
    DosResult<std::uint8_t> outputStatus(std::uint16_t handle);

    // Character devices that open by name in any directory, with or without an extension.
    void addCharacterDevice(std::string_view name);
    void removeCharacterDevice(std::string_view name);
    // Puts a hook in front of open, close and the two IOCTL queries (nullptr takes it out). The
    // hook is not owned and must stay alive while it is set.
    void setCallHook(DosCallHook* hook);

    // ---- Directory search (functions 4Eh and 4Fh) and free space (function 36h).
    DosError findFirst(std::string_view pattern, std::uint8_t attributes, FindRecord& record);
    DosError findNext(FindRecord& record);
    DosResult<FreeSpace> freeSpace(char drive);

    // ---- Console and process (functions 09h and 4Ch).
    void writeString(std::string_view text);
    [[noreturn]] void terminate(std::uint8_t code);

    // ---- Interrupt 24h. Without a handler every critical error fails the call.
    CriticalErrorHandler exchangeCriticalErrorHandler(CriticalErrorHandler handler);

    // ---- Host side.
    // The host path a DOS path stands for (for tests and diagnostics), if the drive exists.
    std::optional<std::filesystem::path> hostPath(std::string_view dosPath) const;
    // Each fault is met by the calls it can happen to: DriveNotReady by every call that touches
    // the drive, WriteProtect by create, write and remove, ReadFault by read and find first,
    // DiskFull by writes (which then write nothing and return a count of 0; for the block of
    // one-byte writes, whose bytes were taken already, it is a write fault for the handler). A
    // retry is a call of its own. A count of 0 takes back what is pending.
    void injectFault(char drive, InjectedFault fault, int count = 1);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace talven::platform
