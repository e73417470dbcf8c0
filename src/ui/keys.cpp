/*
 * Turns keyboard presses, mouse activity and stream characters into one kind of KeyEvent. The
 * public readers choose their sources and go through readFrom, which takes a raw event from
 * nextRaw, lets applyGlobalKey consume it or pass it on, and fills in the key index last. Sources
 * are tried in a fixed order: keyboard, mouse, stream, so a real key press can interrupt a playing
 * stream. The stream's place lives in system.keys, which macros and the command line share, so
 * starting one drops the other. waitKeyOrTimeout, pollAbort and the two stream pauses read the
 * keyboard directly and skip the global keys.
 */
#include "ui/keys.h"

#include <algorithm>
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

// The key index table: the scan codes the system tells apart by index; any other scan code
// has index key::kOther.
struct IndexedScan {
    std::uint8_t scan;
    std::uint16_t index;
};
// The array size is key::kOther, so the indexes below it and the rows must grow together. A
// missing row would be zero-filled, which pairs scan 0 with index 0, the index of Esc.
constexpr std::array<IndexedScan, key::kOther> kKeyTable = {{
    {scancode::kEsc, key::kEsc},
    {scancode::kEnter, key::kEnter},
    {scancode::kLeft, key::kLeft},
    {scancode::kRight, key::kRight},
    {scancode::kHome, key::kHome},
    {scancode::kUp, key::kUp},
    {scancode::kEnd, key::kEnd},
    {scancode::kDown, key::kDown},
    {scancode::kPgUp, key::kPgUp},
    {scancode::kPgDn, key::kPgDn},
    {scancode::kSlash, key::kSlash},
    {scancode::kDot, key::kDot},
    {scancode::kF1, key::kF1},
    {scancode::kF2, key::kF2},
    {scancode::kF3, key::kF3},
    {scancode::kF4, key::kF4},
    {scancode::kF5, key::kF5},
    {scancode::kF6, key::kF6},
    {scancode::kF7, key::kF7},
    {scancode::kF8, key::kF8},
    {scancode::kF9, key::kF9},
    {scancode::kF10, key::kF10},
    {scancode::kCtrlHome, key::kCtrlHome},
    {scancode::kCtrlEnd, key::kCtrlEnd},
    {scancode::kCtrlLeft, key::kCtrlLeft},
    {scancode::kCtrlRight, key::kCtrlRight},
    {scancode::kCtrlPgUp, key::kCtrlPgUp},
    {scancode::kCtrlPgDn, key::kCtrlPgDn},
    {scancode::kNone, key::kNoScan},
}};

// pollAbort advances the hourglass after this much work.
constexpr std::uint32_t kAbortTickAmount = 1280;

// A stream that only chains, replays or pauses and never delivers a key (";1" in slot 1, a
// command line of "*") would spin for ever; after this many silent steps in a row it stops.
constexpr int kMaxSilentStreamSteps = 4096;

// The index stays at key::kOther here; readFrom sets it once the global keys have had their turn.
KeyEvent makeEvent(std::uint16_t code, std::uint8_t step, std::uint8_t shiftBits) {
    KeyEvent e;
    e.code = code;
    e.step = step;
    e.shift = shiftBits;
    return e;
}

// Reads the character at the current position without advancing, and returns 0 at the end of the
// source. With a 5-character command line, position 7 gives script[2]. A zero byte inside the
// script or a macro slot also reads as the end.
std::uint8_t streamByte(const System& system) {
    const KeyInput& keys = system.keys;
    if (keys.source == StreamSource::CommandLine) {
        // The command line up to its first zero, then the host's script.
        const auto& line = system.start.commandLine;
        const auto length = static_cast<std::size_t>(
            std::find(line.begin(), line.end(), std::uint8_t{0}) - line.begin());
        if (keys.position < length) return line[keys.position];
        const std::size_t at = keys.position - length;
        return at < keys.script.size() ? keys.script[at] : 0;
    }
    if (keys.source == StreamSource::Macro) {
        auto slot = system.settings.macroSlot(keys.macroDigit);
        return keys.position < slot.size() ? slot[keys.position] : 0;
    }
    return 0;
}

// Replaces whatever stream was playing; there is no return to the old one when the macro ends.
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
    // Esc typed while a stream plays cancels the stream instead of being delivered. The stream is
    // stopped first, so none of its remaining characters play afterwards.
    if (scan == scancode::kEsc && system.keys.streamActive()) {
        stopStream(system);
        abortToView();
    }
    if (code == keycode::kAltQ) exitProgram(system);
    std::uint8_t step = 1;
    if (platform::isKeypadScan(scan)) {
        // A held keypad key fills the buffer with repeats; they become one faster event.
        while (auto next = kb.peekKey()) {
            // The next key is only peeked at, so a different key stays in the buffer for the
            // following read.
            if (*next != code) break;
            kb.readKey();
            step = 2;
        }
    }
    return makeEvent(code, step,
                     static_cast<std::uint8_t>(kb.shiftFlags() & platform::shift::kHeldKeys));
}

