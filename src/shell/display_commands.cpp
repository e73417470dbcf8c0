#include "shell/display_commands.h"

#include <array>
#include <string_view>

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

// A row of the video list: its name and help line as the list shows them, and what it sets up.
struct VideoRow {
    std::string_view name;
    std::string_view description;
    RowSetUp setUp = RowSetUp::Nothing;
    const DisplayMode* mode = nullptr;  // TableMode only
    Check check = Check::None;
};

constexpr VideoRow table(std::string_view name, std::string_view description,
                         const DisplayMode& mode, Check check) {
    return {name, description, RowSetUp::TableMode, &mode, check};
}
constexpr VideoRow special(std::string_view name, std::string_view description, RowSetUp setUp) {
    return {name, description, setUp, nullptr, Check::None};
}

// In the order the list shows them; names and help lines exactly as the user sees them. Each
// row programs its mode whatever its description says: the three GENOA VGA rows, for one, set
// modes 59h, 73h and 7Ch.
constexpr std::array<VideoRow, 31> kVideoRows = {{
    special("AMDEK", "AMDEK or WYSE 1280 black and white 640x400 mode", RowSetUp::Amdek),
    table("ATI Prism", "ATI Prism Elite 800*600 mode", kM5E, Check::Vga),
    table("ATI VGA", "ATI VGA Wonder 800*600 mode", kM54, Check::Vga),
    table("ATI VIP", "ATI 800 * 560 16 color mode", kM53, Check::Ega),
    table("AT&T 6300", "AT&T 6300 graphics 640*400", kM40, Check::Olivetti),
    table("CGA Med", "Color graphics 320X200, four color", kCga4, Check::None),
    table("CGA High", "Black and White 640X200", kCga6, Check::None),
    table("COMPAQ", "COMPAQ system 3 graphics", kM40, Check::None),
    table("EGA Mono", "EGA Hi Res Two Color Monochrome mode 0fh", kM0F, Check::Ega),
    table("EGA COLOR", "EGA Hi Res 16 color mode 10h", kM10, Check::Ega),
    table("EV-673", "Everex EV-673 800*600 mode", kEvx, Check::Vga),
    table("GEN 5200", "Genoa 5200 800*600 mode", kM29, Check::Vga),
    special("GENIUS", "Genius model 403 728 by 1008", RowSetUp::Genius),
    table("GENOA VGA", "Genoa SP VGA 640 by 480", kM59, Check::Ega),
    table("GENOA VGA", "Genoa SP VGA 512 by 512", kM73, Check::Ega),
    table("GENOA VGA", "Genoa SP VGA 720 by 512", kM7C, Check::Ega),
    // HERC checks for its display memory itself.
    special("HERC", "Hecules 720*348 monochrome graphics", RowSetUp::Hercules),
    table("LOGIX", "LOGIX 800*600 mode", kM5E, Check::Vga),
    table("MAXXON", "Maxxon 800*600 mode", kM5B, Check::Vga),
    table("MCGA", "MCGA PS/2 monochrome 640*400 mode 11h", kM11, Check::Vga),
    table("NEC", "NEC EGA card (same as Tseng labs)", kM25, Check::Ega),
    table("ORCHID", "Orchid Designer 800*600 mode", kM29, Check::Vga),
    table("PARADISE", "PARADISE 480  640*480 mode", kM50, Check::Ega),
    table("PARADISE", "Paradise VGA Pro 800*600 mode", kM58, Check::Vga),
    // STB is listed, but selects no mode.
    special("STB", "STB enhanced monochrome 720 by 352", RowSetUp::Nothing),
    table("TOSH 3100", "Toshiba Model 3100", kM40, Check::None),
    table("TSENG", "Tseng labs Enhanced 640*480 mode", kM50, Check::Ega),
    table("VGA", "VGA PS/2 16 color (single plane 640*400)", kM12, Check::Vga),
    table("VIDEO 7", "Video 7 VGA Deluxe 752*410 mode", kV60, Check::Vga),
    table("VIDEO 7", "Video 7 Fastwrite, VRAM 720*540", kV61, Check::Vga),
    table("VIDEO 7", "Video 7 Fastwrite, VRAM 800*600", kV62, Check::Vga),
}};

constexpr std::array<ListEntry, kVideoRows.size()> kEntries = pickEntriesOf(kVideoRows);
constexpr PickList kList{ListKind::Video, "VIDEO CARD SELECTION", kEntries};
// A row left out would leave an empty name at the end of the list.
static_assert(fitsThePicker(kList));

// The rows F5 and F6 of view mode run.
constexpr int kCgaMedRow = 5;
constexpr int kCgaHighRow = 6;
static_assert(kVideoRows[kCgaMedRow].name == "CGA Med" &&
              kVideoRows[kCgaHighRow].name == "CGA High");

constexpr char kColourPlanesTitle[] = "    EGA/VGA Color Planes";
constexpr char kOnePlaneValue[] = " 1  plane (no color)";
constexpr char kFourPlanesValue[] = " 4  planes ";

}  // namespace

const PickList& videoList() {
    return kList;
}

void videoListCommand(System& system) {
    pickFromList(system, videoList(), [](System& s, int row) -> AfterPick { runVideoRow(s, row); });
}

void runVideoRow(System& system, int row) {
    if (row >= 0 && row < static_cast<int>(kVideoRows.size())) {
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
