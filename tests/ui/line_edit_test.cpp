/*
 * Runs lineEdit on queued keys and checks the text left in the buffer, the error tones and the
 * restored text attribute. A case starts the display, fills a zeroed buffer, queues its keys and
 * places the cursor, then makes the one call that reads keys until an ending key and returns that
 * key's event. The keys must be queued first, because the edit reads them from the same machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/display_setup.h"
#include "support/test_system.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {
namespace {

using test::TestSystem;

struct EditCase {
    const char* name;
    const char* initial;
    int length;
    std::vector<std::uint16_t> keys;  // the last one must end the edit
    const char* expected;             // the buffer's text afterwards
    int blops;
};

constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kF1 = 0x3B00;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kEnd = 0x4F00;
constexpr std::uint16_t kDelete = 0x5300;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t ch(char c) {
    // The cast keeps a character above 127 from spreading its sign into the high byte, which would
    // look like a scan code.
    return static_cast<std::uint8_t>(c);
}

// A blop is a downward sweep ending at 150 Hz, a tone no blip has.
int countBlops(platform::Machine& m) {
    const auto events = m.speaker().takeEvents();
    int blops = 0;
    for (const auto& e : events) blops += e.frequencyHz == 150 ? 1 : 0;
    return blops;
}

TEST(LineEdit, EditingKeys) {
    // The cursor starts on the blank or after the text: in "AB CD" the cut leaves "AB " and x
    // replaces the blank, giving "ABxy". Up has character 0, so after Home it puts the end of the
    // text at the first position.
    const std::vector<EditCase> cases = {
        {"initial text cut after its first blank", "AB CD", 8, {kEnter}, "AB ", 0},
        {"typing at the cut", "AB CD", 8, {ch('x'), ch('y'), kEnter}, "ABxy", 0},
        {"overtyping from Home", "ABC", 8, {kHome, ch('z'), kEnter}, "zBC", 0},
        {"delete in the middle", "ABCD", 8, {kHome, kRight, kDelete, kEnter}, "ACD", 0},
        {"backspace", "ABC", 8, {kBackspace, kBackspace, kEnter}, "A", 0},
        {"backspace at the start blops", "", 8, {kBackspace, kEnter}, "", 1},
        {"left at the start blops", "A", 8, {kHome, kLeft, kEnter}, "A", 1},
        {"right stops at the end of the text", "AB", 8, {kRight, kEnter}, "AB", 1},
        // Waiting repeats of a keypad key are one event: three Rights move once.
        {"held right moves once",
         "AB",
         8,
         {kHome, kRight, kRight, kRight, ch('x'), kEnter},
         "Ax",
         0},
        {"end clears the whole field", "ABC", 8, {kEnd, ch('Q'), kEnter}, "Q", 0},
        {"the field never grows past its length", "ABC", 3, {ch('D'), kEnter}, "ABC", 1},
        {"a key without a character stores zero", "ABC", 8, {kHome, 0x4800, kEnter}, "", 0},
        {"Esc ends the edit", "AB", 8, {ch('C'), kEsc}, "ABC", 0},
        {"F1 ends the edit", "AB", 8, {kF1}, "AB", 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSystem t;
        startUpDisplay(t.system(), 0x12);
        std::array<std::uint8_t, 80> buffer{};
        std::memcpy(buffer.data(), c.initial, std::strlen(c.initial));
        // A refused key stops the test here, since without its ending key the edit would not
        // finish.
        for (std::uint16_t k : c.keys) ASSERT_TRUE(t.machine().keyboard().push(k));
        setTextCursor(t.system(), 64, 100, 0);
        // Drops tones from the start-up so that only the edit's are counted.
        t.machine().speaker().takeEvents();
        const KeyEvent end = lineEdit(t.system(), buffer, c.length);
        EXPECT_EQ(end.code, c.keys.back());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), c.expected);
        EXPECT_EQ(countBlops(t.machine()), c.blops);
        EXPECT_EQ(t.system().settings.textAttribute(), 0);
    }
}

TEST(LineEdit, DrawsPlainlyAndRestoresTheAttribute) {
    TestSystem t;
    startUpDisplay(t.system(), 0x12);
    // 7 differs from the 0 expected in the other test, so an edit that merely reset the attribute
    // to 0 would be noticed.
    t.system().settings.setTextAttribute(7);
    std::array<std::uint8_t, 80> buffer{};
    t.machine().keyboard().push(kEnter);
    setTextCursor(t.system(), 64, 100, 0);
    const std::uint64_t before = t.machine().video().generation();
    lineEdit(t.system(), buffer, 4);
    EXPECT_GT(t.machine().video().generation(), before);
    EXPECT_EQ(t.system().settings.textAttribute(), 7);
}

}  // namespace
}  // namespace talven