// Step 2.2: button presses, then motion.
std::optional<KeyEvent> rawMouse(System& system) {
    platform::Mouse& mouse = system.machine.mouse();
    // One event is returned per call, so presses of the other buttons and any motion wait for
    // later calls. Step 0 tells mouse events from key presses, which carry step 1 or 2.
    if (mouse.takePresses(platform::MouseButton::Left) > 0) return makeEvent(keycode::kEnter, 0, 0);
    if (mouse.takePresses(platform::MouseButton::Middle) > 0) return makeEvent(keycode::kEsc, 0, 0);
    if (mouse.takePresses(platform::MouseButton::Right) > 0)
        return makeEvent(keycode::kSlash, 0, 0);
    const platform::MouseMotion m = mouse.takeMotion();
    const int h = m.horizontal;
    const int v = m.vertical;
    // The larger axis wins, a tie goes to the horizontal, and the smaller axis is dropped. For
    // example h = -12, v = 5 gives a left move at normal speed.
    if (h != 0 && (v == 0 || std::abs(h) >= std::abs(v))) {
        const int a = std::abs(h);
        const std::uint8_t shiftBits =
            a <= 8 ? motion::kSlow : (a <= 15 ? motion::kNormal : motion::kFastHorizontal);
        return makeEvent(h > 0 ? keycode::kRight : keycode::kLeft, 0, shiftBits);
    }
    if (v != 0) {
        const int a = std::abs(v);
        const std::uint16_t code = v > 0 ? keycode::kDown : keycode::kUp;
        if (a < 8) return makeEvent(code, 0, motion::kSlow);
        if (a <= 15) return makeEvent(code, 0, motion::kNormal);
        // From 16 upwards fast vertical motion is marked by step 3 with no shift bits, where fast
        // horizontal motion uses a shift value.
        return makeEvent(code, 3, 0);
    }
    return std::nullopt;
}

// The "?" escape: wait for a key with a character; Esc stops the stream.
void streamWaitForCharacter(System& system) {
    platform::Keyboard& kb = system.machine.keyboard();
    for (;;) {
        // Read straight from the keyboard, so the stream cannot answer its own wait. The key that
        // ends the wait is used up and not delivered.
        const std::uint16_t code = kb.readKey();
        if ((code >> 8) == scancode::kEsc) {
            stopStream(system);
            abortToView();
        }
        // Alt-Q leaves here as at any key read (and a headless run that has nothing left to
        // play ends through it).
        if (code == keycode::kAltQ) exitProgram(system);
        // Keys with a zero low byte, such as the arrows, do not end the wait. Alt-Q is such a key,
        // so it has to be tested before this line.
        if ((code & 0xFF) != 0) return;
    }
}

// The "$" escape: pause up to about two seconds or until a key; Esc stops the stream.
void streamPause(System& system) {
    // A timeout returns 0, whose scan byte is not Esc, so the stream simply goes on. Any other key
    // that ends the pause is discarded.
    const std::uint16_t code = waitKeyOrTimeout(system);
    if ((code >> 8) == scancode::kEsc) {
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
    // The count goes up before the test: with a limit of 3, three characters play and the fourth
    // leaves the program. The closing zero is not counted, nor is the digit after a ";".
    if (keys.streamLimit != 0 && ++keys.streamPlayed > keys.streamLimit) {
        keys.limitReached = true;
        stopStream(system);
        exitProgram(system);
    }
    // Advanced before the switch, so that ";" finds its digit at the current position and "*" or a
    // macro start can set the position to 0 without it being moved again.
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
            // These four carry an arrow's scan code together with their own character. Their key
            // index is that of the arrow, while the full code differs from keycode::kUp and its
            // like, and a reader can still take the character.
            return makeEvent(platform::keyCode(scancode::kUp, '+'), 0, 0);
        case '-':
            return makeEvent(platform::keyCode(scancode::kDown, '-'), 0, 0);
        case '(':
            return makeEvent(platform::keyCode(scancode::kLeft, '('), 0, 0);
        case ')':
            return makeEvent(platform::keyCode(scancode::kRight, ')'), 0, 0);
        case '*':
            // Replays from position 0, even if startCommandLineStream began further in.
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
            // A digit with an empty slot, a non-digit or the end of the source stops the stream.
            if (d >= '0' && d <= '9' && !system.settings.macroEmpty(d - '0')) {
                startMacro(system, d - '0');
            } else {
                stopStream(system);
            }
            return std::nullopt;
        }
        default:
            // Plain characters have a zero scan byte, so readers must identify them by
            // character().
            return makeEvent(c, 0, 0);
    }
}

// Filled by position in the readers below, so changing the order of the members would silently
// change which sources they poll.
struct Sources {
    bool keyboard = false;
    bool mouse = false;
    bool stream = false;
};

