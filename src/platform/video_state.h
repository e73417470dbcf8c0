#pragma once
// The registers and memories of the virtual display adapter, shared by its units: the port and
// memory decoding (video_card.cpp), the BIOS video service (video_bios.cpp) and the picture
// (video_render.cpp). Every unit works under the card's mutex, taken by VideoCard.
//
// What each personality has:
// - Vga, Ega: the planar memory at A000h in the 16-colour modes, 32 KB of plain memory at
//   B800h (colour text, CGA modes, the 640 × 400 mode 40h) or B000h (mode 7); the picture
//   follows the BIOS mode in force, its colours the 16 palette registers and the overscan
//   register of the attribute controller (port 3C0h).
// - Cga (16 KB at B800h), Att (32 KB at B800h, the 400-line mode by port 3DEh bit 0): the
//   picture follows the mode-control port 3D8h and the colour-select port 3D9h.
// - Hercules: 64 KB at B000h, the second 32 KB page decoded only when the configuration port
//   3BFh allows it (bit 1); graphics when 3BFh bit 0 allows it and the mode-control port 3B8h
//   asks for it (bit 1); the geometry comes from the 6845 registers.
// - Genius: the full-page monochrome display with a monochrome text mode (mode 7, 4 KB at
//   B000h, mode-control port 3B8h) and the CGA graphics modes emulated at B800h. The full
//   page is 64 KB at A000h (the top 512 lines) and 48 KB from B800h (the 496 lines below);
//   it is shown while port 3B0h bit 0 is set and 3D8h bit 3 enables the picture.
// - Amdek: a CGA-compatible card with two 64 KB fields at A000h; port 3DFh bit 7 shows the
//   high-resolution picture, bit 6 selects the two-field 1280 × 800 picture, bits 0-1
//   select the field the processor sees (0: the first, the even lines).

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/regs.h"
#include "platform/video_card.h"
#include "platform/video_planar.h"

namespace talven::platform {

// How the picture of an EGA/VGA mode (or of the mode a CGA BIOS last set) is laid out.
enum class Layout : std::uint8_t { Text, CgaFour, TwoColour, Planar };

struct ModeInfo {
    std::uint8_t number = 3;  // the mode number the BIOS reports
    Layout layout = Layout::Text;
    std::uint16_t width = 640;  // pels of the picture (text: the cell grid's pels)
    std::uint16_t height = 200;
    std::uint8_t banks = 1;     // interleaved 8 KB banks of the plain-memory modes
    std::uint8_t columns = 80;  // what get-mode reports in AH
    bool lines200 = false;      // 200-line timing: palette values are IRGB, not rgbRGB
    bool monochrome = false;    // the monochrome text mode 7
    std::uint16_t lineBytes() const {
        return static_cast<std::uint16_t>(layout == Layout::CgaFour ? width / 4 : width / 8);
    }
};

// A range of linear addresses the card answers.
struct MemoryWindow {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    bool planar = false;
    std::uint8_t* bytes = nullptr;  // plain memory, when not planar
};

inline constexpr std::uint32_t kPlainBytes = 65536;
inline constexpr std::uint32_t kMonoTextBytes = 4096;
inline constexpr std::uint8_t kCgaGraphics = 0x02;    // 3D8h bit 1
inline constexpr std::uint8_t kCgaMonoColour = 0x04;  // 3D8h bit 2: the third four-colour palette
inline constexpr std::uint8_t kCgaVideoOn = 0x08;     // 3D8h bit 3
inline constexpr std::uint8_t kCgaHighRes = 0x10;     // 3D8h bit 4: 640-pel graphics
inline constexpr std::uint8_t kHercGraphics = 0x02;   // 3B8h bit 1
inline constexpr std::uint8_t kHercVideoOn = 0x08;    // 3B8h bit 3
inline constexpr std::uint8_t kHercPageOne = 0x80;    // 3B8h bit 7
inline constexpr std::uint8_t kHercAllowGraphics = 0x01;  // 3BFh bit 0
inline constexpr std::uint8_t kHercAllowPageOne = 0x02;   // 3BFh bit 1
inline constexpr std::uint8_t kGeniusFullPage = 0x01;     // 3B0h bit 0
inline constexpr std::uint8_t kAmdekHighRes = 0x80;       // 3DFh bit 7
inline constexpr std::uint8_t kAmdekTwoField = 0x40;      // 3DFh bit 6
inline constexpr std::uint8_t kAmdekVideoOn = 0x08;       // 3DFh bit 3
inline constexpr std::uint8_t kAmdekFieldSelect = 0x03;   // 3DFh bits 0-1

struct VideoState {
    explicit VideoState(Adapter a);

    bool egaClass() const { return adapter == Adapter::Ega || adapter == Adapter::Vga; }
    // Recomputes which addresses the card answers after a mode or port change.
    void updateWindows();
    void changed() { generation.fetch_add(1, std::memory_order_relaxed); }

    const Adapter adapter;
    mutable std::mutex mutex;
    std::atomic<std::uint64_t> generation{1};

    ModeInfo mode;
    bool modeNoClear = false;  // the last EGA/VGA set-mode had AL bit 7 set

    // EGA/VGA: planes, attribute controller, display combination.
    PlanarMemory planar;
    std::array<std::uint8_t, 16> palette{};
    std::uint8_t overscan = 0;
    bool attributeDataNext = false;  // the 3C0h flip-flop: index first, then data
    std::uint8_t attributeIndex = 0;
    std::uint8_t activeDisplay = 0x08;  // VGA with analogue colour display
    std::uint8_t alternateDisplay = 0x00;

    // Plain memory: the B000h/B800h window; the Genius and AMDEK areas at A000h, and the
    // Genius's text page behind them.
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> extended;
    std::uint8_t* geniusText() { return extended.data() + kPlainBytes; }
    const std::uint8_t* geniusText() const { return extended.data() + kPlainBytes; }

    // CGA-compatible registers (also the Olivetti, Genius and AMDEK cards).
    std::uint8_t cgaModeControl = 0x29;
    std::uint8_t cgaColourSelect = 0x30;
    std::uint8_t attModeControl2 = 0;  // 3DEh on the Olivetti card: bit 0 = 400 lines
    std::array<std::uint8_t, 18> cgaCrtc{};
    std::uint8_t cgaCrtcIndex = 0;

    // Hercules.
    std::uint8_t hercModeControl = 0x29;
    std::uint8_t hercConfig = 0;
    std::array<std::uint8_t, 18> hercCrtc{};
    std::uint8_t hercCrtcIndex = 0;

    // Genius and AMDEK control ports.
    std::uint8_t geniusControl = 0;
    std::uint8_t geniusMonoControl = 0;  // 3B8h as the Genius card sees it
    std::uint8_t amdekControl = 0;
    std::uint8_t amdekStartLow = 0;   // 3DDh
    std::uint8_t amdekStartHigh = 0;  // 3DEh

    std::uint8_t statusReads = 0;  // toggles the retrace bits of the status ports

    std::array<MemoryWindow, 3> windows{};
    std::size_t windowCount = 0;
};

// Interrupt 10h (video_bios.cpp).
void biosVideoCall(VideoState& state, Regs& regs);
// Function 10h subfunction 02h with the 17-byte table ES:DX points at.
void biosSetAllPalette(VideoState& state, std::span<const std::uint8_t, 17> registers);

// The visible picture (video_render.cpp).
RenderedFrame renderPicture(const VideoState& state);

}  // namespace talven::platform
