/*
 * Writes the page as a binary PBM by moving the page's primary band window along it and copying
 * out one inverted row at a time.
 */
#include "app/page_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/system.h"

namespace talven::app {

bool writePagePbm(System& system, const std::filesystem::path& path, std::string& error) {
    PageStore& page = system.page;
    const std::uint16_t rowBytes = page.rowBytes();
    const int rows = page.pageRows;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    if (!file) {
        error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    // The width is a multiple of 8, so PBM rows need no padding bits.
    std::fprintf(file.get(), "P4\n%d %d\n", rowBytes * 8, rows);
    std::vector<std::uint8_t> row(rowBytes);
    const std::int16_t savedBand = page.primaryBand;
    for (int r = 0; r < rows; ++r) {
        // With 100 rows per band, row 250 is row 50 of band 2.
        page.primaryBand = static_cast<std::int16_t>(r / page.rowsPerBand());
        const std::uint8_t* band = page.mapPrimary();
        const std::uint8_t* src =
            band + static_cast<std::size_t>(r % page.rowsPerBand()) * rowBytes;
        for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(~src[i]);
        if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) {
            error = path.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    page.primaryBand = savedBand;
    // Changing primaryBand alone does not move the window; mapping again brings the saved band
    // back.
    page.mapPrimary();
    // Flushing brings out buffered write errors, since the result of the closing fclose is
    // dropped.
    if (std::fflush(file.get()) != 0) {
        error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace talven::app
