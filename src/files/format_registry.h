#pragma once
// Every picture format the file commands know: the 52 registry entries with their handlers
// (format_registry.cpp), and the format list, the 58 choices the user picks from (labels and
// descriptions as the user sees them) with the access class that decides in which commands each
// is offered and how it is dispatched (format_choices.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "codecs/contract/format_entry.h"

namespace talven {

struct System;

// The registry entries by their numbers, which are the system's own: every format choice and
// every file command names its entry by it.
enum class FormatId : std::uint8_t {
    Pig = 0,                // Ricoh scanner image
    Efs = 1,                // EFS image
    Msp = 2,                // Microsoft Paint
    Pga = 3,                // IBM Professional Graphics Adapter, not offered
    HaloCut = 4,            // Dr. Halo CUT
    ScreenDump = 5,         // BLOAD/BSAVE screen dumps, nine screen layouts
    MousePaint = 6,         // Mouse Systems Paint, offered and refused
    Ras = 7,                // RAS
    Wips = 8,               // Datacopy WIPS
    UnlistedPic9 = 9,       // a PIC format no choice names
    Rle = 10,               // CompuServe RLE
    MacPaint = 11,          // MacPaint read with its guesses, written with a MacBinary header
    Sqz = 12,               // the own compressed format
    Pcx = 13,               // ZSoft PC Paintbrush
    Ascii = 14,             // ASCII text, typed into the range
    LotusPic = 15,          // Lotus PIC
    Hpgl = 16,              // HP plotter language, not offered
    Tiff = 17,              // TIFF; writes uncompressed
    BasicBlock = 18,        // BASIC PUT/GET block
    GemImage = 19,          // GEM Paint image
    IbmIsf = 20,            // IBM Image Support Facility
    UnlistedPic21 = 21,     // another PIC format no choice names
    Degas = 22,             // DEGAS, uncompressed
    SqzFont = 23,           // SQZ font into a font slot
    PostScript = 24,        // PostScript image files
    Art = 25,               // PFS First Publisher ART
    Fax = 26,               // EZ FAX / Complete FAX numbered files
    Doodle = 27,            // Commodore 64 Doodle, not offered
    NewsroomPro = 28,       // Newsroom Pro
    SoftFont = 29,          // HP soft font, for typing
    HpPrinter = 30,         // HP LaserJet printer output
    Gif = 31,               // GIF
    Unlisted32 = 32,        // a format no choice names
    SoftFontLetter = 33,    // HP soft font letter
    Pda = 34,               // Palantir scanner PDA
    AmigaIff = 35,          // Amiga IFF ILBM
    MacPaintNoHeader = 36,  // MacPaint without MacBinary header
    AcadSlide = 37,         // AutoCAD slide
    TiffPackBits = 38,      // TIFF, PackBits
    ViewerCom = 39,         // self-displaying program
    ViewerSys = 40,         // self-displaying start-up driver
    Dcx = 41,               // multi-page fax
    PrintShop = 42,         // Print Shop libraries
    NewsMaster = 43,        // NewsMaster libraries
    Wpg = 44,               // WordPerfect graphics, bitmap only
    PrintPower = 45,        // Print Power clip files
    PrinterMagic = 46,      // Printer Magic
    Cgm = 47,               // Computer Graphics Metafile, not offered
    GemDraw = 48,           // GEM DRAW
    AcadDxf = 49,           // AutoCAD DXF
    AcadDxb = 50,           // AutoCAD DXB
    HaloPic = 51,           // Dr. Halo PIC, monochrome
};
inline constexpr std::size_t kFormatEntries = static_cast<std::size_t>(FormatId::HaloPic) + 1;
// The entry whose header the converter recognises by its first byte.
inline constexpr FormatId kPcxEntry = FormatId::Pcx;

const std::array<FormatEntry, kFormatEntries>& formatRegistry();
const FormatEntry& formatEntry(FormatId id);

// The shared handler of formats that are refused: always fails.
bool notSupported(System& system);

enum class FileCommand : std::uint8_t { Read, Merge, Save, Info };

// Which commands offer a format choice and how a chosen one is dispatched. The numbers are the
// system's own.
enum class AccessClass : std::uint8_t {
    ReadWrite = 0,  // READ, MERGE, INFO and SAVE
    ReadOnly = 1,   // READ, MERGE and INFO
    WriteOnly = 2,  // SAVE
    NotOffered = 4,
    // The nine screen layouts of entry 5 (layout = class − 10), offered in all four commands.
    ScreenDumpCga = 10,
    ScreenDumpEga = 11,
    ScreenDumpAtt = 12,
    ScreenDumpHercules = 13,
    ScreenDumpVga = 14,
    ScreenDumpEnhancedEga = 15,
    ScreenDumpWide = 16,
    ScreenDump800x600 = 17,
    ScreenDump512x512 = 18,
    // Offered in all four commands and dispatched as usual: MOUSE's class, whose entry refuses
    // every file.
    OfferedRefused = 20,
    // The SQZ font of entry 23 into font slot (class − 21), offered in READ, MERGE and INFO.
    FontSlot1 = 21,
    FontSlot2 = 22,
    FontSlot3 = 23,
    FontSlot4 = 24,
};

constexpr bool isScreenDump(AccessClass c) {
    return c >= AccessClass::ScreenDumpCga && c <= AccessClass::ScreenDump512x512;
}
constexpr bool isFontSlot(AccessClass c) {
    return c >= AccessClass::FontSlot1 && c <= AccessClass::FontSlot4;
}

struct FormatChoice {
    AccessClass accessClass = AccessClass::NotOffered;
    FormatId formatIndex = FormatId::Pig;
    std::string_view label;        // at most 12 characters, shown blank-padded to 12
    std::string_view description;  // the help line of the format list
};

inline constexpr std::size_t kFormatChoices = 58;
inline constexpr std::size_t kLabelChars = 12;

// The format list in the order the user sees it.
std::span<const FormatChoice, kFormatChoices> formatList();
// Four more records that no command offers (AccessClass::NotOffered).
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
    FormatId formatIndex = FormatId::Pig;
    ChoiceUse use = ChoiceUse::Normal;
};
// Works out the entry a choice stands for and records its screen layout or font slot in the
// codec state.
Dispatch dispatchChoice(System& system, const FormatChoice& choice);

}  // namespace talven
