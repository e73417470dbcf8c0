/*
 * Checks how readKey turns typed keys, keystroke text from the command line or a macro slot, and
 * mouse input into one sequence of key events, and how pollAbort and waitKeyOrTimeout treat the
 * keyboard. A test puts text in place with setMacro and setCommandLine, or pushes key codes and
 * mouse input into the machine of its own TestSystem, then reads the events singly or through
 * drain. Key codes hold the scan code in the high byte and the character in the low byte. Readings
 * that should give nothing more end in NothingToRead, while an abort or a program exit reaches the
 * test as an exception of its own.
 */
#include "ui/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/unwinds.h"
#include "display/display_setup.h"
#include "support/test_system.h"

namespace talven {
namespace {

using test::NothingToRead;
using test::TestSystem;

// The slot is cleared first, so that a shorter text leaves no tail of an older one behind it. The
// copy takes no terminator and checks no length, so the text must fit in the slot.
void setMacro(System& system, int digit, const char* text) {
    auto slot = system.settings.macroSlot(digit);
    std::fill(slot.begin(), slot.end(), std::uint8_t{0});
    std::memcpy(slot.data(), text, std::strlen(text));
}

// Starts the stream at offset 0 as well as storing the text, so a test that wants only the stored
// text has to call stopStream afterwards. The text must fit in the command line buffer.
void setCommandLine(System& system, const char* text) {
    system.start.commandLine.fill(0);
    std::memcpy(system.start.commandLine.data(), text, std::strlen(text));
    startCommandLineStream(system, 0);
}

// Every key code readKey delivers until nothing is left to read.
std::vector<std::uint16_t> drain(System& system) {
    std::vector<std::uint16_t> codes;
    try {
        // The limit of 200 ends a stream that delivers keys forever, and the comparison then fails
        // instead of hanging. AbortToView and ProcessExit are not caught here and pass on to the
        // test.
        for (int i = 0; i < 200; ++i) codes.push_back(readKey(system).code);
    } catch (const NothingToRead&) {
    }
    return codes;
}

// Besides the keys with an index of their own, the table checks scan code 0, which gives kNoScan,
// and codes without an entry, which give kOther. One of these, 0x85, lies just past 0x84, the
// highest scan code listed with its own index.
TEST(KeyIndex, FollowsTheScanCodeTable) {
    const std::pair<std::uint8_t, std::uint16_t> cases[] = {
        {0x01, key::kEsc},      {0x1C, key::kEnter},     {0x4B, key::kLeft},
        {0x4D, key::kRight},    {0x47, key::kHome},      {0x48, key::kUp},
        {0x4F, key::kEnd},      {0x50, key::kDown},      {0x49, key::kPgUp},
        {0x51, key::kPgDn},     {0x35, key::kSlash},     {0x34, key::kDot},
        {0x3B, key::kF1},       {0x3C, key::kF2},        {0x3D, key::kF3},
        {0x3E, key::kF4},       {0x3F, key::kF5},        {0x40, key::kF6},
        {0x41, key::kF7},       {0x42, key::kF8},        {0x43, key::kF9},
        {0x44, key::kF10},      {0x77, key::kCtrlHome},  {0x75, key::kCtrlEnd},
        {0x73, key::kCtrlLeft}, {0x74, key::kCtrlRight}, {0x84, key::kCtrlPgUp},
        {0x76, key::kCtrlPgDn}, {0x00, key::kNoScan},    {0x1E, key::kOther},
        {0x85, key::kOther},    {0x53, key::kOther},
    };
    for (auto [scan, index] : cases) EXPECT_EQ(keyIndex(scan), index) << int(scan);
}

// The macros pair a slot's digit with its text, and expected holds the codes in the order drain
// returns them.
struct StreamCase {
    const char* name;
    const char* commandLine;
    std::vector<std::pair<int, const char*>> macros;
    std::vector<std::uint16_t> expected;
};

TEST(KeystrokeStream, EscapesAndChaining) {
    // An escape can deliver a scan code together with its own character: '+' gives 0x482B, which
    // is Up (0x48) with the character 0x2B. The Esc that '^' produces is an ordinary key here and
    // the stream runs on after it, unlike a typed Esc, which aborts. Text behind a chain is
    // dropped, so "A;3B" never reaches its B.
    const std::vector<StreamCase> cases = {
        {"plain letters and Enter", "FR~", {}, {'F', 'R', 0x1C0D}},
        {"escape characters",
         "!@^/+-()",
         {},
         {0x4F00, 0x4700, 0x011B, 0x352F, 0x482B, 0x502D, 0x4B28, 0x4D29}},
        {"chain to slot 2", "A;2", {{2, "BC"}}, {'A', 'B', 'C'}},
        {"chain to the tenth slot", "A;0", {{0, "Z"}}, {'A', 'Z'}},
        {"chain through two slots", ";1", {{1, "X;2"}, {2, "Y"}}, {'X', 'Y'}},
        {"chain to an empty slot stops", "A;3B", {}, {'A'}},
        {"semicolon and a letter stops", "A;XB", {}, {'A'}},
        {"a pause delivers nothing", "A$B", {}, {'A', 'B'}},
        {"a stream that never delivers ends", ";1", {{1, ";1"}}, {}},
        {"replay loop without keys ends", "*", {}, {}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSystem t;
        for (auto [digit, text] : c.macros) setMacro(t.system(), digit, text);
        setCommandLine(t.system(), c.commandLine);
        EXPECT_EQ(drain(t.system()), c.expected);
        EXPECT_FALSE(t.system().keys.streamActive());
    }
}

TEST(KeystrokeStream, AsteriskInMacroReplaysCommandLine) {
    TestSystem t;
    setCommandLine(t.system(), "AB");
    // Stopping the stream keeps the command line's text, which the asterisk then replays from its
    // start once the macro has delivered its C.
    stopStream(t.system());
    setMacro(t.system(), 1, "C*");
    t.machine().keyboard().push(0x7800);  // Alt-1
    EXPECT_EQ(drain(t.system()), (std::vector<std::uint16_t>{'C', 'A', 'B'}));
}

TEST(KeystrokeStream, StreamCharactersHaveNoScanStepOrShift) {
    TestSystem t;
    setCommandLine(t.system(), "q~");
    KeyEvent e = readKey(t.system());
    EXPECT_EQ(e.code, 'q');
    // A plain stream character has a zero high byte, as 'q' is 0x0071, so its index is kNoScan.
    // The '~' becomes 0x1C0D and gets its index from scan code 0x1C.
    EXPECT_EQ(e.index, key::kNoScan);
    EXPECT_EQ(e.step, 0);
    EXPECT_EQ(e.shift, 0);
    e = readKey(t.system());
    EXPECT_EQ(e.index, key::kEnter);
}

TEST(KeystrokeStream, TypedKeysComeBeforeTheStream) {
    TestSystem t;
    setCommandLine(t.system(), "AB");
    t.machine().keyboard().push(0x2D78);  // x
    EXPECT_EQ(drain(t.system()), (std::vector<std::uint16_t>{0x2D78, 'A', 'B'}));
}

TEST(KeystrokeStream, WaitEscapeConsumesOneCharacterKey) {
    TestSystem t;
    setCommandLine(t.system(), "A?B");
    t.machine().keyboard().push(0x4800);          // Up: no character, ignored by the wait
    t.machine().keyboard().push(0x2D78);          // x: ends the wait, consumed
    EXPECT_EQ(readKey(t.system()).code, 0x4800);  // typed keys first...
    EXPECT_EQ(readKey(t.system()).code, 0x2D78);
    // Both typed keys are gone by the time the stream reaches its '?', so the wait finds an empty
    // keyboard, NothingToRead ends the drain, and B is not delivered.
    EXPECT_EQ(drain(t.system()),
              (std::vector<std::uint16_t>{'A'}));  // ...then the wait has nothing
}

TEST(KeystrokeStream, EscDuringWaitOrPauseStopsTheStreamAndAbortsToView) {
    for (const char* line : {"A?B", "A$B"}) {
        SCOPED_TRACE(line);
        TestSystem t;
        setCommandLine(t.system(), line);
        EXPECT_EQ(readKey(t.system()).code, 'A');
        t.machine().keyboard().push(0x011B);
        // The typed Esc is read first, while the stream is active: it stops the stream.
        EXPECT_THROW(readKey(t.system()), AbortToView);
        EXPECT_FALSE(t.system().keys.streamActive());
    }
}

TEST(KeystrokeStream, EscInsideWaitStopsTheStream) {
    TestSystem t;
    setCommandLine(t.system(), "?B");
    // The wait reads the keyboard itself.
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        t.machine().keyboard().push(0x011B);
    });
    // The idle hook is emptied so that the wait can last until the other thread's key arrives.
    t.machine().input().setIdleHook({});
    EXPECT_THROW(readKey(t.system()), AbortToView);
    // EXPECT_THROW catches other exceptions too, so the join is reached even when the check fails;
    // destroying a thread that is still joinable would end the whole test program.
    typist.join();
    EXPECT_FALSE(t.system().keys.streamActive());
}

TEST(GlobalKeys, AltDigitStartsAMacroAndIsConsumed) {
    TestSystem t;
    setMacro(t.system(), 2, "HI");
    t.machine().keyboard().push(0x7900);  // Alt-2
    t.machine().keyboard().push(0x7A00);  // Alt-3: empty slot, consumed all the same
    EXPECT_EQ(drain(t.system()), (std::vector<std::uint16_t>{'H', 'I'}));
}

TEST(GlobalKeys, AltQLeavesThroughTheExitPath) {
    TestSystem t;
    t.machine().keyboard().push(0x1000);
    // Leaving is an exception that unwinds out of readKey, so callers get no key code for Alt-Q.
    EXPECT_THROW(readKey(t.system()), platform::ProcessExit);
}

// The reduction takes the values 1, 2 and 4. Three presses of Alt-V go from 1 to 2 to 4 and back
// to 1, and only the wrapping third press is returned; the others are used up inside readKey.
TEST(GlobalKeys, ReductionKeysWrapAndPassTheWrappingKeyOn) {
    TestSystem t;
    startUpDisplay(t.system(), 0x12);
    DisplayState& d = t.system().display;
    for (int i = 0; i < 3; ++i) t.machine().keyboard().push(0x2F00);  // Alt-V
    const std::uint64_t before = t.machine().video().generation();
    const KeyEvent e = readKey(t.system());
    EXPECT_EQ(e.code, 0x2F00);
    EXPECT_EQ(d.reduction, 1);
    EXPECT_GT(t.machine().video().generation(), before);  // the first two redrew

    for (int i = 0; i < 3; ++i) t.machine().keyboard().push(0x3000);  // Alt-B: 4 (passed on)...
    EXPECT_EQ(readKey(t.system()).code, 0x3000);
    EXPECT_EQ(d.reduction, 4);
    EXPECT_EQ(drain(t.system()), std::vector<std::uint16_t>{});  // ...then 2, 1, consumed
    EXPECT_EQ(d.reduction, 1);
}

// Six waiting Left codes merge into one event of step 2, and the run ends at the first different
// key. A single press has step 1, and the two letters stay separate events. Of the flags 0x22 the
// event keeps only 0x02.
TEST(KeypadRepeat, HeldKeyBecomesOneFastEvent) {
    TestSystem t;
    for (int i = 0; i < 6; ++i) t.machine().keyboard().push(0x4B00);
    t.machine().keyboard().push(0x4D00);
    t.machine().keyboard().push(0x1E61);         // a
    t.machine().keyboard().push(0x1E61);         // a letter repeats are not merged
    t.machine().keyboard().setShiftFlags(0x22);  // Num Lock bit and left Shift
    KeyEvent e = readKey(t.system());
    EXPECT_EQ(e.code, 0x4B00);
    EXPECT_EQ(e.step, 2);
    EXPECT_EQ(e.shift, 0x02);
    e = readKey(t.system());
    EXPECT_EQ(e.code, 0x4D00);
    EXPECT_EQ(e.step, 1);
    EXPECT_EQ(readKey(t.system()).step, 1);
    EXPECT_EQ(readKey(t.system()).step, 1);
}

struct MotionCase {
    int h;
    int v;
    std::uint16_t code;
    std::uint8_t shift;
    std::uint8_t step;
};

TEST(MouseKeys, MotionAndButtonsBecomeKeys) {
    // The larger distance picks the axis, and a tie such as -8,8 goes to the horizontal one.
    // Distances up to 8 give shift 3, while 9 to 12 give shift 0. At 20 the axes differ:
    // horizontal motion gives shift 4 with step 0, vertical motion shift 0 with step 3.
    const MotionCase cases[] = {
        {5, 0, 0x4D00, 3, 0},  {12, 0, 0x4D00, 0, 0},  {20, 0, 0x4D00, 4, 0},
        {-9, 3, 0x4B00, 0, 0}, {0, -20, 0x4800, 0, 3}, {0, 5, 0x5000, 3, 0},
        {0, 10, 0x5000, 0, 0}, {3, -7, 0x4800, 3, 0},  {-8, 8, 0x4B00, 3, 0},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        TestSystem t;
        t.system().start.mousePresent = true;
        t.machine().mouse().addMotion(c.h, c.v);
        const KeyEvent e = readKey(t.system());
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.shift, c.shift);
        EXPECT_EQ(e.step, c.step);
    }
    TestSystem t;
    t.system().start.mousePresent = true;
    t.machine().mouse().press(platform::MouseButton::Right);
    t.machine().mouse().press(platform::MouseButton::Left);
    t.machine().mouse().press(platform::MouseButton::Middle);
    // No stream is active, so the Esc made from a button is delivered as a key and does not throw
    // AbortToView.
    EXPECT_EQ(drain(t.system()), (std::vector<std::uint16_t>{0x1C0D, 0x011B, 0x352F}));
}

