#pragma once
// A system for the typing tests: drive C, the work area, a 640 × 480 one-plane VGA screen over
// a page 1024 pels wide and 768 rows long, and keys from the BIOS buffer; a key read with
// nothing left to read throws NothingToRead, so that a loop under test ends where its keys end.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "codecs/codec_bench.h"
#include "display/display_modes.h"
#include "platform/keyboard.h"

namespace talven::test {

class TypingBench : public CodecBench {
public:
    TypingBench() {
        system().machine.input().setIdleHook([](std::uint64_t) { throw NothingToRead{}; });
        setDisplayMode(system(), kM12, Check::Vga);
        tones();
    }

    void keys(std::initializer_list<std::uint16_t> codes, std::uint8_t shiftFlags = 0) {
        system().machine.keyboard().setShiftFlags(shiftFlags);
        for (std::uint16_t code : codes) system().machine.keyboard().push(code);
    }

    // Runs `command` until it ends or its keys run out.
    template <typename Command>
    void run(Command command) {
        try {
            command(system());
        } catch (const NothingToRead&) {
        }
    }

    // The screen byte at `column` of line `y` (plane 0 is the one plane in use).
    std::uint8_t screenByte(int column, int y) {
        const ScreenAddress a = system().display.lineAddress(y);
        return system().machine.video().read(a.segment,
                                             static_cast<std::uint16_t>(a.offset + column));
    }
    bool pagePel(int pel, int row) { return (rowAddress(row)[pel / 8] & (0x80 >> (pel % 8))) != 0; }
    int windowRow() {
        const DisplayState& d = system().display;
        return d.viewBand * page().rowsPerBand() + d.viewOffset / page().rowBytes();
    }
    int windowColumn() { return system().display.viewOffset % page().rowBytes(); }

    // The tones heard since the last call: every blip ends at 750 Hz, every blop at 150 Hz.
    std::string tones() {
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
