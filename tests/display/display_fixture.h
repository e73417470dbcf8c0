#pragma once
// A system on a virtual PC with a chosen display adapter, and a page of conventional blocks in
// host memory filled with a pattern in which neighbouring rows and columns differ, so that a
// skipped or repeated row, column or pel shows.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/system.h"
#include "platform/machine.h"

namespace talven::test {

class DisplayBench {
public:
    explicit DisplayBench(platform::Adapter adapter, int blocks = 3, std::uint16_t rowBytes = 128)
        : machine_(config(adapter)), system_(std::make_unique<System>(machine_)) {
        system_->settings.setRowBytes(rowBytes);
        for (int i = 0; i < blocks; ++i) {
            blocks_.emplace_back(kBandBytes, 0);
            system_->page.addBlock(static_cast<std::uint16_t>(0x2000 + i * 0x800),
                                   blocks_.back().data());
        }
        system_->page.recomputeLength();
    }

    System& system() { return *system_; }
    platform::VideoCard& video() { return machine_.video(); }
    DisplayState& display() { return system_->display; }
    int blockCount() const { return static_cast<int>(blocks_.size()); }
    std::uint16_t rowBytes() const { return system_->page.rowBytes(); }
    int rowsPerBand() const { return static_cast<int>(kBandBytes / rowBytes()); }

    static std::uint8_t pattern(int band, std::uint32_t index) {
        return static_cast<std::uint8_t>(
            (index * 37u + (index >> 7) * 101u + static_cast<unsigned>(band) * 59u) ^ 0x5Au);
    }
    void fillPattern() {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            for (std::uint32_t i = 0; i < kBandBytes; ++i)
                blocks_[b][i] = pattern(static_cast<int>(b), i);
        }
    }

    // Byte `index` of band `band` as the page store shows it: bands past the page map to the
    // last block, and nothing lies past a band's end (read as 0).
    std::uint8_t bandByte(int band, std::uint32_t index) const {
        if (index >= kBandBytes) return 0;
        if (band < 0 || band >= blockCount()) band = blockCount() - 1;
        return blocks_[static_cast<std::size_t>(band)][index];
    }
    // The byte `column` bytes into page row `row` (the run continues through the band).
    std::uint8_t rowByte(int row, std::uint32_t column) const {
        return bandByte(row / rowsPerBand(),
                        static_cast<std::uint32_t>(row % rowsPerBand()) * rowBytes() + column);
    }

    // Places the window's top-left byte at page row `row`, byte column `column`.
    void placeWindow(int row, int column) {
        display().viewBand = static_cast<std::int16_t>(row / rowsPerBand());
        display().viewOffset =
            static_cast<std::uint16_t>((row % rowsPerBand()) * rowBytes() + column);
    }

    // The byte of plane `plane` at A000h:offset (plane 0 for one-plane memory).
    std::uint8_t planeByte(int plane, std::uint16_t offset) {
        machine_.out(0x3CE, 4);
        machine_.out(0x3CF, static_cast<std::uint8_t>(plane));
        const std::uint8_t value = video().read(0xA000, offset);
        machine_.out(0x3CF, 0);
        return value;
    }

private:
    static platform::MachineConfig config(platform::Adapter adapter) {
        platform::MachineConfig c;
        c.adapter = adapter;
        c.emsKB = std::nullopt;
        c.clock = platform::ClockMode::Virtual;
        c.dos.consoleOut = [](std::string_view) {};
        return c;
    }

    platform::Machine machine_;
    std::unique_ptr<System> system_;
    std::vector<std::vector<std::uint8_t>> blocks_;
};

}  // namespace talven::test
