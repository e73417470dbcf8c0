// Each row is one plain loop over the range's bytes in the mapped band, which the compiler
// turns into vector code: the operations run at the speed of the memory.

#include "alter/simple_ops.h"

#include <cstring>

#include "core/system.h"
#include "draw/fill_patterns.h"

namespace talven {

namespace {

void blankRow(AlterRun&, std::uint8_t* dest, std::uint8_t*, int width, int) {
    std::memset(dest, 0x00, static_cast<std::size_t>(width));
}

void whiteOutRow(AlterRun&, std::uint8_t* dest, std::uint8_t*, int width, int) {
    std::memset(dest, 0xFF, static_cast<std::size_t>(width));
}

void negateRow(AlterRun&, std::uint8_t* dest, std::uint8_t*, int width, int) {
    for (int i = 0; i < width; ++i) dest[i] = static_cast<std::uint8_t>(dest[i] ^ 0xFF);
}

void fadeRow(AlterRun&, std::uint8_t* dest, std::uint8_t*, int width, int) {
    for (int i = 0; i < width; ++i) dest[i] = static_cast<std::uint8_t>(dest[i] & 0xAA);
}

void shadeRow(AlterRun&, std::uint8_t* dest, std::uint8_t*, int width, int) {
    for (int i = 0; i < width; ++i) dest[i] = static_cast<std::uint8_t>(dest[i] | 0x55);
}

// LINE XOR reads the row below the one it changes; going down, that row is still the old one.
// The range's last row is combined with the row just below the range. The page's last row has
// no row below it: when a range reaches it, it stays as it is.
void sourceBelow(AlterRun& run) {
    run.placeSource(run.top + 1, run.left);
}

void lineXorRow(AlterRun& run, std::uint8_t* dest, std::uint8_t* source, int width, int) {
    if (run.absoluteRow + 1 >= run.system.page.pageRows) return;
    for (int i = 0; i < width; ++i) dest[i] = static_cast<std::uint8_t>(dest[i] ^ source[i]);
}

void sourceDown(AlterRun& run) {
    run.sourceDown();
}

// BFILL: pattern row (page row div 2) mod 8, so that each pattern row covers two page rows
// and the tile stays in place on the page whatever row the range starts on; across the row
// the tile's two bytes alternate from the range's left byte. The negative apply modes invert
// the pattern, then replace, exclusive-or or or as their positive partners do.
enum class Apply : std::uint8_t { Punch = 0, Xor = 1, Or = 2 };

template <Apply mode>
void layByte(std::uint8_t& dest, std::uint8_t p) {
    if constexpr (mode == Apply::Punch) {
        dest = p;
    } else if constexpr (mode == Apply::Xor) {
        dest = static_cast<std::uint8_t>(dest ^ p);
    } else {
        dest = static_cast<std::uint8_t>(dest | p);
    }
}

// The bytes go in pairs, so that the loop has no choice in it and vectorises.
template <Apply mode>
void layPattern(std::uint8_t* dest, int width, std::uint8_t first, std::uint8_t second) {
    int i = 0;
    for (; i + 1 < width; i += 2) {
        layByte<mode>(dest[i], first);
        layByte<mode>(dest[i + 1], second);
    }
    if (i < width) layByte<mode>(dest[i], first);
}

void bfillRow(AlterRun& run, std::uint8_t* dest, std::uint8_t*, int width, int) {
    const FillPattern& pattern = currentFillPattern(run.system);
    const int patternRow = (run.absoluteRow / 2) % kFillPatternRows;
    std::uint8_t first = pattern.byteAt(patternRow, 0);
    std::uint8_t second = pattern.byteAt(patternRow, 1);
    int mode = run.system.options.applyMode;
    if (mode >= 3 && mode <= 5) {
        first = static_cast<std::uint8_t>(~first);
        second = static_cast<std::uint8_t>(~second);
        mode -= 3;
    }
    switch (mode) {
        case 1:
            layPattern<Apply::Xor>(dest, width, first, second);
            break;
        case 2:
            layPattern<Apply::Or>(dest, width, first, second);
            break;
        default:  // PUNCH, and any value the apply mode never takes
            layPattern<Apply::Punch>(dest, width, first, second);
            break;
    }
}

}  // namespace

const AlterOp kBlankOp{nullptr, nullptr, blankRow, nullptr, nullptr};
const AlterOp kWhiteOutOp{nullptr, nullptr, whiteOutRow, nullptr, nullptr};
const AlterOp kNegateOp{nullptr, nullptr, negateRow, nullptr, nullptr};
const AlterOp kFadeOp{nullptr, nullptr, fadeRow, nullptr, nullptr};
const AlterOp kShadeOp{nullptr, nullptr, shadeRow, nullptr, nullptr};
const AlterOp kLineXorOp{sourceBelow, nullptr, lineXorRow, sourceDown, nullptr};
const AlterOp kBfillOp{nullptr, nullptr, bfillRow, nullptr, nullptr};

}  // namespace talven
