// The pointer loop. The pointer is drawn by exclusive-or before every key read and stays on
// the screen until it is drawn again elsewhere or a refresh paints over it; the display
// state's pointer-drawn flag, which every refresh clears, tells which.

#include "draw/pointer.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/exit_path.h"
#include "core/startup_state.h"
#include "core/system.h"
#include "core/tones.h"
#include "display/refresh.h"
#include "display/view_moves.h"
#include "draw/draw_commands.h"
#include "draw/fat_bits.h"
#include "draw/range.h"
#include "draw/screen_marks.h"
#include "draw/soft_font_typing.h"
#include "draw/typing.h"
#include "ui/help.h"
#include "ui/option_commands.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// The hand, tip at the top-left pel.
constexpr PointerImage kHand = {
    0xFC000000, 0xC3000000, 0xC0C00000, 0x30300000, 0x0C0C0000, 0x03030000, 0x00C0C000, 0x00303000,
    0x00FFFC00, 0x03E03FC0, 0x0C0000F0, 0x3C0F8030, 0x33F8C03C, 0x3038E00C, 0x3FFE300F, 0x30033003,
    0x0FFF8C03, 0x0C00CC03, 0x03FF800F, 0x00C00073, 0x003C0383, 0x00031C1C, 0x0000E0E0, 0x0000FF00,
};

