// Scanning a letter page (2,550 × 3,300 pels) at 300 dpi from a PBM as the paper into the
// page: the driver's functions 0, 0Ah and 1, then one function 2 and one placeBytes a line, as
// SCAN makes them. Beside it, decoding the same PBM as talven-convert and --load read it (the
// registry's reading path through the page store); the scan should stay within three times
// that. And the CAPCard's page written as a PBM file at page eject, to set beside netpbm
// writing a PBM of the same size (bench/scan_peers.sh).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/card_page_files.h"
#include "app/convert.h"
#include "app/paper_scanner.h"
#include "bench_page.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/contract/transfer_window.h"
#include "platform/scanner_driver.h"

namespace {

namespace fs = std::filesystem;
using talven::platform::Regs;

constexpr int kLetterPels = 2550;
constexpr int kLetterRows = 3300;
constexpr int kLetterBytes = (kLetterPels + 7) / 8;

// A letter page of noise with some structure, as a P4 file in the temporary directory.
const fs::path& letterPbm() {
    static const fs::path path = [] {
        const fs::path p = fs::temp_directory_path() /
                           ("talven-scan-bench-" + std::to_string(::getpid()) + ".pbm");
        std::ofstream out(p, std::ios::binary);
        out << "P4\n" << kLetterPels << " " << kLetterRows << "\n";
        std::mt19937 random(1);
        std::vector<char> row(kLetterBytes);
        for (int r = 0; r < kLetterRows; ++r) {
            for (char& b : row) b = static_cast<char>(random() & random());
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
        return p;
    }();
    return path;
}

void decodeLetterPage(benchmark::State& state) {
    talven::app::LoadOptions load;
    load.file = letterPbm();
    for (auto _ : state) {
        talven::app::DecodedPicture picture;
        if (talven::app::decodePicture(load, picture)) throw std::runtime_error("decoding failed");
        benchmark::DoNotOptimize(picture.rows.data());
    }
}

void scanLetterPage(benchmark::State& state) {
    talven::platform::MachineConfig config = talven::bench::pageMachine(true);
    auto paper = std::make_shared<talven::app::PaperScanner>(letterPbm(), 300, nullptr);
    if (paper->loadError()) throw std::runtime_error(*paper->loadError());
    config.scanner = paper;
    // Rows of 512 bytes: 20 conventional bands and EMS for the rest of the 3,300 rows.
    talven::bench::BenchPage page(std::move(config), 0, 2048, 512);
    talven::System& s = page.system;
    talven::platform::ScannerDriver& driver = page.machine.scanner();
    for (auto _ : state) {
        // The geometry of SCAN for a range of the whole letter at 300 dpi: L = 319, N = 3,508.
        talven::RangeCorners corners;
        corners.endByte = kLetterBytes;
        corners.endRow = kLetterRows;
        talven::setWindowCorners(s.codec.window, corners);
        s.codec.fileRowBytes = kLetterBytes;
        s.codec.fileRows = 3508;
        Regs r;
        r.setAh(0);
        r.setAl(0xFF);
        driver.call(r);
        r = Regs{};
        r.setAh(0x0A);
        driver.call(r);
        r = Regs{};
        r.setAh(1);
        r.setAl(0x30);
        r.cx = 8 * kLetterBytes;
        r.bx = 3;
        driver.call(r);
        for (;;) {
            Regs read;
            read.setAh(2);
            read.setAl(1);
            read.bx = 3;
            driver.call(read, s.start.ioBufferSegment, 0);
            if (static_cast<std::int16_t>(read.ax) < 0) break;
            if (!talven::placeBytes(s, kLetterBytes)) break;
        }
        if (s.codec.window.rowsDone != kLetterRows) throw std::runtime_error("the scan fell short");
    }
}

void writeCardPage(benchmark::State& state) {
    std::vector<std::uint8_t> rows(std::size_t{talven::platform::kCardRowBytes} *
                                   talven::platform::kCardPageRows);
    std::mt19937 random(2);
    for (std::uint8_t& b : rows) b = static_cast<std::uint8_t>(random());
    const fs::path file =
        fs::temp_directory_path() / ("talven-card-bench-" + std::to_string(::getpid()) + ".pbm");
    for (auto _ : state) {
        // A writer of its own each time, so every page goes to the same first file name.
        talven::app::CardPageFiles files(file);
        std::string error;
        if (!files.writePage(rows, error)) throw std::runtime_error(error);
    }
    std::error_code ec;
    fs::remove(file, ec);
}

}  // namespace

BENCHMARK(decodeLetterPage)->Unit(benchmark::kMillisecond);
BENCHMARK(scanLetterPage)->Unit(benchmark::kMillisecond);
BENCHMARK(writeCardPage)->Unit(benchmark::kMillisecond)->UseRealTime();
