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

#include "codecs/contract/format_entry.h"

namespace talven {

struct System;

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
