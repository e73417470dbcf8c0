/*
 * Edits single page pels through the magnified view. editFatBits switches the view on and then
 * waits in pointerLoop, handling Enter and Esc itself, while the space bar is handled in
 * fatBitsKeyHook, which returns false so that the loop goes on. Both keys end in
 * setPelUnderPointer, which finds the pel from the window position and the pointer, writes its bit
 * in the page and redraws the window.
 */
#include "draw/fat_bits.h"

#include <cstdint>
#include <optional>

#include "core/system.h"
#include "display/refresh.h"
#include "draw/pointer.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

constexpr char kFatBitsPrompt[] =
    " Move the pointer to the dot.\n"
    " Press enter to turn on fat bit.\n"
    " Press space bar to turn off fat bit.\n"
    " (press Alt-C to clear this message ";
constexpr int kMagnification = 8;

// The magnified view for the length of the command, however it ends.
class MagnifiedView {
public:
    explicit MagnifiedView(DisplayState& display) : display_(display) { display_.magnified = true; }
    ~MagnifiedView() { display_.magnified = false; }
    MagnifiedView(const MagnifiedView&) = delete;
    MagnifiedView& operator=(const MagnifiedView&) = delete;

private:
    DisplayState& display_;
};

struct PagePel {
    std::int32_t row = 0;
    std::int32_t pel = 0;
};

// The page pel under the pointer: the window's top row plus a row for every eight lines, the
// window's left pel plus a pel for every eight screen pels. Nothing off the page.
std::optional<PagePel> pelUnderPointer(const System& system) {
    const DisplayState& d = system.display;
    const PointerState& p = system.pointer;
    const std::int32_t rowBytes = system.page.rowBytes();
    const std::int32_t topRow =
        std::int32_t{d.viewBand} * system.page.rowsPerBand() + d.viewOffset / rowBytes;
    // viewOffset is a byte offset into the band, so it splits into rows and a byte column: with 80
    // bytes a row, offset 165 is row 2, column 5. A pointerX of 20 then gives pel 5 * 8 + 20 / 8 =
    // 42.
    const std::int32_t leftColumn = d.viewOffset % rowBytes;
    const PagePel at{topRow + p.pointerY / kMagnification,
                     leftColumn * 8 + p.pointerX / kMagnification};
    // The pointer is tested for negative values itself because division truncates towards zero: a
    // pointerY of -3 would give 0 and pass as the top row.
    if (p.pointerX < 0 || p.pointerY < 0 || at.row < 0 || at.row >= system.page.pageRows ||
        at.pel >= rowBytes * 8) {
        return std::nullopt;
    }
    return at;
}

void setPelUnderPointer(System& system, bool lit) {
    const std::optional<PagePel> at = pelUnderPointer(system);
    if (at) {
        PageStore& page = system.page;
        // The band is chosen before mapPrimary, as the byte offset below counts from the start of
        // that band.
        page.primaryBand = static_cast<std::int16_t>(at->row / page.rowsPerBand());
        std::uint8_t* band = page.mapPrimary();
        std::uint8_t& byte =
            band[static_cast<std::size_t>(at->row % page.rowsPerBand()) * page.rowBytes() +
                 static_cast<std::size_t>(at->pel / 8)];
        // The leftmost pel is the top bit: pel 42 is in byte 5 with mask 0x80 >> 2 = 0x20.
        const auto bit = static_cast<std::uint8_t>(0x80 >> (at->pel % 8));
        byte = static_cast<std::uint8_t>(lit ? byte | bit : byte & ~bit);
    }
    refreshWindow(system);
}

}  // namespace

bool fatBitsKeyHook(System& system, const KeyEvent& key) {
    if (key.character() == ' ' || key.scan() == scancode::kSpace) setPelUnderPointer(system, false);
    return false;
}

void editFatBits(System& system) {
    {
        const MagnifiedView view(system.display);
        refreshWindow(system);
        setTextCursor(system, 0, 0, 0);
        refreshWindow(system);
        showBox(system, kFatBitsPrompt);
        for (;;) {
            const KeyEvent key = pointerLoop(system, PointerMode::FatBits);
            if (key.index == key::kEsc) break;
            if (key.index == key::kEnter) setPelUnderPointer(system, true);
        }
    }
    // The inner block has closed, so the destructor of `view` has already cleared `magnified`; a
    // redraw inside the block would still be magnified.
    refreshWindow(system);
}

}  // namespace talven
