#pragma once
// The display-mode records, the adapter checks, the set-up of the four adapters that need port
// programming, and the start-up mode table. Every set-up leaves the display geometry of
// DisplayState in force (and `geometrySet`), or, when its check fails, changes nothing.

#include <array>
#include <cstdint>
#include <optional>

#include "display/display_state.h"
#include "platform/regs.h"

namespace talven {

struct System;

// One row of the display-mode table: the BIOS call that sets the mode and its geometry.
struct DisplayMode {
    std::uint16_t setModeAX = 0;  // AH = 0 and the BIOS mode, or 6F05h (Video 7)
    std::uint16_t setModeBX = 0;  // the Video 7 mode, 2 for the Everex mode, else 0
    std::uint16_t widthPels = 0;  // lineBytes = widthPels / 8
    std::uint16_t bankLines = 0;
    std::uint16_t banks = 0;
    std::uint16_t segment = 0;
    std::uint16_t planeLimit = 0;  // 1, or 4 for the EGA/VGA planar modes
    std::uint16_t reserved = 0;
};
static_assert(sizeof(DisplayMode) == 16);

inline constexpr DisplayMode kCga4{0x0004, 0, 320, 100, 2, 0xB800, 1, 0};
inline constexpr DisplayMode kCga6{0x0006, 0, 640, 100, 2, 0xB800, 1, 0};
inline constexpr DisplayMode kM53{0x0053, 0, 640, 560, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM59{0x0059, 0, 720, 512, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM73{0x0073, 0, 640, 480, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM7C{0x007C, 0, 512, 512, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM11{0x0011, 0, 640, 480, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM12{0x0012, 0, 640, 480, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM25{0x0025, 0, 640, 480, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM50{0x0050, 0, 640, 480, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM0F{0x000F, 0, 640, 350, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM10{0x0010, 0, 640, 350, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM5E{0x005E, 0, 800, 600, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM54{0x0054, 0, 800, 600, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kEvx{0x0070, 2, 800, 600, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM40{0x0040, 0, 640, 100, 4, 0xB800, 1, 0};
inline constexpr DisplayMode kM29{0x0029, 0, 800, 600, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM5B{0x005B, 0, 800, 600, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kM58{0x0058, 0, 800, 600, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kV60{0x6F05, 0x60, 752, 410, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kV61{0x6F05, 0x61, 720, 540, 1, 0xA000, 4, 0};
inline constexpr DisplayMode kV62{0x6F05, 0x62, 800, 600, 1, 0xA000, 4, 0};

// The table in its order.
inline constexpr std::array<DisplayMode, 22> kDisplayModes = {
    kCga4, kCga6, kM53, kM59, kM73, kM7C, kM11, kM12, kM25, kM50, kM0F,
    kM10,  kM5E,  kM54, kEvx, kM40, kM29, kM5B, kM58, kV60, kV61, kV62,
};

// The standard EGA palette registers 0-15 and the overscan register.
inline constexpr std::array<std::uint8_t, 17> kDefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
    0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00,
};

enum class Check : std::uint8_t { None, Vga, Ega, Olivetti };

// The AMDEK control ports: 3DFh selects the picture (and the field the processor sees), 3DDh
// and 3DEh are 0. `ports` is the machine, or a session of the video card while one is open.
template <typename Ports>
void amdekControl(Ports& ports, std::uint8_t control) {
    ports.out(0x3DF, control);
    ports.out(0x3DD, 0);
    ports.out(0x3DE, 0);
}

// Interrupt 10h with AX, BX and CX; the registers as the BIOS leaves them.
platform::Regs videoCall(System& system, std::uint16_t ax, std::uint16_t bx = 0,
                         std::uint16_t cx = 0);

// The adapter tests.
bool vgaPresent(System& system);
bool egaPresent(System& system);
bool olivettiRom(System& system);
bool herculesMemory(System& system);

// Runs the check; on success sets the mode and its geometry, loads the default palette on a
// planar mode, recomputes the scroll limits and steps `borderColour` and `cgaPalette` back by
// one. False, with nothing changed, when the check fails.
bool setDisplayMode(System& system, const DisplayMode& mode, Check check);

// The special set-ups. Hercules checks for its display memory first.
bool setUpHercules(System& system);
void setUpGenius(System& system);
void setUpAmdek(System& system);
void setUpAmdekTwoField(System& system);

// The set-up the start-up mode table gives for a display-mode code: nothing for 00h and the
// codes it does not list; otherwise whether the set-up (and its check) succeeded.
std::optional<bool> setUpFromCode(System& system, std::uint8_t code);

}  // namespace talven
