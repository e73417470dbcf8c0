#include "alter/alteration_list.h"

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

}  // namespace

// One line per entry, in the list's order.
const std::array<AlterHandler, kImageAlterationEntryCount> kAlterationHandlers{
    alterBfill,      // BFILL
    alterBlank,      // BLANK
    alterBlur,       // BLUR
    alterClip,       // CLIP
    alterCopy,       // COPY
    alterContrast,   // CONTRAST
    alterDepos,      // DEPOS
    alterDouble,     // DOUBLE
    alterEdge,       // EDGE
    alterErode,      // ERODE
    alterFade,       // FADE
    alterFatBits,    // FAT BITS
    alterFlip,       // FLIP
    alterInlay,      // INLAY
    alterLineXor,    // LINE XOR
    alterLTilt1,     // LTILT 1
    alterLTilt2,     // LTITL 2
    alterLTiltHalf,  // LTILT 1/2
    alterMirror,     // MIRROR
    alterNegate,     // NEGATE
    alterOverlay,    // OVERLAY
    alterRTilt1,     // RTILT 1
    alterRTilt2,     // RTITL 2
    alterRTiltHalf,  // RTILT 1/2
    alterShade,      // SHADE
    alterShorten,    // SHORTEN
    alterShrink,     // SHRINK
    alterSize,       // SIZE
    alterSmooth,     // SMOOTH
    alterTaller,     // TALLER
    alterThin,       // THIN
    alterTurn,       // TURN
    alterUnstep,     // UNSTEP
    alterWash,       // WASH
    alterWhiteOut,   // WHITE OUT
    alterWiden,      // WIDEN
};

}  // namespace talven
