#pragma once
// What the codec reader fuzz targets share: the input's first eight bytes choose how it is
// read, the rest is the file. Byte 0: bit 0 four colour planes, bit 1 the whole page as the
// window (else the corners in bytes 1 to 6, anywhere, past the page too), bit 2 Esc rather than
// Enter for a question; byte 7: bit 0 save the window again when the file was accepted, bits 1
// and 2 the font slot. A read must end without an access outside a buffer or the page, and
// the window it read must save again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "platform/keyboard.h"
#include "ui/keys.h"

namespace talven::fuzz {

inline constexpr std::size_t kControlBytes = 8;

enum class Questions : std::uint8_t { None, Answered };

// `Answered` puts the answer key in the keyboard buffer for a reader that may ask; any other
// reader would take a waiting Esc for the user stopping the transfer. `screenLayout` is the
// BLOAD choice's layout, for the screen dump reader.
inline void runReader(test::CodecBench& bench, const FormatEntry& entry, const std::uint8_t* data,
                      std::size_t size, const std::string& name,
                      Questions questions = Questions::None, std::uint8_t screenLayout = 0) {
    if (size < kControlBytes) return;
    System& s = bench.system();
    s.settings.setColourPlanes((data[0] & 1) != 0 ? 4 : 1);
    s.display.planesInUse = 1;
    s.codec = CodecState{};
    s.codec.fontSlot = static_cast<std::uint8_t>(data[7] >> 1 & 3);
    s.codec.screenLayout = screenLayout;
    {
        std::ofstream out(bench.hostPath(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + kControlBytes),
                  static_cast<std::streamsize>(size - kControlBytes));
    }
    if (!bench.open(name)) return;
    if ((data[0] & 2) != 0) {
        setWholePageWindow(s);
    } else {
        RangeCorners c;
        c.startByte = static_cast<std::int16_t>(data[1] - 64);
        c.startBit = data[2] & 7;
        c.startRow = static_cast<std::int16_t>(data[3] * 4 - 100);
        c.endByte = static_cast<std::int16_t>(data[4] - 64);
        c.endBit = data[5] & 7;
        c.endRow = static_cast<std::int16_t>(data[6] * 4 - 100);
        setWindowCorners(s.codec.window, c);
    }
    platform::Keyboard& keyboard = bench.test().machine().keyboard();
    if (questions == Questions::Answered) {
        keyboard.push((data[0] & 4) != 0 ? keycode::kEsc : keycode::kEnter);
    }
    const bool accepted = readFileHeader(s, entry);
    if (accepted) readFileBody(s, entry);
    closeFile(s);
    while (keyboard.waiting() != 0) keyboard.readKey();
    if (accepted && (data[7] & 1) != 0 && entry.writeHeader != nullptr) {
        std::filesystem::remove(bench.hostPath("AGAIN.DAT"));  // no overwrite question
        bench.create("AGAIN.DAT");
        writeFileBody(s, entry);
        closeFile(s);
    }
}

}  // namespace talven::fuzz
