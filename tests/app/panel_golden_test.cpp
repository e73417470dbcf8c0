// Golden pictures of a message panel in each built-in font, as the VGA card shows it in BIOS
// mode 12h.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/png_file.h"
#include "display/display_setup.h"
#include "support/golden.h"
#include "support/test_system.h"
#include "ui/text_output.h"

namespace talven {
namespace {

// Line graphics, accented letters, Greek and the low graphics characters, so that a glyph
// taken from the wrong place in a font shows.
constexpr char kPanelText[] =
    "Caf\x82 na\x8Bve \x84\x94\x81 \x80\xA4 \xE0\xE1\xE3\xE4\xEA \xDA\xC4\xC2\xC4\xBF\n"
    "\xB0\xB1\xB2\xDB \x01\x03\x0E\x18 \xAB\xAC \x9B\x9C\x9D \xF1\xF6\xFB \xC0\xC4\xC1\xC4\xD9";

class PanelGolden : public testing::TestWithParam<int> {};

TEST_P(PanelGolden, MatchesThePicture) {
    const int font = GetParam();
    test::TestSystem t;
    System& s = t.system();
    startUpDisplay(s, 0x12);
    ASSERT_EQ(s.display.screenWidthPels(), 640);
    ASSERT_EQ(s.display.screenLines(), 480);
    s.fonts.currentFont = font;
    setTextCursor(s, 20, 30, 20);  // off the byte grid, so the shifted path is in the picture
    showBox(s, kPanelText);
    const platform::RenderedFrame frame = t.machine().video().render();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);

    EXPECT_TRUE(test::matchesGolden(frame, "panel_font" + std::to_string(font) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(BuiltInFonts, PanelGolden, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& param) {
                             return "Font" + std::to_string(param.param);
                         });

TEST(PngFile, WritesAndReadsBackEveryChannel) {
    // Distinct values in each channel, so swapped or dropped channels show.
    platform::RenderedFrame frame;
    frame.width = 3;
    frame.height = 2;
    frame.pixels = {0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x010203};
    const std::filesystem::path path =
        std::filesystem::path(TALVEN_BINARY_DIR) / "png_file_test.png";
    std::string error;
    ASSERT_TRUE(app::writePng(path, frame, error)) << error;
    const auto back = app::readPng(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, frame.pixels);
    std::filesystem::remove(path);
}

TEST(PngFile, RefusesWhatItCannotWriteOrRead) {
    std::string error;
    platform::RenderedFrame mismatched;
    mismatched.width = 4;
    mismatched.height = 4;
    mismatched.pixels.resize(15);
    EXPECT_FALSE(
        app::writePng(std::filesystem::path(TALVEN_BINARY_DIR) / "never.png", mismatched, error));
    EXPECT_FALSE(error.empty());

    platform::RenderedFrame one;
    one.width = 1;
    one.height = 1;
    one.pixels = {0};
    error.clear();
    EXPECT_FALSE(app::writePng("/nonexistent-directory/x.png", one, error));
    EXPECT_FALSE(error.empty());

    const std::filesystem::path notPng = std::filesystem::path(TALVEN_BINARY_DIR) / "not_a_png.png";
    { std::ofstream(notPng) << "GIF89a, not a PNG"; }
    EXPECT_FALSE(app::readPng(notPng).has_value());
    EXPECT_FALSE(
        app::readPng(std::filesystem::path(TALVEN_BINARY_DIR) / "missing.png").has_value());
    std::filesystem::remove(notPng);
}

}  // namespace
}  // namespace talven
