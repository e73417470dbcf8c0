#include "ui/keys.h"

#include <array>
#include <cstdlib>

#include "core/exit_path.h"
#include "core/progress_mark.h"
#include "core/startup_state.h"
#include "core/system.h"
#include "core/unwinds.h"
#include "display/refresh.h"

namespace talven {

namespace {

// Scan codes in key-index order; a scan code not in the table has index 29.
constexpr std::array<std::uint8_t, 29> kKeyTable = {
    0x01, 0x1C, 0x4B, 0x4D, 0x47, 0x48, 0x4F, 0x50, 0x49, 0x51, 0x35, 0x34, 0x3B, 0x3C, 0x3D,
    0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x77, 0x75, 0x73, 0x74, 0x84, 0x76, 0x00,
};

constexpr std::uint8_t kScanEsc = 0x01;
constexpr std::uint8_t kScanC = 0x2E;
constexpr std::uint8_t kFirstKeypadScan = 0x47;
constexpr std::uint8_t kLastKeypadScan = 0x52;
constexpr std::uint8_t kScanAlt1 = 0x78;
constexpr std::uint8_t kScanAlt0 = 0x81;

// pollAbort advances the hourglass after this much work.
constexpr std::uint32_t kAbortTickAmount = 1280;

// A stream that only chains, replays or pauses and never delivers a key (";1" in slot 1, a
// command line of "*") would spin for ever; after this many silent steps in a row it stops.
constexpr int kMaxSilentStreamSteps = 4096;

KeyEvent makeEvent(std::uint16_t code, std::uint8_t step, std::uint8_t shiftBits) {
    KeyEvent e;
    e.code = code;
    e.step = step;
    e.shift = shiftBits;
    return e;
}

std::uint8_t streamByte(const System& system) {
    const KeyInput& keys = system.keys;
    if (keys.source == StreamSource::CommandLine) {
        const auto& line = system.start.commandLine;
        return keys.position < line.size() ? line[keys.position] : 0;
    }
    if (keys.source == StreamSource::Macro) {
        auto slot = system.settings.macroSlot(keys.macroDigit);
        return keys.position < slot.size() ? slot[keys.position] : 0;
    }
    return 0;
}

void startMacro(System& system, int digit) {
    system.keys.source = StreamSource::Macro;
    system.keys.macroDigit = digit;
    system.keys.position = 0;
}

// Step 2.1: one key from the BIOS buffer.
std::optional<KeyEvent> rawKeyboard(System& system) {
    platform::Keyboard& kb = system.machine.keyboard();
    if (!kb.peekKey()) return std::nullopt;
    const std::uint16_t code = kb.readKey();
    const auto scan = static_cast<std::uint8_t>(code >> 8);
    if (scan == kScanEsc && system.keys.streamActive()) {
        stopStream(system);
        abortToView();
    }
    if (code == keycode::kAltQ) exitProgram(system);
    std::uint8_t step = 1;
    if (scan >= kFirstKeypadScan && scan <= kLastKeypadScan) {
        // A held keypad key fills the buffer with repeats; they become one faster event.
        while (auto next = kb.peekKey()) {
            if (*next != code) break;
            kb.readKey();
            step = 2;
        }
    }
    return makeEvent(code, step, static_cast<std::uint8_t>(kb.shiftFlags() & 0x0F));
}

// Step 2.2: button presses, then motion.
std::optional<KeyEvent> rawMouse(System& system) {
    platform::Mouse& mouse = system.machine.mouse();
    if (mouse.takePresses(platform::MouseButton::Left) > 0) return makeEvent(keycode::kEnter, 0, 0);
    if (mouse.takePresses(platform::MouseButton::Middle) > 0) return makeEvent(keycode::kEsc, 0, 0);
    if (mouse.takePresses(platform::MouseButton::Right) > 0)
        return makeEvent(keycode::kSlash, 0, 0);
    const platform::MouseMotion m = mouse.takeMotion();
    const int h = m.horizontal;
    const int v = m.vertical;
    if (h != 0 && (v == 0 || std::abs(h) >= std::abs(v))) {
        const int a = std::abs(h);
        const std::uint8_t shiftBits = a <= 8 ? 3 : (a <= 15 ? 0 : 4);
        return makeEvent(h > 0 ? keycode::kRight : keycode::kLeft, 0, shiftBits);
    }
    if (v != 0) {
        const int a = std::abs(v);
        const std::uint16_t code = v > 0 ? keycode::kDown : keycode::kUp;
        if (a < 8) return makeEvent(code, 0, 3);
        if (a <= 15) return makeEvent(code, 0, 0);
        return makeEvent(code, 3, 0);
    }
    return std::nullopt;
}

// The "?" escape: wait for a key with a character; Esc stops the stream.
void streamWaitForCharacter(System& system) {
    platform::Keyboard& kb = system.machine.keyboard();
    for (;;) {
        const std::uint16_t code = kb.readKey();
        if ((code >> 8) == kScanEsc) {
            stopStream(system);
            abortToView();
        }
        if ((code & 0xFF) != 0) return;
    }
}

// The "$" escape: pause up to about two seconds or until a key; Esc stops the stream.
void streamPause(System& system) {
    const std::uint16_t code = waitKeyOrTimeout(system);
    if ((code >> 8) == kScanEsc) {
        stopStream(system);
        abortToView();
    }
}

// Step 2.3: one stream character. Escapes that deliver nothing return no event.
std::optional<KeyEvent> rawStream(System& system) {
    KeyInput& keys = system.keys;
    const std::uint8_t c = streamByte(system);
    if (c == 0) {
        stopStream(system);
        return std::nullopt;
    }
    ++keys.position;
    switch (c) {
        case '~':
            return makeEvent(keycode::kEnter, 0, 0);
        case '!':
            return makeEvent(keycode::kEnd, 0, 0);
        case '@':
            return makeEvent(keycode::kHome, 0, 0);
        case '^':
            return makeEvent(keycode::kEsc, 0, 0);
        case '/':
            return makeEvent(keycode::kSlash, 0, 0);
        case '+':
            return makeEvent(0x482B, 0, 0);
        case '-':
            return makeEvent(0x502D, 0, 0);
        case '(':
            return makeEvent(0x4B28, 0, 0);
        case ')':
            return makeEvent(0x4D29, 0, 0);
        case '*':
            keys.source = StreamSource::CommandLine;
            keys.position = 0;
            return std::nullopt;
        case '?':
            streamWaitForCharacter(system);
            return std::nullopt;
        case '$':
            streamPause(system);
            return std::nullopt;
        case ';': {
            const std::uint8_t d = streamByte(system);
            if (d >= '0' && d <= '9' && !system.settings.macroEmpty(d - '0')) {
                startMacro(system, d - '0');
            } else {
                stopStream(system);
            }
            return std::nullopt;
        }
        default:
            return makeEvent(c, 0, 0);
    }
}

struct Sources {
    bool keyboard = false;
    bool mouse = false;
    bool stream = false;
};

// Step 2: the next raw event from the given sources; waits when asked to.
std::optional<KeyEvent> nextRaw(System& system, Sources sources, bool wait) {
    int silentSteps = 0;
    for (;;) {
        const std::uint64_t seen = inputGeneration(system);
        if (sources.keyboard) {
            if (auto e = rawKeyboard(system)) return e;
        }
        if (sources.mouse && system.start.mousePresent) {
            if (auto e = rawMouse(system)) return e;
        }
        if (sources.stream && system.keys.streamActive()) {
            if (auto e = rawStream(system)) return e;
            if (++silentSteps > kMaxSilentStreamSteps) stopStream(system);
            continue;
        }
        if (!wait) return std::nullopt;
        waitForInput(system, seen);
    }
}

// Step 3: the keys every reader gets handled on the way. True when the key was consumed.
bool applyGlobalKey(System& system, const KeyEvent& e) {
    const std::uint8_t scan = e.scan();
    if (e.character() == 0 && scan >= kScanAlt1 && scan <= kScanAlt0) {
        const int digit = scan == kScanAlt0 ? 0 : scan - kScanAlt1 + 1;
        if (!system.settings.macroEmpty(digit)) startMacro(system, digit);
        return true;
    }
    DisplayState& d = system.display;
    switch (e.code) {
        case keycode::kAltG:
            toggleGrid(system);
            return true;
        case keycode::kAltF:
            d.magnified = !d.magnified;
            refreshWindow(system);
            return true;
        case keycode::kAltV:
            if (d.reduction >= 4) {
                d.reduction = 1;
                return false;
            }
            d.reduction = static_cast<std::uint8_t>(d.reduction * 2);
            refreshWindow(system);
            return true;
        case keycode::kAltB:
            if (d.reduction <= 1) {
                d.reduction = 4;
                return false;
            }
            d.reduction = static_cast<std::uint8_t>(d.reduction / 2);
            refreshWindow(system);
            return true;
        default:
            return false;
    }
}

std::optional<KeyEvent> readFrom(System& system, Sources sources, bool wait) {
    for (;;) {
        std::optional<KeyEvent> e = nextRaw(system, sources, wait);
        if (!e) return std::nullopt;
        if (applyGlobalKey(system, *e)) continue;
        e->index = keyIndex(e->scan());
        return e;
    }
}

}  // namespace

std::uint16_t keyIndex(std::uint8_t scan) {
    for (std::size_t i = 0; i < kKeyTable.size(); ++i) {
        if (kKeyTable[i] == scan) return static_cast<std::uint16_t>(i);
    }
    return key::kOther;
}

std::uint64_t inputGeneration(System& system) {
    return system.machine.input().generation();
}

void waitForInput(System& system, std::uint64_t seenGeneration) {
    system.machine.waitForInput(seenGeneration, std::nullopt);
}

void startCommandLineStream(System& system, std::size_t position) {
    system.keys.source = StreamSource::CommandLine;
    system.keys.position = position;
}

void stopStream(System& system) {
    system.keys.source = StreamSource::None;
    system.keys.position = 0;
}

KeyEvent readKey(System& system) {
    return *readFrom(system, Sources{true, true, true}, true);
}

std::optional<KeyEvent> pollKeyboard(System& system) {
    return readFrom(system, Sources{true, false, true}, false);
}

std::optional<KeyEvent> pollMouse(System& system) {
    return readFrom(system, Sources{false, true, false}, false);
}

KeyEvent readKeyWithSource(System& system, bool& fromMouse) {
    for (;;) {
        const std::uint64_t seen = inputGeneration(system);
        if (auto e = pollKeyboard(system)) {
            fromMouse = false;
            return *e;
        }
        if (system.start.mousePresent) {
            if (auto e = pollMouse(system)) {
                fromMouse = true;
                return *e;
            }
        }
        waitForInput(system, seen);
    }
}

std::uint16_t waitKeyOrTimeout(System& system) {
    platform::Machine& m = system.machine;
    const int target = (m.clock().timeOfDay().seconds + 2) % 60;
    for (;;) {
        const std::uint64_t seen = inputGeneration(system);
        if (m.keyboard().peekKey()) return m.keyboard().readKey();
        if (m.clock().timeOfDay().seconds == target) return 0;
        m.waitForInput(seen, std::chrono::milliseconds(50));
    }
}

void flushMouse(System& system) {
    if (!system.start.mousePresent) return;
    for (;;) {
        const platform::MouseMotion m = system.machine.mouse().takeMotion();
        if (m.horizontal == 0 && m.vertical == 0) return;
    }
}

bool pollAbort(System& system, std::uint32_t amount) {
    platform::Keyboard& kb = system.machine.keyboard();
    if (kb.peekKey()) {
        const std::uint16_t code = kb.readKey();
        const auto scan = static_cast<std::uint8_t>(code >> 8);
        if (scan == kScanEsc) return false;
        if (scan == kScanC) {
            // Show what has been read so far; the redraw moves the primary cursor, which the
            // transfer in progress still relies on.
            const std::int16_t band = system.page.primaryBand;
            refreshWindow(system);
            progressTick(system);
            system.page.primaryBand = band;
            system.page.mapPrimary();
        }
    }
    system.keys.abortCount += amount;
    if (system.keys.abortCount >= kAbortTickAmount) {
        progressTick(system);
        system.keys.abortCount = 0;
    }
    return true;
}

}  // namespace talven
