// Printing a 2048 × 3000 range (256-byte rows, 20 conventional bands and EMS bands beyond row
// 2560) with every printer model, through the strip engine: into memory (the engine alone),
// into a host file through the converter's sink (what talven-convert --print does), and into
// the workbench's print file through sendByte (what GO does after PRINT FILE: the keyboard
// check and a one-byte DOS write for every byte). The bytes counted are the printer stream's,
// so the rate is MB/s of printer stream.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/print_file_sink.h"
#include "bench_page.h"
#include "core/file_access.h"
#include "output/printer_drivers.h"
#include "output/send_byte.h"
#include "output/strip_engine.h"

namespace {

// A row of 256 bytes is 2048 pels, and a 32 KB band holds 128 such rows, so the 20 conventional
// bands end at row 2560 and the last 440 of the 3000 rows lie in EMS.
constexpr std::uint16_t kRowBytes = 256;
constexpr int kRows = 3000;

// Keeps the stream in memory, as a sink that costs nothing beyond the copy.
class MemorySink : public talven::PrintSink {
public:
    void send(std::uint8_t byte) override { bytes.push_back(byte); }
    // Appends in call order, so single bytes and spans mix into one stream exactly as the engine
    // sent them.
    void send(std::span<const std::uint8_t> span) override {
        bytes.insert(bytes.end(), span.begin(), span.end());
    }
    std::vector<std::uint8_t> bytes;
};

// sendByte, counting.
class CountingSink : public talven::PrintSink {
public:
    explicit CountingSink(talven::System& system) : bytes_(system) {}
    void send(std::uint8_t byte) override {
        bytes_.send(byte);
        // Counted after the byte is handed on; `send` returns nothing, so the count is of bytes
        // passed to `bytes_`, not of bytes confirmed on disk.
        ++count;
    }
    void send(std::span<const std::uint8_t> span) override {
        bytes_.send(span);
        count += static_cast<std::int64_t>(span.size());
    }
    std::int64_t count = 0;

private:
    talven::SendByteSink bytes_;
};

struct Page : talven::bench::BenchPage {
    explicit Page(const std::filesystem::path& driveC = {})
        : BenchPage(true, 0, 1024, kRowBytes, driveC) {
        // The base constructor has already allocated the EMS bands, so the noise covers them as
        // well as the conventional ones.
        noise(system.page.bandCount(), 12345, 9);
        // A lower bound is enough here, unlike `expectRows`: 3000 rows need 24 bands of 128 rows,
        // 4 of them from EMS.
        if (system.page.pageRows < kRows) throw std::runtime_error("the page is too short");
    }
};

// Both lookups are dereferenced untested, so `model` must be one that `printerDriver` knows and
// the set-up one that `preparePrintJob` accepts.
talven::PrintJob jobFor(std::uint16_t model, bool twoStrikes) {
    talven::PrintArea area;
    area.widthBytes = kRowBytes;
    area.height = kRows;
    area.paperRow = kRows;
    // In pels, whereas `widthBytes` is in bytes: 256 × 8 = 2048.
    area.paperPel = kRowBytes * 8;
    talven::PrintSetup setup;
    setup.density = 2;
    setup.twoStrikes = twoStrikes;
    return *talven::preparePrintJob(*talven::printerDriver(model), area, setup);
}

void label(benchmark::State& state, std::uint16_t model) {
    std::string name(talven::printerDriver(model)->name);
    // Trims the blanks at both ends. An all-blank name is emptied here, and the next line then
    // erases from npos + 1 = 0, which is valid on an empty string.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    state.SetLabel(name);
}

void printIntoMemory(benchmark::State& state) {
    const auto model = static_cast<std::uint16_t>(state.range(0));
    Page page;
    const talven::PrintJob job = jobFor(model, state.range(1) != 0);
    MemorySink sink;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later iterations do not pay for its growth
        // again.
        sink.bytes.clear();
        talven::runPrintJob(page.system, job, sink);
        bytes += static_cast<std::int64_t>(sink.bytes.size());
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.SetBytesProcessed(bytes);
    label(state, model);
}

void printIntoFile(benchmark::State& state) {
    const auto model = static_cast<std::uint16_t>(state.range(0));
    Page page;
    const talven::PrintJob job = jobFor(model, false);
    const std::string path =
        (std::filesystem::temp_directory_path() / "talven-print-bench.prn").string();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // O_TRUNC starts every iteration from an empty file; opening and closing it are part of
        // the time measured.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            state.SkipWithError("cannot create the print file");
            break;
        }
        talven::app::PrintFileSink sink(fd, path);
        talven::runPrintJob(page.system, job, sink);
        // The flush must come before the close, while the descriptor can still take what the sink
        // holds.
        sink.flush();
        ::close(fd);
        bytes += static_cast<std::int64_t>(sink.total());
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(bytes);
    label(state, model);
}

void goIntoPrintFile(benchmark::State& state) {
    const auto model = static_cast<std::uint16_t>(state.range(0));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "talven-print-bench-c";
    // Made before the page, whose drive C is mapped to this directory.
    std::filesystem::create_directories(dir);
    Page page(dir);
    const talven::PrintJob job = jobFor(model, false);
    talven::System& system = page.system;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        system.print.toFile = true;
        // The name must be set before the create; the `||` keeps that order and skips the create
        // if the name is refused.
        if (!talven::setFileSpec(system, "C:\\BENCH.PRN") || !talven::createFile(system)) {
            state.SkipWithError("cannot create the print file");
            break;
        }
        // A fresh sink per iteration starts at zero, so adding its count below counts no byte
        // twice.
        CountingSink counted(system);
        talven::runPrintJob(system, job, counted);
        talven::closeFile(system);
        bytes += counted.count;
    }
    // Also reached after the `break` above, so a failed run leaves no directory behind.
    std::filesystem::remove_all(dir);
    state.SetBytesProcessed(bytes);
    label(state, model);
}

void everyModel(benchmark::internal::Benchmark* b) {
    // Passes a pair because `printIntoMemory` reads a second argument, the two-strikes flag.
    for (int model = 0; model < 14; ++model) b->Args({model, 0});
}

}  // namespace

BENCHMARK(printIntoMemory)->Apply(everyModel)->Args({3, 1})->Unit(benchmark::kMillisecond);
// Wall-clock time, so that waiting on file writes counts towards the rate; one argument suffices,
// as this function reads only the model.
BENCHMARK(goIntoPrintFile)->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(printIntoFile)->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->UseRealTime();
