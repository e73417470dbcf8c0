#pragma once
// READ, MERGE, SAVE and INFO of the FILE menu: pick a format in the format list, a range where
// the command needs one, a file name; open or create the file and run the format's handlers
// through the codec contract. The screens the flows ask the user through (the format list, the
// range selection, the name entry) come in as seams, so that each can be wired to its own
// screen and the flows tested on their own.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "codecs/contract/transfer_window.h"
#include "files/browser_state.h"
#include "files/format_registry.h"

namespace talven {

struct System;

struct FileCommandSeams {
    // The format list of the command: the chosen position in formatList(), or nothing for Esc.
    std::function<std::optional<std::size_t>(System&, FileCommand)> pickFormat;
    // Name entry for the format's tag: true with the file open (read mode) or created for a
    // save (write mode), false for Esc.
    std::function<bool(System&, std::string_view tag, BrowserMode)> pickFileName;
    // The two-corner range of MERGE and SAVE (rows already counted over the colour planes in
    // use), or nothing for Esc.
    std::function<std::optional<RangeCorners>(System&)> selectRange;
};

// The seams wired to the system's own screens: the format list, the directory browser's name
// entry and the pointer's range selection.
FileCommandSeams systemFileCommandSeams();

// Titles of the four commands' format lists (20 characters, centred in the top panel).
inline constexpr char kReadTitle[] = "   READ A FILE      ";
inline constexpr char kMergeTitle[] = "  MERGE A FILE      ";
inline constexpr char kSaveTitle[] = "   SAVE A FILE      ";
inline constexpr char kInfoTitle[] = "GET FILE INFORMATION";
std::string_view commandTitle(FileCommand command);

inline constexpr char kHeaderErrorText[] = "Error reading file header or unsupported file type";
inline constexpr char kInfoPanelText[] =
    "File information:\nHeight = 0000 lines\nWidth = 0000 pixels";
inline constexpr char kInfoKeyText[] = "\nPress any key to continue";

// The information panel's text for the file geometry (four digits each, modulo 10,000), with
// the key line when `askKey`.
std::string infoPanelText(std::uint16_t fileRows, std::uint16_t fileRowBytes, bool askKey);

// READ, MERGE and INFO end in view mode whatever the outcome; SAVE returns to the menu.
[[noreturn]] void readCommand(System& system, const FileCommandSeams& seams);
[[noreturn]] void mergeCommand(System& system, const FileCommandSeams& seams);
[[noreturn]] void infoCommand(System& system, const FileCommandSeams& seams);
void saveCommand(System& system, const FileCommandSeams& seams);

// The commands on the system's own screens, as the FILE menu's leaves and view mode's R, S and
// M keys run them. CHECK browses "*.*" in read mode for the file to look at.
[[noreturn]] void fileReadCommand(System& system);
[[noreturn]] void fileMergeCommand(System& system);
[[noreturn]] void fileInfoCommand(System& system);
void fileSaveCommand(System& system);
[[noreturn]] void fileCheckCommand(System& system);

}  // namespace talven