constexpr std::uint32_t reverseBits(std::uint32_t v) {
    std::uint32_t r = 0;
    for (int i = 0; i < 32; ++i) {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}

constexpr PointerImage mirrored(const PointerImage& image) {
    PointerImage out{};
    for (std::size_t i = 0; i < image.size(); ++i) out[i] = reverseBits(image[i]);
    return out;
}

constexpr PointerImage flipped(const PointerImage& image) {
    PointerImage out{};
    for (std::size_t i = 0; i < image.size(); ++i) out[i] = image[image.size() - 1 - i];
    return out;
}

constexpr std::array<PointerImage, 4> kImages = {kHand, mirrored(kHand), flipped(kHand),
                                                 flipped(mirrored(kHand))};

// Right of this pel column the mirrored hand is drawn to the left of the tip, below this line
// the flipped hand above it, so that the hand always stays on the screen.
constexpr int kMirrorFromX = 320;
constexpr int kFlipFromY = 100;

// The hooks of each mode. The modes whose commands are not written yet have none: their keys
// go nowhere and the loop ends only on Enter, F2 or Esc. A mode added to PointerMode without
// its case here is a -Wswitch warning, which the dev build makes an error.
constexpr PointerModeHooks hooksOf(PointerMode mode) {
    switch (mode) {
        case PointerMode::Point:
            return {};
        case PointerMode::Range:
            return {rangeHighlightHook, {}};
        case PointerMode::BoxOutline:
            return {outlineHighlightHook, {}};
        case PointerMode::RubberLine:  // DRAW LINE
            return {rubberLineHook, {}};
        case PointerMode::Type:  // TYPE
            return {typeKeyHook, {}};
        case PointerMode::FatBits:  // FAT BITS
            return {fatBitsKeyHook, {}};
        case PointerMode::Ellipse:  // DRAW ELLIPSE
            return {rubberEllipseHook, {}};
        case PointerMode::SoftFont:  // HP soft font typing
            return {softFontKeyHook, softFontAfterMove};
        case PointerMode::Dots:  // DRAW POINT
            return {etchHook, {}};
    }
    return {};
}

constexpr int kCoordinatesX = 520;
constexpr int kCoordinatesY = 0;
constexpr int kPromptX = 0;
constexpr int kPromptY = 0;

// Pushed off the left edge, the window scrolls back one screen width only when it is more
// than this many bytes from the page's left margin.
constexpr int kLeftScrollColumns = 24;

int maxX(const System& system) {
    return 8 * system.display.lineBytes - 1;
}
int maxY(const System& system) {
    return system.display.screenLines() - 1;
}

void clampPointer(System& system) {
    PointerState& p = system.pointer;
    p.pointerX = static_cast<std::int16_t>(std::clamp<int>(p.pointerX, 0, maxX(system)));
    p.pointerY = static_cast<std::int16_t>(std::clamp<int>(p.pointerY, 0, maxY(system)));
}

void xorImage(System& system, PointerImageKind kind, int left, int top) {
    const PointerImage& image = pointerImage(kind);
    ScreenXor screen(system);
    const int column = left >= 0 ? left / 8 : (left - 7) / 8;
    const int shift = left - column * 8;
    for (int r = 0; r < kPointerHeight; ++r) {
        // The row across five bytes, shifted right by the pel in the first byte.
        const std::uint64_t bits =
            (std::uint64_t{image[static_cast<std::size_t>(r)]} << 8) >> shift;
        for (int k = 0; k < 5; ++k) {
            screen.flipByte(top + r, column + k,
                            static_cast<std::uint8_t>(bits >> (32 - 8 * k) & 0xFF));
        }
    }
}

// Alt-F10 and Alt-F1 … Alt-F4: the font slot, as the current and the remembered font; an
// empty slot is refused with three blops. A blip follows either way.
void selectFontKey(System& system, int slot) {
    takeFontSlot(system, slot);
    blip(system);
}

void goToMark(System& system, const WindowMark& mark) {
    system.display.viewBand = mark.viewBand;
    system.display.viewOffset = mark.viewOffset;
    system.pointer.pointerX = mark.pointerX;
    system.pointer.pointerY = mark.pointerY;
    clampPointer(system);
    refreshUnderPointer(system);
}

// A movement key: moves the pointer (and for some keys the window). False for other keys.
bool movePointer(System& system, const KeyEvent& key) {
    PointerState& p = system.pointer;
    const StepSize size = stepSize(key);
    auto pick = [size](int normal, int fine, int fast) {
        return size == StepSize::Fine ? fine : size == StepSize::Fast ? fast : normal;
    };
    int x = p.pointerX;
    int y = p.pointerY;
    switch (key.index) {
        case key::kLeft:
            x -= pick(8, 1, 40);
            break;
        case key::kRight:
            x += pick(8, 1, 40);
            break;
        case key::kUp:
            y -= pick(2, 1, 10);
            break;
        case key::kDown:
            y += pick(2, 1, 10);
            break;
        case key::kPgUp:
            y -= 16;
            break;
        case key::kPgDn:
            y += 16;
            break;
        case key::kHome:
            x = 0;
            y = 0;
            break;
        case key::kEnd:
            x = maxX(system);
            y = maxY(system);
            break;
        case key::kCtrlHome:
            windowToTopLeft(system);
            refreshUnderPointer(system);
            x = 0;
            y = 0;
            break;
        case key::kCtrlEnd:
            system.display.viewBand = system.display.scrollLimitBand;
            system.display.viewOffset = system.display.scrollLimitOffset;
            refreshUnderPointer(system);
            x = maxX(system);
            y = maxY(system);
            break;
        case key::kCtrlLeft:
            x -= maxX(system) - 8;
            break;
        case key::kCtrlRight:
            x += maxX(system) - 8;
            break;
        case key::kCtrlPgUp:
            y -= maxY(system) - 8;
            break;
        case key::kCtrlPgDn:
            y += maxY(system) - 8;
            break;
        default:
            return false;
    }
    p.pointerX = static_cast<std::int16_t>(x);
    p.pointerY = static_cast<std::int16_t>(y);
    return true;
}

}  // namespace

const PointerImage& pointerImage(PointerImageKind kind) {
    return kImages[static_cast<std::size_t>(kind)];
}

PagePoint pointerPagePosition(System& system) {
    const DisplayState& d = system.display;
    PointerState& p = system.pointer;
    Range& r = system.pointer.range;
    const std::int32_t rowBytes = system.page.rowBytes();
    const std::int32_t topRow =
        std::int32_t{d.viewBand} * system.page.rowsPerBand() + d.viewOffset / rowBytes;
    const std::int32_t leftColumn = d.viewOffset % rowBytes;
    const std::int32_t row = topRow + p.pointerY;
    const std::int32_t pel = leftColumn * 8 + p.pointerX;

    if (r.floating) {
        std::int32_t cornerPel = pel - r.floatPels;
        if (cornerPel < 0) cornerPel = 0;
        if (cornerPel / 8 >= rowBytes) cornerPel = (rowBytes - 1) * 8;
        r.startByte = static_cast<std::int16_t>(cornerPel / 8);
        r.startBit = static_cast<std::int16_t>(cornerPel % 8);
        const std::int32_t lastRow = std::max<std::int32_t>(system.page.pageRows - 1, 0);
        r.startRow = static_cast<std::int16_t>(std::clamp(row - r.floatRows, 0, lastRow));
    }
    if (!(r.floating && r.floatKeepsDistance)) {
        r.floatPels = pel - (std::int32_t{r.startByte} * 8 + r.startBit);
        r.floatRows = row - r.startRow;
    }
    return {static_cast<std::int16_t>(pel / 8), static_cast<std::int16_t>(pel % 8),
            static_cast<std::int16_t>(row)};
}

