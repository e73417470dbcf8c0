// The entries of the video list, names and descriptions exactly as the user sees them. The
// display commands set up each row, taking the entry's index in the table order here.

#include <array>

#include "ui/list_picker.h"

namespace talven {

namespace {

// Names such as GENOA VGA and VIDEO 7 repeat, so an entry is told apart by its index, and
// inserting or moving a row shifts the index of the rows after it. The picker also derives the
// place on screen from it: VGA is index 27, so column 27 / 9 = 3 and row 27 mod 9 = 0. A row
// beyond kVideoEntryCount fails to compile.
constexpr std::array<ListEntry, kVideoEntryCount> kVideoEntries{{
    {"AMDEK", "AMDEK or WYSE 1280 black and white 640x400 mode"},
    {"ATI Prism", "ATI Prism Elite 800*600 mode"},
    {"ATI VGA", "ATI VGA Wonder 800*600 mode"},
    {"ATI VIP", "ATI 800 * 560 16 color mode"},
    {"AT&T 6300", "AT&T 6300 graphics 640*400"},
    {"CGA Med", "Color graphics 320X200, four color"},
    {"CGA High", "Black and White 640X200"},
    {"COMPAQ", "COMPAQ system 3 graphics"},
    {"EGA Mono", "EGA Hi Res Two Color Monochrome mode 0fh"},
    {"EGA COLOR", "EGA Hi Res 16 color mode 10h"},
    {"EV-673", "Everex EV-673 800*600 mode"},
    {"GEN 5200", "Genoa 5200 800*600 mode"},
    {"GENIUS", "Genius model 403 728 by 1008"},
    {"GENOA VGA", "Genoa SP VGA 640 by 480"},
    {"GENOA VGA", "Genoa SP VGA 512 by 512"},
    {"GENOA VGA", "Genoa SP VGA 720 by 512"},
    {"HERC", "Hecules 720*348 monochrome graphics"},
    {"LOGIX", "LOGIX 800*600 mode"},
    {"MAXXON", "Maxxon 800*600 mode"},
    {"MCGA", "MCGA PS/2 monochrome 640*400 mode 11h"},
    {"NEC", "NEC EGA card (same as Tseng labs)"},
    {"ORCHID", "Orchid Designer 800*600 mode"},
    {"PARADISE", "PARADISE 480  640*480 mode"},
    {"PARADISE", "Paradise VGA Pro 800*600 mode"},
    {"STB", "STB enhanced monochrome 720 by 352"},
    {"TOSH 3100", "Toshiba Model 3100"},
    {"TSENG", "Tseng labs Enhanced 640*480 mode"},
    {"VGA", "VGA PS/2 16 color (single plane 640*400)"},
    {"VIDEO 7", "Video 7 VGA Deluxe 752*410 mode"},
    {"VIDEO 7", "Video 7 Fastwrite, VRAM 720*540"},
    {"VIDEO 7", "Video 7 Fastwrite, VRAM 800*600"},
}};

constexpr PickList kVideoList{ListKind::Video, "VIDEO CARD SELECTION", kVideoEntries};
// The list is constexpr, so this check runs at compile time and a table that fails it stops the
// build.
static_assert(fitsThePicker(kVideoList));

}  // namespace

// The reference is to an object with static storage, so it stays valid for the program's whole
// run.
const PickList& videoPickList() {
    return kVideoList;
}

}  // namespace talven
