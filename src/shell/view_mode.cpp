// View mode: the resting state between commands. Every key ends with a redraw of the window,
// which also wipes whatever a key left on the screen (the greeting, a panel, the grid).

#include "shell/view_mode.h"

#include <cstdint>

#include "alter/image_command.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "display/view_moves.h"
#include "draw/draw_commands.h"
#include "draw/fat_bits.h"
#include "draw/typing.h"
#include "files/file_commands.h"
#include "shell/display_commands.h"
#include "shell/menu_loop.h"
#include "shell/menu_tree.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

constexpr char kGreeting[] = "\r\nPress the \"/\" key to return to menu\r\n";
constexpr int kGreetingX = 64;
constexpr int kGreetingY = 32;

// A letter hot key: its key position and its character, in either case or with Ctrl. A
// character from the keystroke stream has no key position and counts by its character alone;
// the Alt forms have no character and do not count.
struct LetterKey {
    std::uint8_t scan;
    char letter;  // upper case
};
constexpr LetterKey kImageKey{scancode::kI, 'I'};
constexpr LetterKey kReadKey{scancode::kR, 'R'};
constexpr LetterKey kSaveKey{scancode::kS, 'S'};
constexpr LetterKey kMergeKey{scancode::kM, 'M'};
constexpr LetterKey kNameKey{scancode::kN, 'N'};

bool isLetter(const KeyEvent& key, LetterKey letter) {
    const std::uint8_t c = key.character();
    const bool letterCharacter = c == static_cast<std::uint8_t>(letter.letter) ||
                                 c == static_cast<std::uint8_t>(letter.letter + 0x20) ||
                                 c == static_cast<std::uint8_t>(letter.letter - 0x40);
    return letterCharacter && (key.scan() == letter.scan || key.scan() == 0);
}

// N toggles the file name whatever the shift keys: any key on its position, Alt-N included.
bool isNameKey(const KeyEvent& key) {
    return key.scan() == kNameKey.scan || (key.scan() == 0 && isLetter(key, kNameKey));
}

// Alt-T: TYPE. Alt-Z: FAT BITS; view mode goes on after them.
void typeKey(System& system) {
    typeCommand(system);
}
void fatBitsKey(System& system) {
    editFatBits(system);
}
// Alt-L: DRAW LINE; view mode goes on after it.
void drawLineKey(System& system) {
    drawLineCommand(system);
}
// I: the IMAGE alteration list; view mode goes on after it.
void imageListKey(System& system) {
    imageCommand(system);
}
// R, S, M: FILE READ, SAVE and MERGE; view mode goes on after them.
void readKeyCommand(System& system) {
    fileReadCommand(system);
}
void saveKeyCommand(System& system) {
    fileSaveCommand(system);
}
void mergeKeyCommand(System& system) {
    fileMergeCommand(system);
}

// One key of view mode, apart from the redraw that follows every key.
void viewModeKey(System& system, const KeyEvent& key) {
    if (viewMoveKey(system, key)) return;
    switch (key.index) {
        case key::kEsc:
            blip(system);
            blop(system);
            resumeMenu();
        case key::kEnter:
            blip(system);
            blop(system);
            return;
        case key::kSlash:
        case key::kF9:
            enterRootMenu();
        case key::kF1:
            blip(system);
            showViewModeHelp(system);
            return;
        case key::kF3:
            cycleBorder(system);
            return;
        case key::kF4:
            cyclePalette(system);
            return;
        // The CGA rows of the video list go on in view mode themselves, like every row.
        case key::kF5:
            cgaHighRow(system);
        case key::kF6:
            cgaMedRow(system);
        case key::kF10:
            runMenu(system, quitMenu(), 0);
            abortToView();
        case key::kF2:
        case key::kF7:
        case key::kF8:
        case key::kDot:
            return;
        default:
            break;
    }
    switch (key.code) {
        case keycode::kAltT:
            typeKey(system);
            return;
        case keycode::kAltZ:
            fatBitsKey(system);
            return;
        case keycode::kAltL:
            drawLineKey(system);
            return;
        case keycode::kCtrlB:
            runMenu(system, breakpointMenu(), 0);
            abortToView();
        default:
            break;
    }
    if (isNameKey(key)) {
        system.display.showName = !system.display.showName;
    } else if (isLetter(key, kImageKey)) {
        imageListKey(system);
    } else if (isLetter(key, kReadKey)) {
        readKeyCommand(system);
    } else if (isLetter(key, kSaveKey)) {
        saveKeyCommand(system);
    } else if (isLetter(key, kMergeKey)) {
        mergeKeyCommand(system);
    }
}

}  // namespace

void viewMode(System& system) {
    refreshWindow(system);
    setTextCursor(system, kGreetingX, kGreetingY, kGreetingX);
    showText(system, kGreeting);
    system.text.leftMargin = 0;
    for (;;) {
        viewModeKey(system, readKey(system));
        refreshWindow(system);
    }
}

}  // namespace talven
