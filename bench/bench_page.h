#pragma once
// The page the benchmarks run on: 1024-byte rows on 20 conventional bands and EMS bands from
// the built-in driver, the console output thrown away. Conventional memory is carved as
// start-up carves it: the program's image, the work area, then the page blocks.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "core/system.h"
#include "core/work_area.h"
#include "platform/machine.h"

namespace talven::bench {

inline constexpr int kBenchRowBytes = 1024;
inline constexpr int kBenchBlocks = 20;
// 80 EMS bands of 32 KB: with the 20 conventional ones, 3200 rows of 1024 bytes.
inline constexpr std::uint16_t kEightyEmsBandsKB = 80 * 32;

// `driveC`: the host directory of drive C; empty for the default (the current directory).
inline platform::MachineConfig pageMachine(bool direct, const std::filesystem::path& driveC = {}) {
    platform::MachineConfig c;
    if (!driveC.empty()) c.dos.drives = {platform::DriveMapping{'C', driveC}};
    c.emsKB = 4096;
    c.emsDirect = direct;
    c.dos.consoleOut = [](std::string_view) {};
    return c;
}

struct BenchPage {
    // `direct`: the built-in driver offers its pages in place; every conventional band is
    // filled with `fill`; `emsKB` of EMS are allocated for the page of `rowBytes`-byte rows;
    // drive C is `driveC` (see pageMachine).
    BenchPage(bool direct, std::uint8_t fill, std::uint16_t emsKB,
              std::uint16_t rowBytes = kBenchRowBytes, const std::filesystem::path& driveC = {})
        : BenchPage(pageMachine(direct, driveC), fill, emsKB, rowBytes) {}
    // The same on a virtual PC of `config` (with the devices a benchmark puts in it).
    BenchPage(platform::MachineConfig config, std::uint8_t fill, std::uint16_t emsKB,
              std::uint16_t rowBytes)
        : machine(std::move(config)), system(machine) {
        system.settings.setRowBytes(rowBytes);
        platform::Dos& dos = machine.dos();
        if (!keepProgramImage(dos) || !takeWorkArea(dos, system.start) ||
            takePageBlocks(dos, system.page, kBenchBlocks) != kBenchBlocks) {
            throw std::runtime_error("no conventional memory for the work area and the blocks");
        }
        for (int i = 0; i < kBenchBlocks; ++i) {
            std::fill_n(dos.memory(system.page.blockSegment(i), kBandBytes), kBandBytes, fill);
        }
        std::uint16_t frame = 0;
        machine.ems()->pageFrame(frame);
        system.page.emsFrame = frame;
        system.settings.setEmsAllocKB(emsKB);
        if (!system.page.emsAllocate()) throw std::runtime_error("EMS allocation failed");
    }

    // Throws unless the page has `rows` rows.
    void expectRows(int rows) const {
        if (system.page.pageRows != rows) throw std::runtime_error("not a 3200-row page");
    }

    // The corners as the selection leaves them: `width` bytes from byte 0, rows 0 to
    // `height` − 1.
    void range(int width, int height) {
        Range& r = system.pointer.range;
        r.startByte = 0;
        r.startBit = 0;
        r.startRow = 0;
        r.endByte = static_cast<std::int16_t>(width);
        r.endBit = 0;
        r.endRow = static_cast<std::int16_t>(height);
    }

    // Bands 0 to `bands` − 1 filled with xorshift noise from `seed`, each byte the state
    // shifted right by `shift`.
    void noise(int bands, std::uint32_t seed, int shift) {
        PageStore& store = system.page;
        std::uint32_t x = seed;
        for (int band = 0; band < bands; ++band) {
            store.primaryBand = static_cast<std::int16_t>(band);
            std::uint8_t* bytes = store.mapPrimary();
            for (std::uint32_t i = 0; i < kBandBytes; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                bytes[i] = static_cast<std::uint8_t>(x >> shift);
            }
        }
    }

    platform::Machine machine;
    System system;
};

}  // namespace talven::bench