void drawPointer(System& system) {
    debugPoint(system, 9);
    DisplayState& d = system.display;
    PointerState& p = system.pointer;
    if (!d.geometrySet) return;
    if (d.pointerDrawn) {
        xorImage(system, static_cast<PointerImageKind>(p.drawnImage), p.drawnLeft, p.drawnTop);
    }
    int image = 0;
    int left = p.pointerX;
    int top = p.pointerY;
    if (p.pointerX >= kMirrorFromX) {
        image |= static_cast<int>(PointerImageKind::Mirrored);
        left -= kPointerWidth;
    }
    if (p.pointerY >= kFlipFromY) {
        image |= static_cast<int>(PointerImageKind::Flipped);
        top -= kPointerHeight;
    }
    xorImage(system, static_cast<PointerImageKind>(image), left, top);
    p.drawnImage = static_cast<std::uint8_t>(image);
    p.drawnLeft = left;
    p.drawnTop = top;
    d.pointerDrawn = true;
}

void removePointer(System& system) {
    DisplayState& d = system.display;
    PointerState& p = system.pointer;
    if (!d.pointerDrawn) return;
    xorImage(system, static_cast<PointerImageKind>(p.drawnImage), p.drawnLeft, p.drawnTop);
    d.pointerDrawn = false;
}

void refreshUnderPointer(System& system) {
    refreshWindow(system);
    system.pointer.highlightDrawn = false;
}

void pointerEdgeRule(System& system, const KeyEvent& key) {
    DisplayState& d = system.display;
    PointerState& p = system.pointer;
    const std::int32_t rowBytes = system.page.rowBytes();
    const int mx = maxX(system);
    const int my = maxY(system);
    const std::int32_t rowStep = (d.magnified ? 4 : 16) * rowBytes;
    if (p.pointerX < 0) {
        if (d.viewOffset % rowBytes > kLeftScrollColumns) {
            p.pointerX = static_cast<std::int16_t>(p.pointerX + mx);
            moveBack(system, d.lineBytes);
        } else {
            p.pointerX = 0;
        }
    } else if (p.pointerX > mx) {
        p.pointerX = static_cast<std::int16_t>(mx - 1);
        const StepSize size = stepSize(key);
        moveForward(system, size == StepSize::Fine ? 1 : size == StepSize::Fast ? 24 : 8);
    } else if (p.pointerY < 0) {
        p.pointerY = 0;
        moveBack(system, static_cast<std::uint16_t>(rowStep));
    } else if (p.pointerY > my) {
        p.pointerY = static_cast<std::int16_t>(my);
        moveForward(system, static_cast<std::uint16_t>(rowStep));
    } else {
        return;
    }
    clampPointer(system);
    refreshUnderPointer(system);
}

void showPointerCoordinates(System& system) {
    const PagePoint at = pointerPagePosition(system);
    std::int32_t column = at.pel();
    std::int32_t row = at.row;
    if (system.display.magnified) {
        // The magnified view shows each page pel as 8 x 8 screen pels: the pel under the
        // pointer lies pointerX / 8 pels and pointerY / 8 rows from the window's corner.
        const DisplayState& d = system.display;
        const std::int32_t rowBytes = system.page.rowBytes();
        const std::int32_t topRow =
            std::int32_t{d.viewBand} * system.page.rowsPerBand() + d.viewOffset / rowBytes;
        column = (d.viewOffset % rowBytes) * 8 + system.pointer.pointerX / 8;
        row = topRow + system.pointer.pointerY / 8;
    }
    // Four characters each, leading zeros blank, the last digit always shown. Rows reach 32767:
    // past 9999 the first character counts the thousands on in letters (A for 10, B for 11 …),
    // so that 12345 shows as C345 and no such number can pass for a four-digit one.
    std::array<char, 9> field{};
    auto put = [&field](std::size_t start, std::int32_t value) {
        value = std::clamp(value, 0, 35999);
        for (int i = 3; i >= 0; --i) {
            const bool blank = i < 3 && value == 0;
            const std::int32_t digit = i == 0 ? value : value % 10;
            field[start + static_cast<std::size_t>(i)] =
                blank ? ' ' : static_cast<char>(digit < 10 ? '0' + digit : 'A' + (digit - 10));
            value /= 10;
        }
    };
    put(0, column);
    field[4] = ',';
    put(5, row);
    const TextCursor saved = system.text;
    setTextCursor(system, kCoordinatesX, kCoordinatesY);
    drawChars(system, std::string_view(field.data(), field.size()), static_cast<int>(field.size()));
    system.text = saved;
}

