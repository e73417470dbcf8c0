// The entries of the three list-picker lists, names and descriptions exactly as the user sees
// them. The lists' owners run the entries: the video list's rows are set up by the display
// commands, the fill patterns and the image alterations by their own commands, each taking the
// entry's index in the table order here.

#include <array>

#include "ui/list_picker.h"

namespace talven {

namespace {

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

constexpr std::array<ListEntry, kFillPatternEntryCount> kFillPatternEntries{{
    {"BLACK", "Solid Black"},
    {"BRICK", "Bricklayers common bond"},
    {"BUGS", "Crawling Bug"},
    {"CHECKERS", "Large Checks"},
    {"CONFETTI", "Confetti, Random dots"},
    {"DIAG", "Diagonal Stipes"},
    {"DOLLAR", "$$$$$$$ Dollar Signs"},
    {"EYES", "Eyeballs (Paranoids only, I mean you)"},
    {"GRAY", "Gray, every other dot"},
    {"HERRING", "Fish Bone pattern"},
    {"HAPPY", "Happy Faces"},
    {"HEX", "Honeycomb"},
    {"HORIZ", "Horizontal lines"},
    {"LIPS", "Rolling stone lovers lips"},
    {"RADIATE", "Radiating lines"},
    {"SM CHECKS", "Small Checkerboard"},
    {"VERT", "Vertical lines"},
    {"WHITE", "Solid white"},
}};

constexpr std::array<ListEntry, kImageAlterationEntryCount> kImageAlterationEntries{{
    {"BFILL", "Fill a box with the current pattern"},
    {"BLANK", "Black out a portion of the picture"},
    {"BLUR", "Rolling average smoothing (blurs the picture)"},
    {"CLIP", "Erase all but one part of a picture"},
    {"COPY", "Copy from one part of picture to another"},
    {"CONTRAST", "Emphasis Contrast, eliminate dots and thin lines"},
    {"DEPOS", "Opposite of erode. Builds up edges"},
    {"DOUBLE", "Expand image equally in all directions (double its size)"},
    {"EDGE", "Eliminate all but boundary or edges of picture"},
    {"ERODE", "Clean up Picture by chipping away at edges"},
    {"FADE", "Turn every other pixel dark"},
    {"FAT BITS", "Edit Fat Bits"},
    {"FLIP", "Flip the picture upside down"},
    {"INLAY", "Inlay a range into another (exclusive or)"},
    {"LINE XOR", "Line by line eliminates all but new information"},
    {"LTILT 1", "Skew 1 vertical dot per horizonatal dot to left"},
    {"LTITL 2", "Skew 2 vertical dots for 1 horizontal dot to left"},
    {"LTILT 1/2", "Skew 1 vertical dot for 2 horizontal dots to left"},
    {"MIRROR", "Make a mirror image of the picture"},
    {"NEGATE", "Make a negative image of the picture"},
    {"OVERLAY", "Overlay a range on top of another without erasing old image"},
    {"RTILT 1", "Skew 1 vertical dot per horizonatal dot to right"},
    {"RTITL 2", "Skew 2 vertical dots for 1 horizontal dot to right"},
    {"RTILT 1/2", "Skew 1 vertical dot for 2 horizontal dots to right"},
    {"SHADE", "Turn every other pixel white"},
    {"SHORTEN", "Shrink image on the Vertical Axis (make image short)"},
    {"SHRINK", "Shrink image equally in all directions (make it smaller)"},
    {"SIZE", "Scale an image larger or smaller"},
    {"SMOOTH", "2 bit gray scale smoothing"},
    {"TALLER", "Expand image on the Vertical Axis (make image tall)"},
    {"THIN", "Shrink image on the Horizontal Axis (make image narrow)"},
    {"TURN", "Rotate the around a diagonal Axis"},
    {"UNSTEP", "Smooths some stepped diagonal edges"},
    {"WASH", "Eliminate single dots (cleans up noise)"},
    {"WHITE OUT", "Delete portions of picture"},
    {"WIDEN", "Expand image on the Horizontal Axis (make image fat)"},
}};

constexpr PickList kVideoList{ListKind::Video, "VIDEO CARD SELECTION", kVideoEntries};
constexpr PickList kFillPatternList{ListKind::FillPattern, " COLOR FILL PATTERN ",
                                    kFillPatternEntries};
constexpr PickList kImageAlterationList{ListKind::ImageAlteration, "  IMAGE ALTERATION  ",
                                        kImageAlterationEntries};
static_assert(fitsThePicker(kVideoList) && fitsThePicker(kFillPatternList) &&
              fitsThePicker(kImageAlterationList));

}  // namespace

const PickList& pickList(ListKind kind) {
    switch (kind) {
        case ListKind::Video:
            return kVideoList;
        case ListKind::FillPattern:
            return kFillPatternList;
        case ListKind::ImageAlteration:
            break;
    }
    return kImageAlterationList;
}

}  // namespace talven
