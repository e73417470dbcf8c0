// The converter's virtual PC: the page it makes is erased, whether its memory was fresh (only
// the end stripe written) or had been used before (cleared).

#include "app/convert_workbench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/scratch_dir.h"

namespace talven {
namespace {

// Every row of the page is white (zero) but the end stripe's, which are not.
void expectErased(PageStore& page) {
    const int rowBytes = page.rowBytes();
    const int stripeRows = 4096 / rowBytes;
    for (int r = 0; r < page.pageRows; ++r) {
        page.secondaryBand = static_cast<std::int16_t>(r / page.rowsPerBand());
        const std::uint8_t* row = page.mapSecondary() + (r % page.rowsPerBand()) * rowBytes;
        const bool anySet = std::any_of(row, row + rowBytes, [](std::uint8_t b) { return b != 0; });
        ASSERT_EQ(anySet, r >= page.pageRows - stripeRows) << "row " << r;
    }
}

TEST(ConvertWorkbench, EveryPageMadeIsErasedFreshOrUsed) {
    const test::ScratchDir drive;
    app::Workbench bench(drive.dir, std::nullopt);
    ASSERT_TRUE(bench.takeWorkArea());
    PageStore& page = bench.system().page;

    // 8192 x 4096 pels: conventional blocks and EMS bands.
    ASSERT_GE(bench.makePage(1024, 4096), 4096);
    ASSERT_GT(page.emsPages, 0);
    expectErased(page);

    // The picture fills the page; a second page in the same memory is cleared.
    for (int band = 0; band < page.bandCount(); ++band) {
        page.primaryBand = static_cast<std::int16_t>(band);
        std::memset(page.mapPrimary(), 0xA5, kBandBytes);
    }
    page.emsRelease();
    ASSERT_GE(bench.makePage(128, 2048), 2048);
    expectErased(page);
}

}  // namespace
}  // namespace talven
