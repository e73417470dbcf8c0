/*
 * Compares a rendered frame with a stored PNG, pel by pel, and reports the result as a gtest
 * assertion. With TALVEN_UPDATE_GOLDEN=1 the frame first replaces the stored picture, then goes
 * through the same comparison, so the PNG is also checked to read back unchanged. When pels
 * differ, the frame is written to the build tree for viewing beside the golden one.
 */
#include "support/golden.h"

#include <cstdlib>
#include <filesystem>

#include "app/png_file.h"

namespace talven::test {

namespace {

bool updating() {
    const char* value = std::getenv("TALVEN_UPDATE_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

}  // namespace

testing::AssertionResult matchesGolden(const platform::RenderedFrame& frame,
                                       const std::string& name) {
    const std::filesystem::path golden = std::filesystem::path(TALVEN_TEST_DATA) / "golden" / name;
    std::string error;
    if (updating()) {
        std::filesystem::create_directories(golden.parent_path());
        if (!app::writePng(golden, frame, error)) return testing::AssertionFailure() << error;
    }
    const auto expected = app::readPng(golden);
    if (!expected) {
        return testing::AssertionFailure()
               << golden << " is missing: run with TALVEN_UPDATE_GOLDEN=1";
    }
    // This has to come before the loop, which uses one index for both pictures: with another width
    // the same index would mean another place.
    if (expected->width != frame.width || expected->height != frame.height) {
        return testing::AssertionFailure()
               << "the picture is " << frame.width << " x " << frame.height << ", the golden one "
               << expected->width << " x " << expected->height;
    }
    int count = 0;
    std::string first;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        if (expected->pixels[i] == frame.pixels[i]) continue;
        if (count++ == 0) {
            const auto width = static_cast<std::size_t>(frame.width);
            // Pels are stored row by row: at width 640, index 1285 is (5, 2).
            first = "(" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")";
        }
    }
    if (count == 0) return testing::AssertionSuccess();
    const std::filesystem::path actual =
        std::filesystem::path(TALVEN_BINARY_DIR) / "golden-actual" / name;
    std::filesystem::create_directories(actual.parent_path());
    app::writePng(actual, frame, error);
    return testing::AssertionFailure()
           << count << " pels differ from " << golden << ", the first at " << first
           << "; this run's picture is " << actual;
}

}  // namespace talven::test
