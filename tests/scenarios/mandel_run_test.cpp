// DRAW MANDEL in the running program: RANGE with the pointer, the six numbers typed at their
// prompts, GO, and the page read back at the exit against the generator's definition.

#include <gtest/gtest.h>

#include <vector>

#include "app/engine.h"
#include "mandel/mandel_reference.h"
#include "mandel/number_entry.h"
#include "scenarios/menu_screen.h"

namespace talven {
namespace {

using test::drawnSince;
using test::menuShown;
using namespace test::keys;

constexpr char kMandelStrip[] =
    "RANGE   PMAX    PMIN    QMAX    QMIN    ITER    MODULUS COLOR   GO      ZOOM";

// The program on an erased page; at the exit the pels of the 16 × 16 range at byte 16, row 80
// are recorded, with the rows just outside it.
class MandelRun : public test::ScenarioRun {
public:
    MandelRun() {
        engine().setBeforeExit([this](System& s) {
            PageStore& page = s.page;
            for (int r = 79; r <= 96; ++r) {
                page.primaryBand = static_cast<std::int16_t>(r / page.rowsPerBand());
                const std::uint8_t* row =
                    page.mapPrimary() +
                    static_cast<std::size_t>(r % page.rowsPerBand()) * page.rowBytes();
                for (int x = 120; x < 152; ++x)
                    pels_.push_back(((row[x / 8] << (x % 8)) & 0x80) != 0);
            }
        });
        start();
    }
    // Pel (x, r) of the recorded area, x 120 … 151, r 79 … 96.
    bool pel(int x, int r) const {
        return pels_[static_cast<std::size_t>((r - 79) * 32 + x - 120)];
    }
    void enter(std::string_view item, std::string_view text) {
        const std::size_t mark = type(item);
        EXPECT_TRUE(drawnSince(engine(), mark, "> ____________"));
        type(text);
        press(kEnter);
        EXPECT_EQ(menuShown(engine()).strip, kMandelStrip);
    }

private:
    std::vector<bool> pels_;
};

TEST(MandelScenario, RangeNumbersAndGoDrawTheDefinitionsPicture) {
    MandelRun run;
    run.type("DM");
    EXPECT_EQ(menuShown(run.engine()).strip, kMandelStrip);
    // GO before anything is set: the range message, a key, and the DRAW menu.
    std::size_t mark = run.type("G");
    EXPECT_TRUE(drawnSince(run.engine(), mark, "You must specify a range before"));
    run.press(kEnter);
    EXPECT_EQ(menuShown(run.engine()).strip, test::kDrawStrip);
    run.type("M");

    // RANGE: the pointer's place (128, 80) and two bytes right, sixteen lines down.
    run.type("R");
    run.press({kEnter, kRight});
    run.press({kRight});
    run.press({0x5100 /* PgDn */, kEnter});
    EXPECT_EQ(menuShown(run.engine()).strip, kMandelStrip);

    run.enter("P", "1");
    run.press(kRight);  // PMIN
    run.enter("\r", "-2.5");
    run.enter("Q", "1");
    run.press(kRight);  // QMIN
    run.enter("\r", " -1");
    run.enter("I", "100");
    run.enter("M", "4");
    run.type("G");
    EXPECT_EQ(menuShown(run.engine()).strip, test::kDrawStrip);
    EXPECT_EQ(run.quit(), 0) << run.engine().failure();

    test::ReferencePicture ref{parseNumber("-2.5"),
                               parseNumber("1"),
                               parseNumber("1"),
                               parseNumber("-1"),
                               100,
                               4,
                               16,
                               16,
                               0,
                               0};
    const std::vector<std::uint8_t> counts = ref.counts();
    int lit = 0;
    for (int r = 0; r < 16; ++r) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(run.pel(128 + x, 80 + r), (counts[r * 16 + x] & 1) != 0) << x << ',' << r;
            lit += run.pel(128 + x, 80 + r) ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 0);
    for (int x = 120; x < 152; ++x) {
        EXPECT_FALSE(run.pel(x, 79));
        EXPECT_FALSE(run.pel(x, 96));
    }
    for (int r = 79; r <= 96; ++r) {
        EXPECT_FALSE(run.pel(127, r));
        EXPECT_FALSE(run.pel(144, r));
    }
}

}  // namespace
}  // namespace talven
