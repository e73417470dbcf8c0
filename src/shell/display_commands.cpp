#include "shell/display_commands.h"

#include <array>

#include "core/system.h"
#include "core/unwinds.h"
#include "display/display_modes.h"
#include "display/scroll_limits.h"
#include "ui/list_picker.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// What a row of the video list sets up.
enum class RowSetUp : std::uint8_t { TableMode, Amdek, Genius, Hercules, Nothing };

struct VideoRow {
    RowSetUp setUp;
    const DisplayMode* mode;  // TableMode only
    Check check;
};

constexpr VideoRow table(const DisplayMode& mode, Check check) {
    return {RowSetUp::TableMode, &mode, check};
}
constexpr VideoRow special(RowSetUp setUp) {
    return {setUp, nullptr, Check::None};
}

// In the order of the list's entries. Each row programs its mode whatever its description
// says: the three GENOA VGA rows, for one, set modes 59h, 73h and 7Ch.
constexpr std::array<VideoRow, kVideoEntryCount> kVideoRows = {{
    special(RowSetUp::Amdek),      // AMDEK
    table(kM5E, Check::Vga),       // ATI Prism
    table(kM54, Check::Vga),       // ATI VGA
    table(kM53, Check::Ega),       // ATI VIP
    table(kM40, Check::Olivetti),  // AT&T 6300
    table(kCga4, Check::None),     // CGA Med
    table(kCga6, Check::None),     // CGA High
    table(kM40, Check::None),      // COMPAQ
    table(kM0F, Check::Ega),       // EGA Mono
    table(kM10, Check::Ega),       // EGA COLOR
    table(kEvx, Check::Vga),       // EV-673
    table(kM29, Check::Vga),       // GEN 5200
    special(RowSetUp::Genius),     // GENIUS
    table(kM59, Check::Ega),       // GENOA VGA
    table(kM73, Check::Ega),       // GENOA VGA
    table(kM7C, Check::Ega),       // GENOA VGA
    special(RowSetUp::Hercules),   // HERC (checks for its display memory itself)
    table(kM5E, Check::Vga),       // LOGIX
    table(kM5B, Check::Vga),       // MAXXON
    table(kM11, Check::Vga),       // MCGA
    table(kM25, Check::Ega),       // NEC
    table(kM29, Check::Vga),       // ORCHID
    table(kM50, Check::Ega),       // PARADISE
    table(kM58, Check::Vga),       // PARADISE
    special(RowSetUp::Nothing),    // STB: listed, but selects no mode
    table(kM40, Check::None),      // TOSH 3100
    table(kM50, Check::Ega),       // TSENG
    table(kM12, Check::Vga),       // VGA
    table(kV60, Check::Vga),       // VIDEO 7
    table(kV61, Check::Vga),       // VIDEO 7
    table(kV62, Check::Vga),       // VIDEO 7
}};

constexpr int kCgaMedRow = 5;
constexpr int kCgaHighRow = 6;

constexpr char kColourPlanesTitle[] = "    EGA/VGA Color Planes";
constexpr char kOnePlaneValue[] = " 1  plane (no color)";
constexpr char kFourPlanesValue[] = " 4  planes ";

}  // namespace

void videoListCommand(System& system) {
    pickFromList(system, videoPickList(),
                 [](System& s, int row) -> AfterPick { runVideoRow(s, row); });
}

void runVideoRow(System& system, int row) {
    if (row >= 0 && row < kVideoEntryCount) {
        const VideoRow& r = kVideoRows[static_cast<std::size_t>(row)];
        switch (r.setUp) {
            case RowSetUp::TableMode:
                setDisplayMode(system, *r.mode, r.check);
                break;
            case RowSetUp::Amdek:
                setUpAmdek(system);
                break;
            case RowSetUp::Genius:
                setUpGenius(system);
                break;
            case RowSetUp::Hercules:
                setUpHercules(system);
                break;
            case RowSetUp::Nothing:
                break;
        }
    }
    abortToView();
}

void cgaHighRow(System& system) {
    runVideoRow(system, kCgaHighRow);
}

void cgaMedRow(System& system) {
    runVideoRow(system, kCgaMedRow);
}

void colourPlanesCommand(System& system, std::uint8_t planes) {
    const bool four = planes == 4;
    system.settings.setColourPlanes(four ? 4 : 1);
    DisplayState& d = system.display;
    d.planesInUse = d.planeLimit == 1 ? 1 : system.settings.colourPlanes();
    computeScrollLimits(system);
    settingChanged(system, kColourPlanesTitle, four ? kFourPlanesValue : kOnePlaneValue);
}

void cycleBorder(System& system) {
    DisplayState& d = system.display;
    d.borderColour = static_cast<std::uint8_t>(d.borderColour + 1);
    videoCall(system, 0x0B00, d.borderColour);  // BH = 0: background and border
}

void cyclePalette(System& system) {
    DisplayState& d = system.display;
    d.cgaPalette = static_cast<std::uint8_t>(d.cgaPalette + 1);
    videoCall(system, 0x0B00, static_cast<std::uint16_t>(0x0100 | d.cgaPalette));  // BH = 1
}

}  // namespace talven
