#pragma once
// The display adapter of the virtual PC: display memory at A000h, B000h and B800h, the I/O
// ports the system programs (EGA/VGA sequencer and graphics controller with map mask, bit mask
// and latches; the 6845 CRTC, Hercules, CGA, Genius and AMDEK control ports), the BIOS video
// service (interrupt 10h) and the ROM bytes that identify some machines. An adapter
// personality decides how the detection calls are answered and which modes exist.
// `render()` turns display memory into the picture a monitor would show.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/regs.h"

namespace talven::platform {

enum class Adapter : std::uint8_t { Vga, Ega, Cga, Hercules, Att, Genius, Amdek };

// Parses "vga", "ega", "cga", "herc", "att", "genius", "amdek".
bool parseAdapter(std::string_view name, Adapter& adapter);
std::string_view adapterName(Adapter adapter);

// The visible picture at the mode's native resolution, one 0x00RRGGBB value per pel, row by
// row, with the shape of the monitor it is meant for (width / height of the visible area).
struct RenderedFrame {
    int width = 0;
    int height = 0;
    double displayAspect = 4.0 / 3.0;
    std::vector<std::uint32_t> pixels;
    // The overscan (border) colour a monitor shows around the picture, 0x00RRGGBB.
    std::uint32_t border = 0;
};

class VideoCard {
public:
    explicit VideoCard(Adapter adapter);
    ~VideoCard();
    VideoCard(const VideoCard&) = delete;
    VideoCard& operator=(const VideoCard&) = delete;

    Adapter adapter() const;

    // Interrupt 10h with the registers of the call; results come back in `regs`.
    void int10(Regs& regs);
    // Interrupt 10h function 10h subfunction 02h (AX = 1002h): loads the 16 palette registers
    // and the overscan register from the 17-byte table ES:DX points at. EGA and VGA only.
    void setAllPaletteRegisters(std::span<const std::uint8_t, 17> registers);

    // Display memory, byte by byte, as the processor sees it (EGA/VGA reads load the latches
    // and writes go through map mask, bit mask and latches). Addresses outside display memory
    // read as FFh and ignore writes.
    std::uint8_t read(std::uint16_t segment, std::uint16_t offset);
    void write(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
    // A run of writes to consecutive offsets, with the same effect as byte writes.
    void writeBlock(std::uint16_t segment, std::uint16_t offset,
                    std::span<const std::uint8_t> bytes);

    void out(std::uint16_t port, std::uint8_t value);
    std::uint8_t in(std::uint16_t port);

    // The system ROM (F000h segment and up) as the machine's personality has it.
    std::uint8_t readRom(std::uint16_t segment, std::uint16_t offset) const;

    // Thread safe: may be called from the front-end while the system thread writes.
    RenderedFrame render() const;
    // Changes whenever anything visible may have changed.
    std::uint64_t generation() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace talven::platform
