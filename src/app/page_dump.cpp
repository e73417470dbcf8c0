/*
 * Copies the page to a PBM file one row at a time, through the page's primary band window. The
 * window is shared state, so the band selected on entry is selected and mapped again before the
 * result is judged.
 */
#include "app/page_dump.h"

#include <algorithm>
#include <vector>

#include "app/pbm_file.h"
#include "core/system.h"

namespace talven::app {

bool writePagePbm(System& system, const std::filesystem::path& path, std::string& error) {
    PageStore& page = system.page;
    const std::uint16_t rowBytes = page.rowBytes();
    const int rows = page.pageRows;
    const std::unique_ptr<HostPictureWriter> pbm = createPbm(path, rowBytes * 8, rows, error);
    if (!pbm) return false;
    std::vector<std::uint8_t> row(rowBytes);
    const std::int16_t savedBand = page.primaryBand;
    bool written = true;
    for (int r = 0; r < rows && written; ++r) {
        // With 32 rows a band, row 70 is row 6 of band 2.
        page.primaryBand = static_cast<std::int16_t>(r / page.rowsPerBand());
        const std::uint8_t* band = page.mapPrimary();
        const std::uint8_t* src =
            band + static_cast<std::size_t>(r % page.rowsPerBand()) * rowBytes;
        // The writer may change rows in place, so it gets a copy and the page stays as it was.
        std::copy_n(src, rowBytes, row.begin());
        written = pbm->writeRows(row, rowBytes);
    }
    page.primaryBand = savedBand;
    page.mapPrimary();
    if (!written || !pbm->finish()) {
        error = path.string() + ": " + pbm->error();
        return false;
    }
    return true;
}

}  // namespace talven::app
