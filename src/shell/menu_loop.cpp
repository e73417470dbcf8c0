/*
 * Runs the menus as nested calls: runMenu shows one level, waits for a choice, and either runs a
 * leaf's command or calls itself for a submenu, so Esc or an ended command returns to the level
 * above. showLevel redraws a level from the node's strip, the highlighted child's help and the
 * marker position. The item index and the marker's pel position go together at 64 pels per item,
 * so code that sets the index also resets the marker. Commands may end by throwing, and runLeaf
 * turns that into staying on the level or leaving it; runMenu itself catches nothing, so other
 * exceptions unwind the open levels.
 */
#include "shell/menu_loop.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/exit_path.h"
#include "core/startup_state.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "platform/ascii.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

constexpr char kNotInstalledText[] =
    "TALVEN is an evolving program. As such\n"
    "some features have not been installed\n"
    "yet. You have chosen an item which, as\n"
    "of this release, is not complete. The\n"
    "feature will be included as soon as it\n"
    "is finished. Please refer DOC files\n"
    "for information on how to receive the\n"
    "latest release of TALVEN.\n"
    "    Thank you for your patience.\n"
    "     PRESS ANY KEY TO CONTINUE";

constexpr int kLineCells = 79;
constexpr int kItemCells = 7;
constexpr int kMarkerLine = 13;
constexpr int kMarkerPels = 40;
constexpr int kHelpY = 16;

void selectMenuFont(System& system) {
    system.fonts.currentFont = menuFont(system.display);
}

// Clears screen line 13 and draws the mouse marker bar on it.
void drawMarker(System& system, int markerX) {
    const DisplayState& d = system.display;
    if (!d.geometrySet || kMarkerLine >= d.screenLines()) return;
    std::vector<std::uint8_t> line(d.lineBytes, 0);
    // The leftmost pel is the top bit of its byte, and the bar is cut off at the right edge.
    // `markerX` must not be negative. At 4 it sets 0x0F in byte 0, 0xFF in bytes 1 to 4 and 0xF0
    // in byte 5.
    for (int x = markerX; x < markerX + kMarkerPels && x / 8 < d.lineBytes; ++x) {
        line[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    const ScreenAddress at = d.lineAddress(kMarkerLine);
    system.machine.video().writeBlock(at.segment, at.offset, line);
}

std::string_view itemName(const MenuNode& node, int i) {
    const std::size_t start = static_cast<std::size_t>(i) * 8;
    if (start >= node.strip.size()) return {};
    // The last name is not padded, so substr may return fewer than 7 characters: in "NO      YES"
    // item 1 starts at column 8 and gives YES.
    std::string_view name = node.strip.substr(start, kItemCells);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

void showLevel(System& system, const MenuNode& node, int index, int markerX) {
    selectMenuFont(system);
    setTextCursor(system, 0, 0, 0);
    // The strip has to be drawn before the cells are inverted, or it would overwrite the
    // highlight.
    drawChars(system, node.strip, kLineCells);
    setTextCursor(system, 64 * index, 0, 0);
    invertCells(system, kItemCells);
    drawMarker(system, markerX);
    setTextCursor(system, 0, kHelpY, 0);
    drawChars(system, node.children[static_cast<std::size_t>(index)]->help, kLineCells);
}

// Runs a leaf. True when the level must be left (the command ended with endCommand).
bool runLeaf(System& system, const MenuNode& leaf) {
    try {
        // This call does not return: its endCommand is caught below, so an item without a handler
        // also leaves the level.
        if (leaf.handler == nullptr) notInstalled(system);
        debugPoint(system, 3);
        leaf.handler(system);
    } catch (const ResumeMenu&) {
        return false;
    } catch (const EndCommand&) {
        return true;
    }
    return false;
}

}  // namespace

void notInstalled(System& system) {
    blip(system);
    blop(system);
    blip(system);
    setTextCursor(system, 100, 64, 100);
    showBox(system, kNotInstalledText);
    readKey(system);
    setTextCursor(system, 0, 0, 0);
    refreshWindow(system);
    endCommand();
}

void runMenu(System& system, const MenuNode& node, int index) {
    const int count = static_cast<int>(node.children.size());
    // Without children the clamp would get an upper bound of -1, and showLevel would read a child
    // that does not exist.
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    int markerX = 64 * index;
    for (;;) {
        showLevel(system, node, index, markerX);
        int selected = -1;
        while (selected < 0) {
            bool fromMouse = false;
            const KeyEvent e = readKeyWithSource(system, fromMouse);
            if (fromMouse && (e.index == key::kLeft || e.index == key::kRight)) {
                // Sixteen motion events of 4 pels move the highlight by one item.
                const int direction = e.index == key::kRight ? 1 : -1;
                markerX += 4 * direction;
                if (markerX % 64 == 0) {
                    index = (index + direction + count) % count;
                    markerX = 64 * index;
                    showLevel(system, node, index, markerX);
                } else {
                    // Moving left off item 0 wraps round: with 9 items -4 becomes 572, and fifteen
                    // more steps left reach 512, which is item 8.
                    if (markerX < 0) markerX += 64 * count;
                    if (markerX >= 64 * count) markerX -= 64 * count;
                    drawMarker(system, markerX);
                }
                continue;
            }
            switch (e.index) {
                case key::kLeft:
                    index = (index + count - 1) % count;
                    markerX = 64 * index;
                    showLevel(system, node, index, markerX);
                    break;
                case key::kRight:
                    index = (index + 1) % count;
                    markerX = 64 * index;
                    showLevel(system, node, index, markerX);
                    break;
                case key::kEnter:
                    selected = index;
                    break;
                case key::kEsc:
                    // showLevel switched to the menu font, so Esc puts the remembered one back.
                    system.fonts.currentFont = system.fonts.rememberedFont;
                    return;
                case key::kF1:
                    showHelp(system, kHelpMenus);
                    showLevel(system, node, index, markerX);
                    break;
                case key::kF10:
                    // There is no break here, so abortToView must not return; the key would
                    // otherwise fall into the letter search.
                    abortToView();
                default: {
                    const auto c = static_cast<char>(platform::asciiUpper(e.character()));
                    if (!std::isalnum(static_cast<unsigned char>(c))) break;
                    // The first match from the left wins, so a later name with the same first
                    // character needs the arrow keys or the mouse.
                    for (int i = 0; i < count; ++i) {
                        const std::string_view name = itemName(node, i);
                        if (!name.empty() && name.front() == c) {
                            selected = i;
                            break;
                        }
                    }
                    break;
                }
            }
        }
        // Keeping the choice in `index` means the loop shows the same item highlighted when a
        // submenu returns.
        index = selected;
        markerX = 64 * index;
        const MenuNode& child = *node.children[static_cast<std::size_t>(index)];
        if (child.isLeaf()) {
            showLevel(system, node, index, markerX);
            if (runLeaf(system, child)) return;
        } else {
            runMenu(system, child, 0);
        }
    }
}

}  // namespace talven
