// One screen per adapter family, as its card shows the same page: the one-bit VGA mode, the
// EGA with four colour planes, CGA, Hercules with its four banks, the Genius full page with
// its second display area, and the AMDEK two-field mode with even and odd rows in two fields.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/display_modes.h"
#include "display/glyph_renderer.h"
#include "display/refresh.h"
#include "support/golden.h"
#include "support/test_system.h"

namespace talven {
namespace {

struct AdapterCase {
    const char* name;
    platform::Adapter adapter;
    std::function<void(System&)> setUp;
    std::uint8_t colourPlanes;
};

// A page that shows where rows, bytes and banks go: text lines every 40 rows, a diagonal,
// a 16-row band of alternating bytes and a solid block whose rows differ from plane to plane.
void drawTestPage(System& s) {
    PageStore& page = s.page;
    auto setPel = [&](int x, int row) {
        page.primaryBand = static_cast<std::int16_t>(row / page.rowsPerBand());
        std::uint8_t* band = page.mapPrimary();
        band[(row % page.rowsPerBand()) * page.rowBytes() + x / 8] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
    };
    for (int i = 0; i < 700; ++i) setPel(i, i);
    for (int row = 200; row < 216; ++row) {
        for (int x = 0; x < 900; ++x) {
            if (((x / 8) + row) % 2 == 0) setPel(x, row);
        }
    }
    for (int row = 300; row < 340; ++row) {
        for (int x = 400 + (row % 4) * 8; x < 600; ++x) setPel(x, row);
    }
    const std::string text = "TALVEN page row ";
    for (int line = 0; line < 25; ++line) {
        const std::string label = text + std::to_string(line * 40);
        for (std::size_t c = 0; c < label.size(); ++c) {
            drawGlyph(s, static_cast<std::uint8_t>(label[c]),
                      40 + static_cast<int>(c) * 8 + line % 8, line * 40 + 4);
        }
    }
}

class AdapterGolden : public testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterGolden, ShowsThePageAsTheCardWould) {
    const AdapterCase& c = GetParam();
    test::TestSystemOptions options;
    options.blocks = 8;
    options.adapter = c.adapter;
    test::TestSystem t(options);
    System& s = t.system();
    s.settings.setColourPlanes(c.colourPlanes);
    c.setUp(s);
    ASSERT_TRUE(s.display.geometrySet);
    for (int band = 0; band < s.page.bandCount(); ++band) {
        s.page.primaryBand = static_cast<std::int16_t>(band);
        std::fill_n(s.page.mapPrimary(), kBandBytes, std::uint8_t{0});
    }
    drawTestPage(s);
    refreshWindow(s);
    EXPECT_TRUE(test::matchesGolden(t.machine().video().render(),
                                    std::string("adapter_") + c.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    Families, AdapterGolden,
    testing::Values(AdapterCase{"vga_12h", platform::Adapter::Vga,
                                [](System& s) { setDisplayMode(s, kM12, Check::Vga); }, 1},
                    AdapterCase{"ega_10h_four_planes", platform::Adapter::Ega,
                                [](System& s) { setDisplayMode(s, kM10, Check::Ega); }, 4},
                    AdapterCase{"cga_6", platform::Adapter::Cga,
                                [](System& s) { setDisplayMode(s, kCga6, Check::None); }, 1},
                    AdapterCase{"hercules", platform::Adapter::Hercules,
                                [](System& s) { setUpHercules(s); }, 1},
                    AdapterCase{"genius", platform::Adapter::Genius,
                                [](System& s) { setUpGenius(s); }, 1},
                    AdapterCase{"amdek_two_field", platform::Adapter::Amdek,
                                [](System& s) { setUpAmdekTwoField(s); }, 1}),
    [](const testing::TestParamInfo<AdapterCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace talven
