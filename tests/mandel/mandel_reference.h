#pragma once
// The generator written plainly from its definition, in Fixed48 operations, for the tests to
// hold the fast code against: the escape count pass by pass, the run rule pel by pel with P
// advanced by dP for every pel, and the colour mappings bit by bit.

#include <cstdint>
#include <vector>

#include "mandel/fixed48.h"

namespace talven::test {

inline std::int16_t signedWord(std::uint16_t w) {
    return static_cast<std::int16_t>(w);
}

inline std::uint16_t referenceCount(const Fixed48& p, const Fixed48& q, std::uint16_t iter,
                                    std::int16_t modulus) {
    Fixed48 x, y;
    Fixed48 x2 = fixedMultiply(x, x);
    Fixed48 y2 = fixedMultiply(y, y);
    std::uint16_t remaining = iter;
    for (;;) {
        const Fixed48 t = fixedSubtract(x2, y2);
        const Fixed48 nextX = fixedAdd(p, t);
        const Fixed48 nextY = fixedAdd(fixedDouble(fixedMultiply(x, y)), q);
        x = nextX;
        y = nextY;
        x2 = fixedMultiply(x, x);
        y2 = fixedMultiply(y, y);
        if (signedWord(x2.integer) > modulus || signedWord(y2.integer) > modulus ||
            signedWord(fixedAdd(x2, y2).integer) > modulus)
            return remaining;
        --remaining;
        if (remaining == 0) return 0;
    }
}

struct ReferencePicture {
    Fixed48 pmin, pmax, qmax, qmin;
    std::uint16_t iter = 0;
    std::int16_t modulus = 0;
    int width = 0;   // pels
    int height = 0;  // picture rows
    // The history, carried in and out: h2, h1.
    std::uint32_t h2 = 0;
    std::uint32_t h1 = 0;

    // The count bytes of every pel, row after row.
    std::vector<std::uint8_t> counts() {
        const Fixed48 dP =
            fixedDivide(fixedSubtract(pmax, pmin), static_cast<std::uint16_t>(width));
        const Fixed48 dQ =
            fixedDivide(fixedSubtract(qmin, qmax), static_cast<std::uint16_t>(height));
        const std::uint32_t passes = iter == 0 ? 65536u : iter;
        std::vector<std::uint8_t> out;
        Fixed48 q = qmax;
        for (int row = 0; row < height; ++row) {
            Fixed48 p = pmin;
            for (int i = 0; i < width;) {
                const std::uint16_t c = referenceCount(p, q, iter, modulus);
                out.push_back(static_cast<std::uint8_t>(c));
                p = fixedAdd(p, dP);
                ++i;
                if (h2 + 60 <= passes && h1 == h2 && c == h2) {
                    int fill = h2 < 50 ? 2 : 1;
                    for (; fill > 0 && i < width; --fill, ++i) {
                        out.push_back(static_cast<std::uint8_t>(h2));
                        p = fixedAdd(p, dP);
                    }
                } else {
                    h2 = h1;
                    h1 = c;
                }
            }
            q = fixedAdd(q, dQ);
        }
        return out;
    }
};

// Whether pel `pel` of page row `plane` (0 … planes − 1) of a picture row is set.
inline bool referencePel(const std::vector<std::uint8_t>& rowCounts, int pel, int shift,
                         bool dither, int planes, int plane) {
    if (planes == 4) return (((rowCounts[pel] >> shift) >> plane) & 1) != 0;
    if (!dither) return ((rowCounts[pel] >> shift) & 1) != 0;
    int accumulator = 0;
    bool set = false;
    for (int i = 0; i <= pel; ++i) {
        accumulator += (rowCounts[i] >> shift) % 16;
        set = accumulator > 15;
        if (set) accumulator -= 16;
    }
    return set;
}

}  // namespace talven::test
