#pragma once
// A system showing its page on a 640 × 480 one-plane VGA screen, for the tests of view mode and
// the pointer: keys go into the BIOS buffer, and a read with nothing left to read throws
// NothingToRead, so that a loop under test ends where the test's keys end.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "display/display_fixture.h"
#include "display/display_modes.h"
#include "support/test_system.h"

namespace talven::test {

class ViewBench : public DisplayBench {
public:
    explicit ViewBench(int blocks = 3, std::uint16_t rowBytes = 128)
        : DisplayBench(platform::Adapter::Vga, blocks, rowBytes) {
        system().machine.input().setIdleHook([](std::uint64_t) { throw NothingToRead{}; });
        setDisplayMode(system(), kM12, Check::Vga);
        speakerWords();  // the mode set-up is silent, but start from nothing
    }

    // Keys as the BIOS gives them, each with the shift state it is read with: the shift flags
    // are those at the moment of the read, so give keys that need different flags one at a
    // time.
    void keys(std::initializer_list<std::uint16_t> codes, std::uint8_t shiftFlags = 0) {
        system().machine.keyboard().setShiftFlags(shiftFlags);
        for (std::uint16_t code : codes) system().machine.keyboard().push(code);
    }

    // The window's top page row and left byte column.
    int windowRow() {
        const DisplayState& d = display();
        return d.viewBand * rowsPerBand() + d.viewOffset / rowBytes();
    }
    int windowColumn() { return display().viewOffset % rowBytes(); }

    // The tone sweeps heard since the last call, as "blip" and "blop" words: every blip ends at
    // 750 Hz and every blop at 150 Hz, which the other sweep never reaches.
    std::string speakerWords() {
        std::string words;
        for (const platform::ToneEvent& e : system().machine.speaker().takeEvents()) {
            if (e.frequencyHz != 750 && e.frequencyHz != 150) continue;
            if (!words.empty()) words += ' ';
            words += e.frequencyHz == 750 ? "blip" : "blop";
        }
        return words;
    }
};

}  // namespace talven::test
