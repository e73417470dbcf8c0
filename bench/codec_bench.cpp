// Reading an uncompressed TIFF of a whole 8192 x 4096 page (4 MB, 20 conventional bands and
// the rest in EMS) through READ's handlers, beside one memcpy of the same 4,194,304 bytes. The
// read should stay within three times the copy. For scale, one host read of the whole file into
// memory: the least any reader of the file pays, and about half of what this one must, as every
// transfer passes through the 36,864-byte ioBuffer on its way to the page.

#include "codecs/codec_bench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "codecs/codec_runs.h"
#include "codecs/tiff.h"

namespace {

using talven::test::CodecBench;

constexpr int kRowBytes = 1024;
constexpr int kRows = 4096;
constexpr std::size_t kPictureBytes = std::size_t{kRowBytes} * kRows;
constexpr std::int16_t kEmsKB = 3584;

talven::test::TestSystemOptions pageOptions() {
    talven::test::TestSystemOptions o;
    o.blocks = talven::kMaxBlocks;
    o.emsKB = 4096;
    o.emsDirect = true;
    o.rowBytes = kRowBytes;
    return o;
}

const talven::FormatEntry& tiffEntry() {
    static const talven::FormatEntry entry = talven::test::entryWith(
        talven::FormatId::Tiff, talven::tiffReadHeader, talven::tiffWriteHeader,
        talven::tiffReadBody, talven::tiffWriteBody);
    return entry;
}

// A bench with the page set up and C:\PAGE.TIF holding the page as written by SAVE.
struct TiffPage {
    TiffPage() : bench(pageOptions()) {
        if (!bench.test().allocateEms(kEmsKB) || bench.page().pageRows < kRows) {
            throw std::runtime_error("no room for an 8192 x 4096 page");
        }
        for (int r = 0; r < kRows; ++r) {
            talven::test::Bytes row(kRowBytes);
            for (int i = 0; i < kRowBytes; ++i) {
                row[static_cast<std::size_t>(i)] = talven::test::streamByte(
                    static_cast<std::size_t>(r) * kRowBytes + static_cast<std::size_t>(i));
            }
            bench.setPageRow(r, row);
        }
        talven::System& s = bench.system();
        if (!bench.create("PAGE.TIF")) throw std::runtime_error("cannot create PAGE.TIF");
        talven::setWindowCorners(s.codec.window, talven::test::rangeOf(0, 0, kRowBytes, kRows));
        if (!talven::writeFileBody(s, tiffEntry())) throw std::runtime_error("SAVE failed");
        talven::closeFile(s);
    }
    CodecBench bench;
};

void BM_TiffUncompressedRead(benchmark::State& state) {
    TiffPage page;
    for (auto _ : state) {
        if (!talven::test::readWhole(page.bench, tiffEntry(), "PAGE.TIF")) {
            state.SkipWithError("the TIFF was refused");
            break;
        }
        benchmark::ClobberMemory();
    }
    page.bench.fillPage(0);
    talven::test::readWhole(page.bench, tiffEntry(), "PAGE.TIF");
    if (page.bench.pageRow(kRows - 1)[5] !=
        talven::test::streamByte(std::size_t{kRows - 1} * kRowBytes + 5)) {
        state.SkipWithError("the page does not hold the picture");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(BM_TiffUncompressedRead)->Unit(benchmark::kMillisecond);

void BM_TiffPageMemcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(kPictureBytes, 0x5A);
    std::vector<std::uint8_t> to(kPictureBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kPictureBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(BM_TiffPageMemcpy)->Unit(benchmark::kMillisecond);

void BM_TiffFileHostRead(benchmark::State& state) {
    TiffPage page;
    const int fd = ::open(page.bench.hostPath("PAGE.TIF").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("cannot open PAGE.TIF");
        return;
    }
    std::vector<std::uint8_t> to(kPictureBytes + 4096);
    std::size_t got = 0;
    for (auto _ : state) {
        const ssize_t n = ::pread(fd, to.data(), to.size(), 0);
        got = n > 0 ? static_cast<std::size_t>(n) : 0;
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    ::close(fd);
    if (got < kPictureBytes) state.SkipWithError("the file was read short");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(BM_TiffFileHostRead)->Unit(benchmark::kMillisecond);

}  // namespace
