#pragma once
// Pages for the alteration tests: a picture held row by row in host memory, written into the
// page store and read back from it band by band, and ranges set as the selection leaves them.
// The pictures are pseudo-random bytes without any symmetry, so that a skipped, repeated,
// shifted or reversed row or byte shows. (A namespace of their
// own: the drawing tests have page helpers of the same names in talven::test.)

#include <cstdint>
#include <vector>

#include "core/system.h"
#include "platform/speaker.h"
#include "support/test_system.h"

namespace talven::alter_test {

// A test system of `blocks` conventional bands of `rowBytes`-byte rows and, when `emsKB` is
// not 0, the built-in EMS driver, of which the test then allocates `emsKB` for the page.
inline test::TestSystemOptions pageOptions(int blocks, int emsKB, std::uint16_t rowBytes) {
    test::TestSystemOptions o;
    o.blocks = blocks;
    o.rowBytes = rowBytes;
    if (emsKB > 0) o.emsKB = 1024;
    return o;
}

// The pages of the tables of cases: conventional bands only, or conventional bands followed by
// EMS bands that the page store maps through the frame's two windows.
struct PageSetup {
    const char* what;
    int blocks;
    std::int16_t emsKB;  // 0: none
    std::uint16_t rowBytes;
};

inline test::TestSystemOptions pageOptions(const PageSetup& setup) {
    return pageOptions(setup.blocks, setup.emsKB, setup.rowBytes);
}

struct PagePicture {
    int rowBytes = 0;
    int rows = 0;
    std::vector<std::uint8_t> bytes;

    std::uint8_t& at(int row, int column) {
        return bytes[static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes) +
                     static_cast<std::size_t>(column)];
    }
    std::uint8_t at(int row, int column) const {
        return bytes[static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes) +
                     static_cast<std::size_t>(column)];
    }
    bool operator==(const PagePicture&) const = default;
};

// A picture with no symmetry: each byte a hash of its row and column.
inline PagePicture asymmetricPicture(const System& system, std::uint32_t seed = 1) {
    PagePicture p;
    p.rowBytes = system.page.rowBytes();
    p.rows = system.page.pageRows;
    p.bytes.resize(static_cast<std::size_t>(p.rowBytes) * static_cast<std::size_t>(p.rows));
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (std::uint8_t& b : p.bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 7);
    }
    return p;
}

inline void writePage(System& system, const PagePicture& p) {
    PageStore& page = system.page;
    const int rowsPerBand = page.rowsPerBand();
    for (int band = 0; band * rowsPerBand < p.rows; ++band) {
        page.primaryBand = static_cast<std::int16_t>(band);
        std::uint8_t* bytes = page.mapPrimary();
        for (int r = 0; r < rowsPerBand && band * rowsPerBand + r < p.rows; ++r) {
            for (int c = 0; c < p.rowBytes; ++c)
                bytes[r * p.rowBytes + c] = p.at(band * rowsPerBand + r, c);
        }
    }
}

inline PagePicture readPicture(System& system) {
    PagePicture p;
    p.rowBytes = system.page.rowBytes();
    p.rows = system.page.pageRows;
    p.bytes.resize(static_cast<std::size_t>(p.rowBytes) * static_cast<std::size_t>(p.rows));
    PageStore& page = system.page;
    const int rowsPerBand = page.rowsPerBand();
    for (int band = 0; band * rowsPerBand < p.rows; ++band) {
        page.secondaryBand = static_cast<std::int16_t>(band);
        const std::uint8_t* bytes = page.mapSecondary();
        for (int r = 0; r < rowsPerBand && band * rowsPerBand + r < p.rows; ++r) {
            for (int c = 0; c < p.rowBytes; ++c)
                p.at(band * rowsPerBand + r, c) = bytes[r * p.rowBytes + c];
        }
    }
    return p;
}

// The corners as the two-corner selection leaves them.
struct Corners {
    int startByte, startBit, startRow, endByte, endBit, endRow;
};

inline void setRange(System& system, Corners c) {
    Range& r = system.pointer.range;
    r.startByte = static_cast<std::int16_t>(c.startByte);
    r.startBit = static_cast<std::int16_t>(c.startBit);
    r.startRow = static_cast<std::int16_t>(c.startRow);
    r.endByte = static_cast<std::int16_t>(c.endByte);
    r.endBit = static_cast<std::int16_t>(c.endBit);
    r.endRow = static_cast<std::int16_t>(c.endRow);
}

// The whole page, as F2 at the first corner chooses it.
inline Corners wholePage(const System& system) {
    return {0, 0, 0, system.page.rowBytes() - 1, 0, system.page.pageRows - 1};
}

// The number of blops heard since the last call (every blop ends at 150 Hz).
inline int blopsHeard(System& system) {
    int n = 0;
    for (const platform::ToneEvent& e : system.machine.speaker().takeEvents())
        n += e.frequencyHz == 150 ? 1 : 0;
    return n;
}

}  // namespace talven::alter_test