void showPointerPrompt(System& system, std::string_view text) {
    setTextCursor(system, kPromptX, kPromptY, kPromptX);
    showBox(system, text);
    system.text.leftMargin = 0;
}

KeyEvent pointerLoop(System& system, PointerMode mode) {
    DisplayState& d = system.display;
    PointerState& p = system.pointer;
    const PointerModeHooks hooks = hooksOf(mode);
    const bool typing = mode == PointerMode::Type || mode == PointerMode::SoftFont;
    p.highlightDrawn = false;
    clampPointer(system);

    for (;;) {
        drawPointer(system);
        if (p.showCoordinates) showPointerCoordinates(system);
        const KeyEvent key = readKey(system);
        // A key handled inside readKey (Alt-F, Alt-V, Alt-B) may have redrawn the screen.
        if (!d.pointerDrawn) p.highlightDrawn = false;

        const std::uint8_t c = key.character();
        const std::uint8_t scan = key.scan();
        const bool fontKey = c == 0 && ((scan >= scancode::kAltF1 && scan <= scancode::kAltF4) ||
                                        scan == scancode::kAltF10);
        // Keys that only the mode's hook acts on: "/" and "?", the font keys, "." while typing,
        // the space bar of the fat-bits editor, Insert where there is a range.
        const bool forHook =
            c == '/' || c == '?' || fontKey || (typing && (key.index == key::kDot || c == '.')) ||
            (mode == PointerMode::FatBits && (c == ' ' || scan == scancode::kSpace)) ||
            (mode != PointerMode::Point && scan == scancode::kInsert);
        bool toHook = false;
        if (key.index == key::kEsc) {
            refreshUnderPointer(system);
            return key;
        } else if (forHook) {  // NOLINT(bugprone-branch-clone)
            // To the hook, as every key the chain does not know, but ahead of the keys below
            // that these would be taken for ("." for F8).
            toHook = true;
        } else if (key.index == key::kF1) {
            showHelp(system, kHelpRange);  // it redraws the window when it ends
            p.highlightDrawn = false;
        } else if (key.code == keycode::kAltC) {
            refreshUnderPointer(system);
        } else if (key.code == keycode::kAltI) {
            p.showCoordinates = !p.showCoordinates;
        } else if (key.index == key::kF7) {
            goToMark(system, p.range.lastStart);
            toHook = true;
        } else if (mode != PointerMode::Point && scan == scancode::kDelete) {
            p.range.floating = !p.range.floating;
            toHook = true;
        } else if (key.index == key::kF2 || key.index == key::kEnter) {
            return key;
        } else if (key.index == key::kF8 || key.index == key::kDot || c == '.') {
            // Outside the typing modes "." is F8. It is tested after Delete: with NumLock on,
            // the keypad's Del key brings "." too.
            goToMark(system, p.range.lastEnd);
            toHook = true;
        } else if (movePointer(system, key)) {
            pointerEdgeRule(system, key);
            if (mode == PointerMode::SoftFont && hooks.afterMove != nullptr) {
                hooks.afterMove(system);
            }
            toHook = !typing;
        } else {
            toHook = true;
        }
        if (!toHook) continue;

        // The hook step.
        if (fontKey) {
            selectFontKey(system, scan == scancode::kAltF10 ? 0 : scan - scancode::kAltF1 + 1);
            continue;
        }
        if (hooks.onKey != nullptr && hooks.onKey(system, key)) return key;
    }
}

}  // namespace talven
