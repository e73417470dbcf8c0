/*
 * Turns a page range into the byte stream for one printer. preparePrintJob fills all four command
 * strings first, so a count that does not fit stops the job before the sink is touched;
 * runPrintJob needs a job made that way, since it uses the driver pointer unchecked. Each strip is
 * read band by band through the page's shared primary cursor, encoded into one buffer behind its
 * opening command and sent, with stripEnd as a send of its own.
 */
#include "output/strip_engine.h"

#include <algorithm>

#include "core/progress_mark.h"
#include "core/system.h"
#include "output/dot_matrix_encoders.h"
#include "output/laser_raster.h"

namespace talven {

namespace {

// The bits of each byte column's pels that lie on the paper: on the page row and left of
// `paperPel`.
std::vector<std::uint8_t> paperMasksOf(const PrintArea& area, int rowBytes) {
    std::vector<std::uint8_t> masks(static_cast<std::size_t>(area.widthBytes), 0);
    const int lastPel = std::min(area.paperPel, rowBytes * 8);
    for (int c = 0; c < area.widthBytes; ++c) {
        const int firstPel = (area.left + c) * 8;
        const int onPaper = std::clamp(lastPel - firstPel, 0, 8);
        // The shift brings as many ones into the top of the low byte as there are pels on the
        // paper. With the paper ending at pel 20, the column that starts at pel 16 has 4 of them:
        // 0xFF00 >> 4 is 0x0FF0, cut to 0xF0.
        masks[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(0xFF00 >> onPaper);
    }
    return masks;
}

// Walks the rows of one strip through the primary cursor: `row(k, bytes)` for each of the
// strip's first `rows` rows that lies on the paper, with the bytes from the range's left edge.
// The rows of one band are visited under one mapping; afterwards the cursor is back on the
// strip's top band.
template <typename RowFn>
void readStrip(PageStore& page, int top, int rows, int left, int paperRow, RowFn&& row) {
    const int rowsPerBand = page.rowsPerBand();
    const int rowBytes = page.rowBytes();
    const int last = std::min(top + rows, paperRow);
    bool moved = false;
    int r = std::max(top, 0);
    while (r < last) {
        const int band = r / rowsPerBand;
        page.primaryBand = static_cast<std::int16_t>(band);
        const std::uint8_t* base = page.mapPrimary();
        moved = moved || band != top / rowsPerBand;
        // A strip that crosses a band's end is read under more than one mapping: with 32 rows a
        // band, rows 28 to 35 come as 28 to 31 from band 0 and 32 to 35 from band 1.
        const int inBand = std::min(last, (band + 1) * rowsPerBand);
        for (; r < inBand; ++r)
            row(r - top, base + static_cast<std::ptrdiff_t>(r % rowsPerBand) * rowBytes + left);
    }
    if (moved) {
        page.primaryBand = static_cast<std::int16_t>(top / rowsPerBand);
        page.mapPrimary();
    }
}

}  // namespace

PrintSetup printSetupOf(const Settings& settings) {
    PrintSetup setup;
    setup.density = settings.byteAt(Settings::kPrintDensity);
    setup.negative = settings.byteAt(Settings::kPrintNegative) != 0;
    setup.twoStrikes = settings.byteAt(Settings::kTwoStrikes) != 0;
    return setup;
}

int passCount(const PrintJob& job) {
    const int pins = job.driver->pins;
    // Rounds up, so that a part strip at the bottom gets its pass: 20 rows on 8 pins give (20 + 7)
    // / 8 = 3 strips, and 6 passes with two strikes.
    const int strips = (job.area.height + pins - 1) / pins;
    return std::max(1, job.setup.twoStrikes ? 2 * strips : strips);
}

std::optional<PrintJob> preparePrintJob(const PrinterDriver& driver, const PrintArea& area,
                                        const PrintSetup& setup) {
    // Without pins, passCount would divide by zero.
    if (area.widthBytes <= 0 || area.height <= 0 || driver.pins == 0) return std::nullopt;
    PrintJob job;
    job.driver = &driver;
    job.area = area;
    job.setup = setup;
    JobCounts counts;
    counts.widthBytes = area.widthBytes;
    counts.rowsSent = std::int64_t{area.height} * (setup.twoStrikes ? 2 : 1);
    counts.density = setup.density;
    if (!fillTemplate(driver.jobStart, driver.densities, counts, job.jobStart) ||
        !fillTemplate(driver.stripStart, driver.densities, counts, job.stripStart) ||
        !fillTemplate(driver.stripEnd, driver.densities, counts, job.stripEnd) ||
        !fillTemplate(driver.jobEnd, driver.densities, counts, job.jobEnd)) {
        return std::nullopt;
    }
    return job;
}

void runPrintJob(System& system, const PrintJob& job, PrintSink& sink) {
    PageStore& page = system.page;
    const PrinterDriver& driver = *job.driver;
    const PrintArea& area = job.area;
    const int rowBytes = page.rowBytes();
    const std::vector<std::uint8_t> masks = paperMasksOf(area, rowBytes);
    // Bytes right of the page row are paper and are not read; rows past the page neither.
    const int readBytes = std::clamp(rowBytes - area.left, 0, area.widthBytes);
    // When no column has a byte to read, a paper height of 0 leaves readStrip no row to map.
    const int paperRow = readBytes > 0 ? std::min<int>(area.paperRow, page.pageRows) : 0;
    const bool raster = driver.encoder == ColumnEncoder::RasterRow;
    const int rows = rowsRead(driver.encoder);

    DotMatrixStrip dots(driver, raster ? 0 : area.widthBytes, job.setup.negative, masks);
    std::vector<std::uint8_t> strip;
    strip.reserve(job.stripStart.size() +
                  (raster ? static_cast<std::size_t>(area.widthBytes) : dots.mostDataBytes()));
    auto encode = [&](int top) {
        strip.assign(job.stripStart.begin(), job.stripStart.end());
        if (raster) {
            const std::uint8_t* bytes = nullptr;
            // One row lies in one band, so readStrip does not map again after handing out the
            // pointer, and it still fits when the row is encoded. For a row off the paper it stays
            // null.
            readStrip(page, top, 1, area.left, paperRow,
                      [&](int, const std::uint8_t* row) { bytes = row; });
            appendRasterRow(bytes, readBytes, job.setup.negative, masks, strip);
            return;
        }
        dots.clear();
        readStrip(page, top, rows, area.left, paperRow,
                  [&](int k, const std::uint8_t* row) { dots.addRow(k, row, readBytes); });
        dots.appendData(strip);
    };

    system.print.secondPass = false;
    sink.send(job.jobStart);
    int top = area.top;
    bool encoded = false;
    for (int remaining = passCount(job); remaining >= 1; --remaining) {
        if (remaining % 8 == 0) progressTick(system);
        if (!encoded) {
            encode(top);
            encoded = true;
        }
        sink.send(strip);
        // The first strike turns secondPass true and loops with `encoded` still set, so the same
        // buffer goes out again. The second turns it false and falls through to stripEnd and the
        // move down.
        if (job.setup.twoStrikes) {
            system.print.secondPass = !system.print.secondPass;
            // The same strip again, straight away.
            if (system.print.secondPass) continue;
        }
        sink.send(job.stripEnd);
        top += driver.pins;
        encoded = false;
    }
    sink.send(job.jobEnd);
}

}  // namespace talven
