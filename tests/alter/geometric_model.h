#pragma once
// A plain pel model for the geometric alteration tests: the page as rows of pels, one byte (0
// or 1) a pel, with the leftmost pel of a byte first. It is read from the page store directly, not
// through the shared page helpers, so that it depends on nothing but the store. The tests say what
// an operation does to this model, pel by pel, from the operation's definition, and compare it with
// the page the operation left.

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "alter/alter_page.h"
#include "alter/row_engine.h"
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
// EMS bands.
using alter_test::PageSetup;

inline constexpr PageSetup kNarrowPage{"1024 pels, conventional", 3, 0, 128};
// 32 rows a band: rows 96 and on lie in EMS.
inline constexpr PageSetup kWideEmsPage{"8192 pels, EMS from row 96", 3, 64, 1024};
// 256 rows a band: rows 768 and on lie in EMS.
inline constexpr PageSetup kNarrowEmsPage{"1024 pels, EMS from row 768", 3, 128, 128};

// A range in the tests' tables: byte column, width in bytes, row, height in rows.
struct Area {
    int left, width, top, height;
};

// A row of the tests' tables: a range on a page.
struct Case {
    const char* what;
    PageSetup page;
    Area area;
};

// A system on the page set up, filled with an asymmetric picture.
class GeometricBench {
public:
    explicit GeometricBench(const PageSetup& setup, std::uint32_t seed = 1)
        : system_(alter_test::pageOptions(setup)) {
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
    void setRange(const Area& a) { setRange(a.left, a.width, a.top, a.height); }
    int blops() { return alter_test::blopsHeard(system()); }
    // Runs `op` on the range `a`; "" when the page then shows `expected`, else how it differs.
    std::string differencesAfter(const AlterOp& op, const Area& a, const PelModel& expected) {
        setRange(a);
        runOnRange(system(), op);
        return differences(expected, page());
    }

private:
    TestSystem system_;
};

// What an operation that heeds CleanMode does to the page `m` on the range `a`.
using CleanModel = std::function<void(PelModel& m, const Area& a, bool clean)>;

// `op`, named `name` in the trace, on every case with LEAVE and with CLEAN: the model's page.
inline void expectModelWithLeaveAndClean(const char* name, const AlterOp& op,
                                         std::span<const Case> cases, const CleanModel& model) {
    for (const Case& c : cases) {
        for (bool clean : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << name << ", " << c.what << (clean ? ", CLEAN" : ", LEAVE"));
            GeometricBench bench(c.page);
            bench.setClean(clean);
            PelModel expected = bench.page();
            model(expected, c.area, clean);
            EXPECT_EQ(bench.differencesAfter(op, c.area, expected), "");
        }
    }
}

}  // namespace talven::test::geometric