// Step 2: the next raw event from the given sources; waits when asked to.
std::optional<KeyEvent> nextRaw(System& system, Sources sources, bool wait) {
    int silentSteps = 0;
    for (;;) {
        // Taken before polling, so input that arrives between the polls and the wait still shows
        // as a newer generation.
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
            // Goes round again even when wait is false, with the keyboard polled before each
            // stream character. A poll can therefore block inside a "?" or "$" escape.
            continue;
        }
        if (!wait) return std::nullopt;
        waitForInput(system, seen);
    }
}

// Step 3: the keys every reader gets handled on the way. True when the key was consumed.
bool applyGlobalKey(System& system, const KeyEvent& e) {
    const std::uint8_t scan = e.scan();
    if (e.character() == 0 && scan >= scancode::kAlt1 && scan <= scancode::kAlt0) {
        // Alt-1 gives 1 and the following scan codes count up from it; Alt-0 ends the range and
        // means slot 0. An empty slot still consumes the key, leaving any playing stream alone.
        const int digit = scan == scancode::kAlt0 ? 0 : scan - scancode::kAlt1 + 1;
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
            // Alt-V steps the reduction 1, 2, 4 and Alt-B steps it 4, 2, 1. The step that wraps
            // round returns false, so the key also reaches the reader, and no refresh is made
            // here.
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
        // A consumed key starts a new search, so a polling reader returns empty only when its
        // sources have nothing left.
        if (applyGlobalKey(system, *e)) continue;
        e->index = keyIndex(e->scan());
        return e;
    }
}

}  // namespace

std::uint16_t keyIndex(std::uint8_t scan) {
    for (const IndexedScan& entry : kKeyTable) {
        if (entry.scan == scan) return entry.index;
    }
    return key::kOther;
}

std::uint64_t inputGeneration(System& system) {
    return system.machine.input().generation();
}

void waitForInput(System& system, std::uint64_t seenGeneration) {
    // Without a time limit, unlike the 50 ms waits in waitKeyOrTimeout.
    system.machine.waitForInput(seenGeneration, std::nullopt);
}

void startCommandLineStream(System& system, std::size_t position) {
    system.keys.source = StreamSource::CommandLine;
    system.keys.position = position;
}

// streamPlayed is left alone, so the host's limit counts across all streams of a run.
void stopStream(System& system) {
    system.keys.source = StreamSource::None;
    system.keys.position = 0;
}

KeyEvent readKey(System& system) {
    // With wait set, nextRaw returns only with an event, so the optional is always filled.
    return *readFrom(system, Sources{true, true, true}, true);
}

std::optional<KeyEvent> pollKeyboard(System& system) {
    return readFrom(system, Sources{true, false, true}, false);
}

std::optional<KeyEvent> pollMouse(System& system) {
    return readFrom(system, Sources{false, true, false}, false);
}

// Polls the two groups separately, because readKey's merged result does not say where an event
// came from.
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
    // Whole seconds are compared, so the length varies: a start at 10.9 s ends at 12, after 1.1 s.
    // A start at second 59 gives target 1. The short waits below keep the loop from sleeping
    // through the target second.
    const int target = (m.clock().timeOfDay().seconds + 2) % 60;
    for (;;) {
        const std::uint64_t seen = inputGeneration(system);
        if (m.keyboard().peekKey()) return m.keyboard().readKey();
        if (m.clock().timeOfDay().seconds == target) return 0;
        m.waitForInput(seen, std::chrono::milliseconds(50));
    }
}

// Discards motion only; button presses stay for the next read.
void flushMouse(System& system) {
    if (!system.start.mousePresent) return;
    for (;;) {
        const platform::MouseMotion m = system.machine.mouse().takeMotion();
        if (m.horizontal == 0 && m.vertical == 0) return;
    }
}

// Takes at most one key per call; keys other than Esc and C are read and dropped. The C test looks
// at the scan code alone, so Shift, Ctrl or Alt make no difference.
bool pollAbort(System& system, std::uint32_t amount) {
    platform::Keyboard& kb = system.machine.keyboard();
    if (kb.peekKey()) {
        const std::uint16_t code = kb.readKey();
        const auto scan = static_cast<std::uint8_t>(code >> 8);
        if (scan == scancode::kEsc) return false;
        if (scan == scancode::kC) {
            // Show what has been read so far; the redraw moves the primary cursor, which the
            // transfer in progress still relies on.
            const std::int16_t band = system.page.primaryBand;
            refreshWindow(system);
            progressTick(system);
            // The band must be put back before mapPrimary is called, so that the mapping matches
            // the transfer's place again.
            system.page.primaryBand = band;
            system.page.mapPrimary();
        }
    }
    // With amounts of 512 the sum runs 512, 1024, 1536; the third call ticks and the excess over
    // 1280 is dropped.
    system.keys.abortCount += amount;
    if (system.keys.abortCount >= kAbortTickAmount) {
        progressTick(system);
        system.keys.abortCount = 0;
    }
    return true;
}

}  // namespace talven
