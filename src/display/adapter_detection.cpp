// The adapter detection and the start-up display set-up: the stored display-mode code picks a
// set-up from the start-up mode table; no code, a code the table does not list, or a set-up
// whose check finds its adapter absent leads to the detection, whose result always has a row.

#include <array>

#include "core/system.h"
#include "display/display_modes.h"
#include "display/display_setup.h"

namespace talven {

namespace {

enum class Special : std::uint8_t { None, Hercules, Genius, Amdek, AmdekTwoField };

struct StartUpEntry {
    std::uint8_t code;
    const DisplayMode* mode;  // nullptr for the special set-ups
    Check check;
    Special special;
};

constexpr std::array<StartUpEntry, 20> kStartUpTable{{
    {0x04, &kCga4, Check::None, Special::None},
    {0x06, &kCga6, Check::None, Special::None},
    {kGeniusCode, nullptr, Check::None, Special::Genius},
    {0x0F, &kM0F, Check::Ega, Special::None},
    {0x10, &kM10, Check::Ega, Special::None},
    {0x11, &kM11, Check::Vga, Special::None},
    {0x12, &kM12, Check::Vga, Special::None},
    {0x25, &kM25, Check::Ega, Special::None},
    {0x40, &kM40, Check::Olivetti, Special::None},
    {kHerculesCode, nullptr, Check::None, Special::Hercules},
    {0x50, &kM50, Check::Ega, Special::None},
    {0x53, &kM53, Check::Ega, Special::None},
    {0x54, &kM54, Check::Vga, Special::None},
    {0x59, &kM59, Check::Ega, Special::None},
    {0x5E, &kM5E, Check::Vga, Special::None},
    {0x73, &kM73, Check::Ega, Special::None},
    {0x74, &kM40, Check::None, Special::None},  // Toshiba
    {0x7C, &kM7C, Check::Ega, Special::None},
    {kAmdekCode, nullptr, Check::None, Special::Amdek},
    {kAmdekTwoFieldCode, nullptr, Check::None, Special::AmdekTwoField},
}};

// An EGA drives the monochrome monitor when the program started in the monochrome text mode.
std::uint8_t egaResult(const System& system) {
    return system.start.startVideoMode == 7 ? 0x0F : 0x10;
}

}  // namespace

std::optional<bool> setUpFromCode(System& system, std::uint8_t code) {
    for (const StartUpEntry& entry : kStartUpTable) {
        if (entry.code != code) continue;
        switch (entry.special) {
            case Special::None:
                return setDisplayMode(system, *entry.mode, entry.check);
            case Special::Hercules:
                return setUpHercules(system);
            case Special::Genius:
                setUpGenius(system);
                return true;
            case Special::Amdek:
                setUpAmdek(system);
                return true;
            case Special::AmdekTwoField:
                setUpAmdekTwoField(system);
                return true;
        }
    }
    return std::nullopt;
}

std::uint8_t detectAdapter(System& system) {
    if (olivettiRom(system)) return 0x40;

    const platform::Regs combination = videoCall(system, 0x1A00);
    if (combination.al() == 0x1A) {
        // Set the combination to what was just read: only a BIOS that has the function
        // answers both calls.
        if (videoCall(system, 0x1A01, combination.bx).al() == 0x1A) {
            const std::uint8_t active = combination.bl();
            if (active == 1) return 0x12;
            if (static_cast<std::int8_t>(active) <= 3) return 0x06;
            if (active == 4 || active == 5) return egaResult(system);
            return 0x12;
        }
    }

    const platform::Regs info = videoCall(system, 0x1200, 0x0010);
    if (info.bl() == 0x10) {
        // No EGA.
        if (olivettiRom(system)) return 0x40;
        if (herculesMemory(system)) return kHerculesCode;
        return 0x06;
    }
    if (info.bl() < 3) return 0x06;  // less than 256 KB
    const std::uint8_t switches = info.cl() & 0x0F;
    if ((switches & 1) != 0 || switches == 8) return egaResult(system);
    return 0x06;
}

void startUpDisplay(System& system, std::uint8_t code) {
    if (setUpFromCode(system, code).value_or(false)) return;
    // No code, an unknown one (05h is what a Video 7 mode leaves), or the stored adapter is
    // absent: what the detection finds is set and stored instead.
    const std::uint8_t detected = detectAdapter(system);
    system.settings.setDisplayCode(detected);
    if (setUpFromCode(system, detected).value_or(false)) return;
    // The detection's code passed its own check when it was found; should the machine still
    // refuse it, the CGA 640 × 200 mode needs no check, so a geometry is always set.
    setDisplayMode(system, kCga6, Check::None);
}

}  // namespace talven
