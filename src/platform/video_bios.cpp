// The BIOS video service (interrupt 10h) of the virtual display adapter: the functions the
// system calls, answered as the personality's hardware would answer them. A call the card's
// BIOS does not know returns with the registers unchanged, and a set-mode call for a mode the
// card cannot show leaves the mode in force, as a real BIOS does.
//
// The register values (display combination codes, EGA information, CGA mode-control and
// colour-select bytes, 6845 text values) follow IBM's technical references for the PC, the
// EGA and the VGA BIOS.

#include <algorithm>
#include <array>
#include <span>

#include "platform/video_state.h"

namespace talven::platform {

namespace {

// Which personalities offer a mode.
using AdapterSet = std::uint8_t;
constexpr AdapterSet bit(Adapter a) {
    return static_cast<AdapterSet>(1u << static_cast<unsigned>(a));
}
constexpr AdapterSet kVgaOnly = bit(Adapter::Vga);
constexpr AdapterSet kEgaUp = bit(Adapter::Ega) | bit(Adapter::Vga);
constexpr AdapterSet kCgaCompatible =
    kEgaUp | bit(Adapter::Cga) | bit(Adapter::Att) | bit(Adapter::Genius) | bit(Adapter::Amdek);
constexpr AdapterSet kMonochromeText = kEgaUp | bit(Adapter::Hercules) | bit(Adapter::Genius);
constexpr AdapterSet kFourHundredLines = kVgaOnly | bit(Adapter::Att);

// How a mode is asked for: function 00h, the Everex form (function 00h, AL = 70h with the
// sub-mode in BL) or the Video 7 extended-mode call (AX = 6F05h, the mode in BL).
enum class ModeCall : std::uint8_t { SetMode, Everex, VideoSeven };

struct ModeEntry {
    ModeCall call;
    std::uint8_t number;  // AL, or BL for the Everex and Video 7 calls
    Layout layout;
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t banks;
    std::uint8_t columns;
    bool lines200;
    AdapterSet where;
};

// The emulated "super VGA" answers every vendor mode of the system's mode table with that
// table's geometry: 16-colour planar modes at A000h, and the four-bank 640 × 400 mode at
// B800h that the Olivetti card has natively. Mode 13h (256 colours) is not offered.
constexpr std::array<ModeEntry, 30> kModes{{
    {ModeCall::SetMode, 0x00, Layout::Text, 320, 200, 1, 40, true, kCgaCompatible},
    {ModeCall::SetMode, 0x01, Layout::Text, 320, 200, 1, 40, true, kCgaCompatible},
    {ModeCall::SetMode, 0x02, Layout::Text, 640, 200, 1, 80, true, kCgaCompatible},
    {ModeCall::SetMode, 0x03, Layout::Text, 640, 200, 1, 80, true, kCgaCompatible},
    {ModeCall::SetMode, 0x04, Layout::CgaFour, 320, 200, 2, 40, true, kCgaCompatible},
    {ModeCall::SetMode, 0x05, Layout::CgaFour, 320, 200, 2, 40, true, kCgaCompatible},
    {ModeCall::SetMode, 0x06, Layout::TwoColour, 640, 200, 2, 80, true, kCgaCompatible},
    {ModeCall::SetMode, 0x07, Layout::Text, 720, 350, 1, 80, false, kMonochromeText},
    {ModeCall::SetMode, 0x0D, Layout::Planar, 320, 200, 1, 40, true, kEgaUp},
    {ModeCall::SetMode, 0x0E, Layout::Planar, 640, 200, 1, 80, true, kEgaUp},
    {ModeCall::SetMode, 0x0F, Layout::Planar, 640, 350, 1, 80, false, kEgaUp},
    {ModeCall::SetMode, 0x10, Layout::Planar, 640, 350, 1, 80, false, kEgaUp},
    {ModeCall::SetMode, 0x11, Layout::Planar, 640, 480, 1, 80, false, kVgaOnly},
    {ModeCall::SetMode, 0x12, Layout::Planar, 640, 480, 1, 80, false, kVgaOnly},
    {ModeCall::SetMode, 0x40, Layout::TwoColour, 640, 400, 4, 80, false, kFourHundredLines},
    {ModeCall::SetMode, 0x53, Layout::Planar, 640, 560, 1, 80, false, kVgaOnly},
    {ModeCall::SetMode, 0x59, Layout::Planar, 720, 512, 1, 90, false, kVgaOnly},
    {ModeCall::SetMode, 0x73, Layout::Planar, 640, 480, 1, 80, false, kVgaOnly},
    {ModeCall::SetMode, 0x7C, Layout::Planar, 512, 512, 1, 64, false, kVgaOnly},
    {ModeCall::SetMode, 0x25, Layout::Planar, 640, 480, 1, 80, false, kVgaOnly},
    {ModeCall::SetMode, 0x50, Layout::Planar, 640, 480, 1, 80, false, kVgaOnly},
    {ModeCall::SetMode, 0x5E, Layout::Planar, 800, 600, 1, 100, false, kVgaOnly},
    {ModeCall::SetMode, 0x54, Layout::Planar, 800, 600, 1, 100, false, kVgaOnly},
    {ModeCall::SetMode, 0x29, Layout::Planar, 800, 600, 1, 100, false, kVgaOnly},
    {ModeCall::SetMode, 0x5B, Layout::Planar, 800, 600, 1, 100, false, kVgaOnly},
    {ModeCall::SetMode, 0x58, Layout::Planar, 800, 600, 1, 100, false, kVgaOnly},
    {ModeCall::Everex, 0x02, Layout::Planar, 800, 600, 1, 100, false, kVgaOnly},
    {ModeCall::VideoSeven, 0x60, Layout::Planar, 752, 410, 1, 94, false, kVgaOnly},
    {ModeCall::VideoSeven, 0x61, Layout::Planar, 720, 540, 1, 90, false, kVgaOnly},
    {ModeCall::VideoSeven, 0x62, Layout::Planar, 800, 600, 1, 100, false, kVgaOnly},
}};

constexpr std::uint8_t kEverexMode = 0x70;

using PaletteTable = std::array<std::uint8_t, 16>;
// The EGA's 64-colour (rgbRGB) values of the 16 standard colours.
constexpr PaletteTable kPalette16 = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// 200-line modes: the monitor takes bit 4 as intensity (IRGB).
constexpr PaletteTable kPalette200 = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                      0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr PaletteTable kPaletteCgaFour = {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                                          0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr PaletteTable kPaletteMono200 = {0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                                          0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
constexpr PaletteTable kPaletteMono = {0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                       0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
constexpr PaletteTable kPaletteMonoText = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                           0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

const PaletteTable& defaultPalette(const ModeEntry& entry) {
    if (entry.number == 0x07 && entry.call == ModeCall::SetMode) return kPaletteMonoText;
    switch (entry.layout) {
        case Layout::CgaFour:
            return kPaletteCgaFour;
        case Layout::TwoColour:
            return entry.lines200 ? kPaletteMono200 : kPaletteMono;
        case Layout::Planar:
            if (entry.number == 0x11 && entry.call == ModeCall::SetMode) return kPaletteMono;
            return entry.lines200 ? kPalette200 : kPalette16;
        case Layout::Text:
            break;
    }
    return kPalette16;
}

const ModeEntry* findMode(Adapter adapter, ModeCall call, std::uint8_t number) {
    for (const ModeEntry& entry : kModes) {
        if (entry.call == call && entry.number == number && (entry.where & bit(adapter)) != 0)
            return &entry;
    }
    return nullptr;
}

// The CGA BIOS's mode-control bytes for modes 0-6.
constexpr std::array<std::uint8_t, 7> kCgaModeControl = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E};
// The 6845 registers 0-11 of the monochrome 80 × 25 text mode.
constexpr std::array<std::uint8_t, 12> kMonoTextCrtc = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                                        0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

void clearMemory(std::span<std::uint8_t> memory, Layout layout) {
    if (layout == Layout::Text) {
        // Blanks with the normal attribute.
        for (std::size_t i = 0; i + 1 < memory.size(); i += 2) {
            memory[i] = 0x20;
            memory[i + 1] = 0x07;
        }
    } else {
        std::fill(memory.begin(), memory.end(), std::uint8_t{0});
    }
}

std::span<std::uint8_t> plainPart(VideoState& state, std::size_t bytes) {
    return std::span<std::uint8_t>(state.plain).first(std::min(bytes, state.plain.size()));
}

void applyMode(VideoState& state, const ModeEntry& entry, std::uint8_t reported, bool noClear) {
    state.mode = ModeInfo{reported,       entry.layout,
                          entry.width,    entry.height,
                          entry.banks,    entry.columns,
                          entry.lines200, entry.call == ModeCall::SetMode && entry.number == 0x07};
    state.modeNoClear = noClear;
    switch (state.adapter) {
        case Adapter::Vga:
        case Adapter::Ega: {
            state.planar.resetRegisters();
            state.palette = defaultPalette(entry);
            state.overscan = 0;
            state.attributeDataNext = false;
            if (!noClear) {
                state.planar.clearPlanes();
                clearMemory(plainPart(state, 32768), entry.layout);
            }
            break;
        }
        case Adapter::Hercules:
            // Text, video on, blinking; the configuration switch is not the BIOS's business.
            state.hercModeControl = 0x29;
            std::copy(kMonoTextCrtc.begin(), kMonoTextCrtc.end(), state.hercCrtc.begin());
            clearMemory(plainPart(state, kMonoTextBytes), Layout::Text);
            break;
        case Adapter::Genius:
            // The card's BIOS takes it back from the full page to its BIOS picture.
            state.geniusControl = 0;
            if (state.mode.monochrome) {
                state.geniusMonoControl = 0x29;
                clearMemory(std::span<std::uint8_t>(state.geniusText(), kMonoTextBytes),
                            Layout::Text);
                break;
            }
            [[fallthrough]];
        default: {
            const bool fourHundred = entry.number == 0x40;
            state.cgaModeControl =
                fourHundred ? 0x1E : kCgaModeControl[std::min<std::size_t>(entry.number, 6)];
            state.cgaColourSelect = entry.number == 0x06 || fourHundred ? 0x3F : 0x30;
            state.attModeControl2 = fourHundred ? 0x01 : 0x00;
            // The AMDEK card's BIOS takes it back to its CGA picture.
            state.amdekControl = 0;
            clearMemory(plainPart(state, state.adapter == Adapter::Cga ? 16384 : 32768),
                        entry.layout);
            break;
        }
    }
    state.updateWindows();
}

void setMode(VideoState& state, const Regs& regs) {
    std::uint8_t number = regs.al();
    bool noClear = false;
    if (state.egaClass()) {
        // The EGA and VGA BIOS keep display memory when AL bit 7 is set.
        noClear = (number & 0x80) != 0;
        number &= 0x7F;
    }
    const ModeEntry* entry = number == kEverexMode && state.egaClass()
                                 ? findMode(state.adapter, ModeCall::Everex, regs.bl())
                                 : findMode(state.adapter, ModeCall::SetMode, number);
    if (entry != nullptr) applyMode(state, *entry, number, noClear);
}

void getMode(const VideoState& state, Regs& regs) {
    regs.setAl(static_cast<std::uint8_t>(state.mode.number | (state.modeNoClear ? 0x80 : 0x00)));
    regs.setAh(state.mode.columns);
    regs.setBh(0);
}

// Function 0Bh: BH = 0 sets the background (graphics) or border (text) colour, BH = 1 selects
// the four-colour palette.
void setColours(VideoState& state, std::uint8_t which, std::uint8_t value) {
    if (state.adapter == Adapter::Hercules) return;
    if (!state.egaClass()) {
        if (which == 0)
            state.cgaColourSelect =
                static_cast<std::uint8_t>((state.cgaColourSelect & 0xE0) | (value & 0x1F));
        if (which == 1)
            state.cgaColourSelect =
                static_cast<std::uint8_t>((state.cgaColourSelect & 0xDF) | ((value & 1) << 5));
        return;
    }
    const ModeInfo& mode = state.mode;
    if (which == 0) {
        const std::uint8_t colour = value & 0x0F;
        // A 200-line monitor takes bit 4 as intensity; the others get the 64-colour value.
        const std::uint8_t palValue =
            mode.lines200 ? static_cast<std::uint8_t>((colour & 0x07) | ((colour & 0x08) << 1))
                          : kPalette16[colour];
        state.overscan = palValue;
        if (mode.layout != Layout::Text) state.palette[0] = palValue;
    } else if (which == 1 && mode.layout == Layout::CgaFour) {
        const std::uint8_t first = (value & 1) != 0 ? 0x13 : 0x12;
        for (int i = 0; i < 3; ++i)
            state.palette[static_cast<std::size_t>(i) + 1] =
                static_cast<std::uint8_t>(first + 2 * i);
    }
}

void paletteFunction(VideoState& state, const Regs& regs) {
    if (!state.egaClass()) return;
    switch (regs.al()) {
        case 0x00:
            if (regs.bl() < state.palette.size()) state.palette[regs.bl()] = regs.bh() & 0x3F;
            if (regs.bl() == 0x11) state.overscan = regs.bh() & 0x3F;
            break;
        case 0x01:
            state.overscan = regs.bh() & 0x3F;
            break;
        default:
            break;  // 02h needs its table: setAllPaletteRegisters
    }
}

void egaInformation(const VideoState& state, Regs& regs) {
    if (!state.egaClass()) return;
    regs.setBh(state.mode.monochrome ? 1 : 0);
    regs.setBl(3);     // 256 KB
    regs.setCh(0);     // feature bits
    regs.setCl(0x09);  // switches: enhanced colour display, high-resolution mode
}

void displayCombination(VideoState& state, Regs& regs) {
    if (state.adapter != Adapter::Vga) return;
    if (regs.al() == 0x00) {
        regs.setBl(state.activeDisplay);
        regs.setBh(state.alternateDisplay);
        regs.setAl(0x1A);
    } else if (regs.al() == 0x01) {
        state.activeDisplay = regs.bl();
        state.alternateDisplay = regs.bh();
        regs.setAl(0x1A);
    }
}

}  // namespace

void biosVideoCall(VideoState& state, Regs& regs) {
    switch (regs.ah()) {
        case 0x00:
            setMode(state, regs);
            break;
        case 0x0B:
            setColours(state, regs.bh(), regs.bl());
            break;
        case 0x0F:
            getMode(state, regs);
            break;
        case 0x10:
            paletteFunction(state, regs);
            break;
        case 0x12:
            if (regs.bl() == 0x10) egaInformation(state, regs);
            break;
        case 0x1A:
            displayCombination(state, regs);
            break;
        case 0x6F:
            if (regs.al() == 0x05 && state.adapter == Adapter::Vga) {
                if (const ModeEntry* entry =
                        findMode(state.adapter, ModeCall::VideoSeven, regs.bl())) {
                    applyMode(state, *entry, regs.bl(), false);
                }
            }
            break;
        default:
            break;
    }
}

void biosSetAllPalette(VideoState& state, std::span<const std::uint8_t, 17> registers) {
    if (!state.egaClass()) return;
    for (std::size_t i = 0; i < state.palette.size(); ++i) state.palette[i] = registers[i] & 0x3F;
    state.overscan = registers[16] & 0x3F;
}

}  // namespace talven::platform
