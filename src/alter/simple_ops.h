#pragma once
// The byte-wise alterations: each works in place on the bytes of the range, row by row from
// the top, through the row engine. A 0 bit is a dark pel and a 1 bit a white one.

#include "alter/row_engine.h"

namespace talven {

struct System;

// The operations as the row engine runs them, for tests and benchmarks on a chosen range.
extern const AlterOp kBlankOp;     // byte := 0
extern const AlterOp kWhiteOutOp;  // byte := FFh
extern const AlterOp kNegateOp;    // byte := byte XOR FFh
extern const AlterOp kFadeOp;      // byte := byte AND AAh: pels 1, 3, 5, 7 go dark
extern const AlterOp kShadeOp;     // byte := byte OR 55h: pels 1, 3, 5, 7 go white
extern const AlterOp kLineXorOp;   // byte := byte XOR the byte one row below, unchanged
extern const AlterOp kBfillOp;     // the current fill pattern by the current apply mode

// The entries of the alteration list: the range selection, then the operation.
inline constexpr AlterEntry alterBlank = runAlterationOf<kBlankOp>;
inline constexpr AlterEntry alterWhiteOut = runAlterationOf<kWhiteOutOp>;
inline constexpr AlterEntry alterNegate = runAlterationOf<kNegateOp>;
inline constexpr AlterEntry alterFade = runAlterationOf<kFadeOp>;
inline constexpr AlterEntry alterShade = runAlterationOf<kShadeOp>;
inline constexpr AlterEntry alterLineXor = runAlterationOf<kLineXorOp>;
inline constexpr AlterEntry alterBfill = runAlterationOf<kBfillOp>;

}  // namespace talven
