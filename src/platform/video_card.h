#pragma once
// The display adapter of the virtual PC: display memory at A000h, B000h and B800h, the I/O
// ports the system programs (EGA/VGA sequencer and graphics controller with map mask, bit mask
// and latches; the 6845 CRTC, Hercules, CGA, Genius and AMDEK control ports), the BIOS video
// service (interrupt 10h) and the ROM bytes that identify some machines. An adapter
// personality decides how the detection calls are answered and which modes exist.
// `render()` turns display memory into the picture a monitor would show.

#include <cstdint>
#include <memory>
#include <mutex>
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
    struct Impl;

public:
    class Session;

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

    // Takes the card for a series of memory and port operations (see Session).
    Session session();

    void out(std::uint16_t port, std::uint8_t value);
    std::uint8_t in(std::uint16_t port);

    // The system ROM (F000h segment and up) as the machine's personality has it.
    std::uint8_t readRom(std::uint16_t segment, std::uint16_t offset) const;

    // Thread safe: may be called from the front-end while the system thread writes.
    RenderedFrame render() const;
    // Changes whenever anything visible may have changed.
    std::uint64_t generation() const;

private:
    std::unique_ptr<Impl> impl_;
};

// A series of display-memory and port operations made under one hold of the card's lock, for
// the redraw of a whole screen: the lock is taken once rather than per line, and render() sees
// all of the series or none of it, never a screen drawn half. Each operation has the same
// effect as the card's own. While a Session lives, its thread must use the card only through
// it (the card's own operations would wait for the lock for ever). It counts as one change.
class VideoCard::Session {
public:
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    std::uint8_t read(std::uint16_t segment, std::uint16_t offset);
    void write(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
    void writeBlock(std::uint16_t segment, std::uint16_t offset,
                    std::span<const std::uint8_t> bytes);
    // The bulk path: the `length` bytes of display memory from `offset` on, to be written
    // directly, with the effect writeBlock of the same bytes has. It exists for plain memory,
    // and for the planes while a write reaches all four with the processor's bytes as they
    // are (write mode 0, bit mask FFh, no rotation, function or set/reset, map mask 0Fh);
    // otherwise, or when the run leaves the memory the card answers, it is empty and
    // writeBlock is the way. What it holds on return is unspecified: the caller writes every
    // byte of it, before the session's next operation.
    std::span<std::uint8_t> directBytes(std::uint16_t segment, std::uint16_t offset,
                                        std::size_t length);
    void out(std::uint16_t port, std::uint8_t value);
    // The low byte to `port`, the high byte to the next one (an index and its data).
    void outWord(std::uint16_t port, std::uint16_t value);

private:
    friend class VideoCard;
    explicit Session(Impl& impl);

    Impl& impl_;
    std::lock_guard<std::mutex> lock_;
};

}  // namespace talven::platform
