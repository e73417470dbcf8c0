#pragma once
// A plain pel model for the geometric alteration tests: the page as rows of pels, one byte (0
// or 1) a pel, with the leftmost pel of a byte first. It is read from the page store directly, not
// through the shared page helpers, so that it depends on nothing but the store. The tests say what
// an operation does to this model, pel by pel, from the operation's definition, and compare it with
// the page the operation left.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "alter/alter_page.h"
#include "support/test_system.h"

namespace talven::test::geometric {

using PelRow = std::vector<std::uint8_t>;

struct PelModel {
    int width = 0;  // pels a row
    int rows = 0;
    std::vector<PelRow> pels;

    bool at(int row, int pel) const {
        return pels[static_cast<std::size_t>(row)][static_cast<std::size_t>(pel)] != 0;
    }
    void set(int row, int pel, bool v) {
        pels[static_cast<std::size_t>(row)][static_cast<std::size_t>(pel)] = v ? 1 : 0;
    }
    PelRow& row(int r) { return pels[static_cast<std::size_t>(r)]; }
    const PelRow& row(int r) const { return pels[static_cast<std::size_t>(r)]; }
};

// The page read band by band through the secondary cursor, pel by pel.
inline PelModel pageModel(System& system) {
    PageStore& page = system.page;
    const int rowBytes = page.rowBytes();
    const int rowsPerBand = page.rowsPerBand();
    PelModel m;
    m.width = 8 * rowBytes;
    m.rows = page.pageRows;
    m.pels.assign(static_cast<std::size_t>(m.rows), PelRow(static_cast<std::size_t>(m.width)));
    for (int r = 0; r < m.rows; ++r) {
        page.secondaryBand = static_cast<std::int16_t>(r / rowsPerBand);
        const std::uint8_t* bytes = page.mapSecondary() + (r % rowsPerBand) * rowBytes;
        std::uint8_t* pels = m.row(r).data();
        for (int x = 0; x < m.width; ++x)
            pels[x] = static_cast<std::uint8_t>((bytes[x / 8] >> (7 - x % 8)) & 1);
    }
    return m;
}

// "" when the page shows the model, else where they first differ and how many pels do.
inline std::string differences(const PelModel& expected, const PelModel& actual) {
    if (expected.rows != actual.rows || expected.width != actual.width) return "page size differs";
    int count = 0;
    std::ostringstream first;
    for (int r = 0; r < expected.rows; ++r) {
        if (expected.row(r) == actual.row(r)) continue;
        for (int x = 0; x < expected.width; ++x) {
            if (expected.at(r, x) == actual.at(r, x)) continue;
            if (count++ == 0)
                first << "row " << r << " pel " << x << " should be " << expected.at(r, x);
        }
    }
    if (count == 0) return "";
    first << " (" << count << " pels differ)";
    return first.str();
}

// The pages of the tests: conventional bands only, or three conventional bands followed by
// EMS bands that the page store maps through the frame's two windows.
struct PageSetup {
    const char* what;
    int blocks;
    std::int16_t emsKB;  // 0: none
    std::uint16_t rowBytes;
};

inline constexpr PageSetup kNarrowPage{"1024 pels, conventional", 3, 0, 128};
// 32 rows a band: rows 96 and on lie in EMS.
inline constexpr PageSetup kWideEmsPage{"8192 pels, EMS from row 96", 3, 64, 1024};
// 256 rows a band: rows 768 and on lie in EMS.
inline constexpr PageSetup kNarrowEmsPage{"1024 pels, EMS from row 768", 3, 128, 128};

// A system on the page set up, filled with an asymmetric picture.
class GeometricBench {
public:
    explicit GeometricBench(const PageSetup& setup, std::uint32_t seed = 1)
        : system_(options(setup)) {
        if (setup.emsKB > 0) {
            EXPECT_TRUE(system_.allocateEms(setup.emsKB));
        }
        alter_test::writePage(system(), alter_test::asymmetricPicture(system(), seed));
        alter_test::blopsHeard(system());
    }

    System& system() { return system_.system(); }
    PelModel page() { return pageModel(system()); }
    void setClean(bool clean) { system().settings.setByteAt(Settings::kCleanMode, clean ? 1 : 0); }
    // A range as the selection leaves it: the first corner's bit is ignored, the second
    // corner's byte is taken in since its bit is past the first pel.
    void setRange(int left, int width, int top, int height) {
        alter_test::setRange(system(), {left, 5, top, left + width - 1, 3, top + height});
    }
    int blops() { return alter_test::blopsHeard(system()); }

private:
    static TestSystemOptions options(const PageSetup& setup) {
        TestSystemOptions o;
        o.blocks = setup.blocks;
        o.rowBytes = setup.rowBytes;
        if (setup.emsKB > 0) o.emsKB = 1024;
        return o;
    }
    TestSystem system_;
};

// A range in the tests' tables: byte column, width in bytes, row, height in rows.
struct Area {
    int left, width, top, height;
};

}  // namespace talven::test::geometric
