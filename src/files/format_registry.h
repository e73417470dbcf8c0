#pragma once
// Every picture format the file commands know: the 52 registry entries with their handlers,
// and the format list, the 58 choices the user picks from (labels and descriptions as the user
// sees them) with the access class that decides in which commands each is offered and how it
// is dispatched.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace talven {

struct System;

// Handlers of an entry. Each returns success or failure; readBody returns its byte count.
using ReadHeaderHandler = bool (*)(System&);
using WriteHeaderHandler = bool (*)(System&);
using ReadBodyHandler = std::optional<std::uint16_t> (*)(System&);
using WriteBodyHandler = bool (*)(System&);

// Whether a format can be read: by its codec, not at all (the shared handler that refuses
// every file), or not offered for reading.
enum class ReaderKind : std::uint8_t { None, NotSupported, Codec };
// What a writer fills in before writing: nothing, a header image of a fixed length, or a
// self-displaying viewer program.
enum class TemplateKind : std::uint8_t { None, Bytes, Viewer };

struct FormatEntry {
    std::string_view tag;  // default extension and directory-list pattern
    ReaderKind reader = ReaderKind::None;
    bool writer = false;
    std::uint16_t headerSize = 0;  // bytes read into headerBuffer before readHeader
    TemplateKind templateKind = TemplateKind::None;
    std::uint16_t templateBytes = 0;
    std::string_view format;  // what the format is, for diagnostics
    // Empty slots belong to codecs that are not built yet: a command that meets one ends
    // without harm.
    ReadHeaderHandler readHeader = nullptr;
    WriteHeaderHandler writeHeader = nullptr;
    ReadBodyHandler readBody = nullptr;
    WriteBodyHandler writeBody = nullptr;

    // Entries that read get the shared headerBuffer.
    bool usesHeaderBuffer() const { return reader != ReaderKind::None; }
};

inline constexpr std::size_t kFormatEntries = 52;
inline constexpr std::uint8_t kPcxEntry = 13;
inline constexpr std::uint8_t kScreenDumpEntry = 5;
inline constexpr std::uint8_t kSqzFontEntry = 23;

const std::array<FormatEntry, kFormatEntries>& formatRegistry();
const FormatEntry& formatEntry(std::uint8_t index);

// The shared handler of formats that are refused: always fails.
bool notSupported(System& system);

enum class FileCommand : std::uint8_t { Read, Merge, Save, Info };

struct FormatChoice {
    std::uint8_t accessClass = 0;
    std::uint8_t formatIndex = 0;
    std::string_view label;        // at most 12 characters, shown blank-padded to 12
    std::string_view description;  // the help line of the format list
};

inline constexpr std::size_t kFormatChoices = 58;
inline constexpr std::size_t kLabelChars = 12;

// The format list in the order the user sees it.
std::span<const FormatChoice, kFormatChoices> formatList();
// Four more records that no command offers (access class 4).
std::span<const FormatChoice, 4> unofferedFormatChoices();

bool offeredIn(const FormatChoice& choice, FileCommand command);

// A command's list: positions in formatList() of the choices it offers, in order.
struct OfferedChoices {
    std::array<std::uint8_t, kFormatChoices> positions{};
    std::size_t count = 0;
};
OfferedChoices offeredChoices(FileCommand command);

// How a chosen format is used.
enum class ChoiceUse : std::uint8_t {
    Normal,
    ScreenDump,  // entry 5 with the screen layout (class − 10)
    FontSlot,    // entry 23 into font slot (class − 21): whole page, no range, no erase
};
struct Dispatch {
    std::uint8_t formatIndex = 0;
    ChoiceUse use = ChoiceUse::Normal;
};
// Works out the entry a choice stands for and records its screen layout or font slot in the
// codec state.
Dispatch dispatchChoice(System& system, const FormatChoice& choice);

}  // namespace talven
