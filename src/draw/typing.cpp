#include "draw/typing.h"

#include <cstdint>

#include "core/system.h"
#include "display/glyph_renderer.h"
#include "display/refresh.h"
#include "draw/pointer.h"
#include "ui/keys.h"

namespace talven {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr int kCellPels = 8;
constexpr int kLinePels = 14;

// The text scale is the render scale only while a typed character is drawn, so that whatever
// else TYPE shows (the help panel, the coordinates, the panels of a break) keeps its size, and
// no way out of the command can leave it in force.
class TypingScale {
public:
    explicit TypingScale(System& system) : fonts_(system.fonts) {
        const std::uint16_t scale = system.settings.textScale();
        fonts_.renderScale = scale > 0xFF ? 1 : static_cast<std::uint8_t>(scale);
    }
    ~TypingScale() { fonts_.renderScale = 1; }
    TypingScale(const TypingScale&) = delete;
    TypingScale& operator=(const TypingScale&) = delete;

private:
    Fonts& fonts_;
};

// The first corner (and lastStart) at the pointer, as a chosen point: F7 comes back to the
// last character typed.
void anchorAtPointer(System& system, const PagePoint& at) {
    Range& r = system.pointer.range;
    r.startByte = at.byte;
    r.startBit = at.bit;
    r.startRow = at.row;
    r.lastStart = {system.display.viewBand, system.display.viewOffset, system.pointer.pointerX,
                   system.pointer.pointerY};
}

}  // namespace

bool typeKeyHook(System& system, const KeyEvent& key) {
    PointerState& p = system.pointer;
    const PagePoint at = pointerPagePosition(system);
    anchorAtPointer(system, at);
    system.text.x = p.pointerX;
    system.text.y = p.pointerY;
    removePointer(system);
    const std::uint8_t c = key.character();
    if (c == kBackspace) {
        p.pointerX = static_cast<std::int16_t>(p.pointerX - kCellPels);
    } else {
        {
            const TypingScale scale(system);
            drawScreenGlyph(system, c);
            drawGlyph(system, c, at.pel(), at.row);
        }
        p.pointerX = static_cast<std::int16_t>(p.pointerX + kCellPels);
    }
    pointerEdgeRule(system, key);
    return false;
}

void typeCommand(System& system) {
    Fonts& fonts = system.fonts;
    for (;;) {
        refreshWindow(system);
        fonts.currentFont = fonts.rememberedFont;
        const KeyEvent key = pointerLoop(system, PointerMode::Type);
        if (key.index != key::kEnter) return;  // Esc or F2
        PointerState& p = system.pointer;
        p.pointerX = 0;
        p.pointerY = static_cast<std::int16_t>(p.pointerY + kLinePels);
        pointerEdgeRule(system, key);
    }
}

}  // namespace talven
