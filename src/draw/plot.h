#pragma once
// Laying single pels into the page: `plotPel` combines one pel of the current fill pattern
// with the page by the current apply mode, and `BandView` finds the page bytes of a row through
// one of the page store's band cursors, mapping a band only when the row asked for lies in
// another band than the last one.

#include <cstdint>

#include "draw/apply_mode.h"
#include "draw/fill_patterns.h"

namespace talven {

struct System;
class PageStore;

// What a drawing command lays: the fill pattern and the apply mode in force when it starts.
struct Ink {
    const FillPattern* pattern = nullptr;
    std::uint8_t applyMode = 0;
};
Ink currentInk(const System& system);

// One pel into the page byte that holds it: pel column `x` (its bit in the byte is x mod 8,
// counted from the most significant) with the pattern bit of row `r` and column `x`. Only that
// pel changes.
inline void plotPel(std::uint8_t& byte, std::int32_t x, std::int32_t r, const Ink& ink) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    byte = applyPel(byte, mask, ink.pattern->bit(r, x), ink.applyMode);
}

enum class BandCursor : std::uint8_t { Primary, Secondary };

class BandView {
public:
    BandView(PageStore& page, BandCursor cursor);

    // The first byte of band `band`; the address stays valid until another band is asked for.
    std::uint8_t* band(std::int32_t band) {
        if (band != mapped_) remap(band);
        return base_;
    }

private:
    void remap(std::int32_t band);

    PageStore& page_;
    BandCursor cursor_;
    std::int32_t mapped_ = -1;
    std::uint8_t* base_ = nullptr;
};

}  // namespace talven