TEST(MouseKeys, FlushMouseDropsPendingMotion) {
    TestSystem t;
    t.system().start.mousePresent = true;
    t.machine().mouse().addMotion(30, -4);
    flushMouse(t.system());
    EXPECT_EQ(drain(t.system()), std::vector<std::uint16_t>{});
}

// True means that the caller may go on, false that Esc was found. A key other than Esc is taken
// out of the keyboard, so it does not turn up in a later readKey.
TEST(PollAbort, EscAbortsOtherKeysAreDiscarded) {
    TestSystem t;
    t.machine().keyboard().push(0x1E61);
    EXPECT_TRUE(pollAbort(t.system(), 10));
    EXPECT_EQ(t.machine().keyboard().waiting(), 0u);
    t.machine().keyboard().push(0x011B);
    EXPECT_FALSE(pollAbort(t.system(), 10));
}

TEST(PollAbort, HourglassAdvancesEvery1280) {
    TestSystem t;
    // The running amount starts again from 0 at every tick: 1536 and then 1024 make one.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(pollAbort(t.system(), 512));
    EXPECT_EQ(t.system().start.progressPhase, 1);
    // The 1024 left from the first loop still counts: 1024 + 640 = 1664 makes the second tick, and
    // the 640s after it make the third. If remainders were carried over a tick, the first loop's
    // 2560 would already have given two.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pollAbort(t.system(), 640));
    EXPECT_EQ(t.system().start.progressPhase, 3);
}

TEST(WaitKeyOrTimeout, ReturnsZeroAfterAtMostTwoSeconds) {
    TestSystem t;
    const std::uint64_t start = t.machine().clock().nowMicros();
    EXPECT_EQ(waitKeyOrTimeout(t.system()), 0);
    const std::uint64_t waited = t.machine().clock().nowMicros() - start;
    // The limits allow 50 ms below one second and 100 ms above two. A result of 0 stands for the
    // timeout, while a waiting key comes back as its full code.
    EXPECT_GE(waited, 1000000u - 50000u);
    EXPECT_LE(waited, 2100000u);
    t.machine().keyboard().push(0x1E61);
    EXPECT_EQ(waitKeyOrTimeout(t.system()), 0x1E61);
}

}  // namespace
}  // namespace talven
