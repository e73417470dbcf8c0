#pragma once
// The file layer's records: the one open file, the file name buffer (which is also the edit
// buffer of every prompt), the working and start-up drive and directory.

#include <array>
#include <cstdint>
#include <functional>

#include "platform/dos.h"

namespace talven {

struct System;

// Asks whether an existing file named by fileSpec may be written over; installed by the user
// interface. Without one, an existing file is written over without a question.
using OverwriteQuestion = std::function<bool(System&)>;

// Paths of up to 63 characters and a zero; the buffer is longer because it is also the edit
// buffer of the 72-character macro prompt.
inline constexpr std::size_t kFileSpecPathBytes = 64;
inline constexpr std::size_t kEditBufferBytes = 80;
inline constexpr std::size_t kDirBytes = 64;

// A save written through a file of its own: the target keeps its old contents until the new
// ones are complete. `temporary` is the file being written; it is the target itself when the
// target did not exist before (there is nothing to lose then).
struct PendingSave {
    bool active = false;
    std::array<char, kFileSpecPathBytes> target{};     // zero-terminated full path
    std::array<char, kFileSpecPathBytes> temporary{};  // zero-terminated full path
};

struct FileState {
    std::uint16_t currentFile = 0;  // 0: no file open
    std::array<std::uint8_t, kEditBufferBytes> fileSpec{};
    std::array<std::uint8_t, 63> lastFileName{};
    char workDrive = 'C';
    std::array<char, kDirBytes> workDir{};  // "\" and the directory, zero-terminated
    char startDrive = 'C';
    std::array<char, kDirBytes> startDir{};
    platform::FindRecord searchRecord;  // the directory-search record of findFirst/findNext
    PendingSave save;
    // The format list's remembered positions, each in its command's own list: READ and INFO
    // share the first, MERGE has the second, SAVE the third.
    std::array<std::uint8_t, 3> formatPositions{};
    OverwriteQuestion overwriteQuestion;
};

}  // namespace talven
