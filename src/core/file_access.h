#pragma once
// The program's door to the disk: one current file, opened, created, read, written and closed
// by the name in `fileSpec`; the directory search over the system's search record; the byte
// reader of the GIF and printer-file readers; saves that replace a file only once its new
// contents are complete. The questions it asks the user (the overwrite question, the disk
// error prompt) come from the user interface through FileState and the critical-error callback.
//
// Every operation reports success as a flag. Hardware-level faults never come back as a
// failure: the Dos calls the disk error prompt in the middle of the operation, and the user
// retries, cancels the command (an unwind) or leaves the program.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/dos.h"

namespace talven {

struct System;

// ---- Names.

// The path in fileSpec, up to its zero (at most 63 characters).
std::string_view fileSpecPath(const System& system);
// Puts a path into fileSpec (cut to 63 characters; false when it had to be cut).
bool setFileSpec(System& system, std::string_view path);
// The full path of `name` in the working directory: workDrive, ":", workDir, a "\" unless
// workDir ends with one, then the name. False, with fileSpec unchanged, when it does not fit.
bool setFullPath(System& system, std::string_view name);

// ---- The current file.

// Closes any open file and opens fileSpec for reading and writing, or for reading only when the
// file may not be written (a read-only attribute, no write permission on the host).
bool openFile(System& system);
// The overwrite question: true when no file of fileSpec's name exists, or when the installed
// question allows it (the user answers "Y"); false for "N".
bool overwriteAllowed(System& system);
// Closes any open file, asks the overwrite question and creates (or truncates) fileSpec.
bool createFile(System& system);
// Reads exactly `destination.size()` bytes; `count` receives the number actually read, so a
// short read at the end of the file fails with the bytes that were there in place.
bool readBlock(System& system, std::span<std::uint8_t> destination, std::uint16_t& count);
// Writes all of `source`; a count of 0 is a failure.
bool writeBlock(System& system, std::span<const std::uint8_t> source);
// Moves the current file's position; the new position from the start of the file.
std::optional<std::uint32_t> seek(System& system, std::int32_t offset,
                                  platform::SeekOrigin origin = platform::SeekOrigin::Start);
void closeFile(System& system);

// ---- Directory search. The pattern is fileSpec; the entry found is system.files.searchRecord.
bool findFirst(System& system, std::uint8_t attributes);
bool findNext(System& system);

// ---- The byte reader: a window of 16,383 bytes at offset 16,384 of ioBuffer.
inline constexpr std::uint16_t kByteWindowStart = 16384;
inline constexpr std::uint16_t kByteWindowBytes = 16383;

// The reader's place in the window, owned by the caller. Position equal to end makes the next
// readByte refill the window; `refilled` is set by each refill for the caller to test and clear.
struct ByteWindow {
    std::uint16_t position = kByteWindowStart;
    std::uint16_t end = kByteWindowStart;
    bool refilled = false;
};

// The next byte of the current file, or nothing at its end (every time it is asked again).
std::optional<std::uint8_t> readByte(System& system, ByteWindow& window);

// ---- Saves that cannot lose the old file.
//
// createFileForSave stands for createFile in the writers: it asks the same overwrite question,
// but when the file exists it creates a temporary file beside it ("TALVEN.$$$" in the same
// directory) as the current file, and the old file stays as it is. commitSave closes the
// current file and puts it in place of the old one in one step; abandonSave closes and removes
// it. A save that fails, is aborted or is cancelled at the disk error prompt therefore leaves
// the disk as it was before it started: the old file, or no file at all.

bool createFileForSave(System& system);
// False (and the save abandoned) when the new file could not be put in place.
bool commitSave(System& system);
void abandonSave(System& system);

// Abandons a save that was neither committed nor abandoned when its command unwinds. The
// removal runs without the disk error prompt (a fault leaves the temporary file behind, never
// a second unwind).
class SaveGuard {
public:
    explicit SaveGuard(System& system) : system_(system) {}
    ~SaveGuard();
    SaveGuard(const SaveGuard&) = delete;
    SaveGuard& operator=(const SaveGuard&) = delete;

private:
    System& system_;
};

}  // namespace talven
