/*
 * Holds one constant table that ties each alteration's name and help line to the function that
 * carries it out. The pick list is derived from that table at compile time, so the text shown and
 * the code run come from the same rows. alterationList gives out the list, and alterationHandler
 * turns a row position, counted from 0, back into the function to call. Position is the only link
 * between the two, so moving a row changes the number that selects it. Nothing here changes at run
 * time.
 */
#include "alter/alteration_list.h"

#include <array>
#include <cstddef>

#include "alter/clip.h"
#include "alter/copy_ops.h"
#include "alter/filters.h"
#include "alter/geometric_ops.h"
#include "alter/simple_ops.h"
#include "draw/fat_bits.h"

namespace talven {

namespace {

// The fat-bits editor as an entry of the list: the list is shown again when it ends.
AlterEnd alterFatBits(System& system) {
    editFatBits(system);
    return AlterEnd::Done;
}

// In the order the list shows them; names and help lines exactly as the user sees them.
constexpr std::array<Alteration, 36> kAlterations{{
    {"BFILL", "Fill a box with the current pattern", alterBfill},
    {"BLANK", "Black out a portion of the picture", alterBlank},
    {"BLUR", "Rolling average smoothing (blurs the picture)", alterBlur},
    {"CLIP", "Erase all but one part of a picture", alterClip},
    {"COPY", "Copy from one part of picture to another", alterCopy},
    {"CONTRAST", "Emphasis Contrast, eliminate dots and thin lines", alterContrast},
    {"DEPOS", "Opposite of erode. Builds up edges", alterDepos},
    {"DOUBLE", "Expand image equally in all directions (double its size)", alterDouble},
    {"EDGE", "Eliminate all but boundary or edges of picture", alterEdge},
    {"ERODE", "Clean up Picture by chipping away at edges", alterErode},
    {"FADE", "Turn every other pixel dark", alterFade},
    {"FAT BITS", "Edit Fat Bits", alterFatBits},
    {"FLIP", "Flip the picture upside down", alterFlip},
    {"INLAY", "Inlay a range into another (exclusive or)", alterInlay},
    {"LINE XOR", "Line by line eliminates all but new information", alterLineXor},
    {"LTILT 1", "Skew 1 vertical dot per horizonatal dot to left", alterLTilt1},
    {"LTITL 2", "Skew 2 vertical dots for 1 horizontal dot to left", alterLTilt2},
    {"LTILT 1/2", "Skew 1 vertical dot for 2 horizontal dots to left", alterLTiltHalf},
    {"MIRROR", "Make a mirror image of the picture", alterMirror},
    {"NEGATE", "Make a negative image of the picture", alterNegate},
    {"OVERLAY", "Overlay a range on top of another without erasing old image", alterOverlay},
    {"RTILT 1", "Skew 1 vertical dot per horizonatal dot to right", alterRTilt1},
    {"RTITL 2", "Skew 2 vertical dots for 1 horizontal dot to right", alterRTilt2},
    {"RTILT 1/2", "Skew 1 vertical dot for 2 horizontal dots to right", alterRTiltHalf},
    {"SHADE", "Turn every other pixel white", alterShade},
    {"SHORTEN", "Shrink image on the Vertical Axis (make image short)", alterShorten},
    {"SHRINK", "Shrink image equally in all directions (make it smaller)", alterShrink},
    {"SIZE", "Scale an image larger or smaller", alterSize},
    {"SMOOTH", "2 bit gray scale smoothing", alterSmooth},
    {"TALLER", "Expand image on the Vertical Axis (make image tall)", alterTaller},
    {"THIN", "Shrink image on the Horizontal Axis (make image narrow)", alterThin},
    {"TURN", "Rotate the around a diagonal Axis", alterTurn},
    {"UNSTEP", "Smooths some stepped diagonal edges", alterUnstep},
    {"WASH", "Eliminate single dots (cleans up noise)", alterWash},
    {"WHITE OUT", "Delete portions of picture", alterWhiteOut},
    {"WIDEN", "Expand image on the Horizontal Axis (make image fat)", alterWiden},
}};

// The length is taken from the table, so adding a row needs no second count here, only the 36 in
// the table's own type.
constexpr std::array<ListEntry, kAlterations.size()> kEntries = pickEntriesOf(kAlterations);
constexpr PickList kList{ListKind::ImageAlteration, "  IMAGE ALTERATION  ", kEntries};
// A row left out would leave an empty name at the end of the list.
static_assert(fitsThePicker(kList));

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it and
// must not free it. Being constexpr, the list is ready even while other files' static objects are
// being set up.
const PickList& alterationList() {
    return kList;
}

// Gives null for a position outside the table, so the caller must test the result before calling
// it. With 36 rows, 0 gives alterBfill, 11 gives alterFatBits and 35 gives alterWiden, while -1
// and 36 give null.
AlterHandler alterationHandler(int entry) {
    // The size is cast to int to keep the comparison signed, and negatives are refused before the
    // cast to size_t below, which would turn -1 into a huge index.
    if (entry < 0 || entry >= static_cast<int>(kAlterations.size())) return nullptr;
    return kAlterations[static_cast<std::size_t>(entry)].run;
}

}  // namespace talven
