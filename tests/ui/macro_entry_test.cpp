/*
 * Checks that macroEntry stores an edited text in its slot on Enter or F1 and keeps the old one on
 * Esc or an empty field, leaving by EndCommand in each case.
 */
#include "ui/macro_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/unwinds.h"
#include "display/display_setup.h"
#include "support/test_system.h"

namespace talven {
namespace {

std::string slotText(const System& s, int digit) {
    auto slot = s.settings.macroSlot(digit);
    // Stops at the first zero, so the slot must hold one.
    return std::string(reinterpret_cast<const char*>(slot.data()));
}

struct MacroCase {
    const char* name;
    const char* before;
    std::vector<std::uint16_t> keys;
    const char* after;
};

TEST(MacroEntry, EnterOrF1StoresEscOrEmptyKeeps) {
    // Storing cases queue one key more, which the panel takes: "FR" needs Enter to end the edit
    // and Enter again. The keeping cases end with the edit's own last key.
    const std::vector<MacroCase> cases = {
        {"typed and Enter", "", {0x2146, 0x1352, 0x1C0D, 0x1C0D}, "FR"},
        {"F1 stores too", "", {0x2146, 0x3B00, 0x1C0D}, "F"},
        {"Esc keeps the slot", "OLD", {0x4F00, 0x2146, 0x011B}, "OLD"},
        {"an emptied field keeps the slot", "OLD", {0x4F00, 0x1C0D}, "OLD"},
        {"text is cut at its first blank on entry", "AB CD", {0x1C0D, 0x1C0D}, "AB "},
    };
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestSystem t;
        startUpDisplay(t.system(), 0x12);
        auto slot = t.system().settings.macroSlot(4);
        std::memcpy(slot.data(), c.before, std::strlen(c.before));
        for (std::uint16_t k : c.keys) ASSERT_TRUE(t.machine().keyboard().push(k));
        EXPECT_THROW(macroEntry(t.system(), 4), EndCommand);
        EXPECT_EQ(slotText(t.system(), 4), c.after);
        EXPECT_EQ(t.machine().keyboard().waiting(), 0u);  // the panel took the last key
    }
}

}  // namespace
}  // namespace talven
