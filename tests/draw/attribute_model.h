#pragma once
// The text attribute table, pel by pel, for the tests of the glyph renderer and of typing.

#include <cstdint>

namespace talven::test {

// The new pel of attribute `attribute`: p is the pel under the glyph cell, g the glyph bit.
inline bool attributeModel(std::uint16_t attribute, bool p, bool g) {
    switch (attribute) {
        case 1:
            return !g;
        case 2:
            return p || g;
        case 3:
            return p || !g;
        case 4:
            return p && g;
        case 5:
            return p && !g;
        case 6:
            return p != g;
        case 7:
            return p != !g;
        default:
            return g;  // 0, and values no command sets
    }
}

}  // namespace talven::test
