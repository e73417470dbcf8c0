#pragma once
// The geometric alterations: MIRROR and FLIP reverse the range; SHORTEN, SHRINK and THIN halve
// it; WIDEN, TALLER and DOUBLE double it; the six tilts shear it; TURN transposes a square;
// SIZE scales it to a size chosen with the pointer. All work in place, in visiting orders
// that read every pel before its place is written. The movers (SHORTEN, SHRINK, THIN, the
// tilts and SIZE) clear what they leave behind when CleanMode is CLEAN.

#include "alter/row_engine.h"

namespace talven {

struct System;

// ---- The table-driven operations, for the row engine.
extern const AlterOp kMirrorOp;
extern const AlterOp kFlipOp;
extern const AlterOp kShortenOp;
extern const AlterOp kShrinkOp;
extern const AlterOp kThinOp;
extern const AlterOp kWidenOp;
extern const AlterOp kTallerOp;
extern const AlterOp kDoubleOp;
extern const AlterOp kLTilt1Op;
extern const AlterOp kLTilt2Op;
extern const AlterOp kLTiltHalfOp;
extern const AlterOp kRTilt1Op;
extern const AlterOp kRTilt2Op;
extern const AlterOp kRTiltHalfOp;

// ---- Entries of the alteration list: each asks for its range and runs.
inline constexpr AlterEntry alterMirror = runAlterationOf<kMirrorOp>;
inline constexpr AlterEntry alterFlip = runAlterationOf<kFlipOp>;
inline constexpr AlterEntry alterShorten = runAlterationOf<kShortenOp>;
inline constexpr AlterEntry alterShrink = runAlterationOf<kShrinkOp>;
inline constexpr AlterEntry alterThin = runAlterationOf<kThinOp>;
inline constexpr AlterEntry alterWiden = runAlterationOf<kWidenOp>;
inline constexpr AlterEntry alterTaller = runAlterationOf<kTallerOp>;
inline constexpr AlterEntry alterDouble = runAlterationOf<kDoubleOp>;
inline constexpr AlterEntry alterLTilt1 = runAlterationOf<kLTilt1Op>;
inline constexpr AlterEntry alterLTilt2 = runAlterationOf<kLTilt2Op>;
inline constexpr AlterEntry alterLTiltHalf = runAlterationOf<kLTiltHalfOp>;
inline constexpr AlterEntry alterRTilt1 = runAlterationOf<kRTilt1Op>;
inline constexpr AlterEntry alterRTilt2 = runAlterationOf<kRTilt2Op>;
inline constexpr AlterEntry alterRTiltHalf = runAlterationOf<kRTiltHalfOp>;
AlterEnd alterTurn(System& system);
AlterEnd alterSize(System& system);

// ---- TURN and SIZE after their selection: the range (and, for SIZE, the size point) as left
// in system.pointer.range. Each refreshes the page window when done.
void turnOnRange(System& system);
void sizeOnRange(System& system);

}  // namespace talven
