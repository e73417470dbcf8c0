// tnems's command line: the DOS tail rules, the tail handed to the command processor and its
// host form, and the host options in front of the tail.

#include "tnems/command_line.h"

#include <gtest/gtest.h>

#include <map>

namespace tnems {
namespace {

struct TailCase {
    std::string tail;
    std::optional<TailError> error;
    std::uint16_t pages = 0;
    char drive = 0;
    std::string processorTail;
};

TEST(TnemsCommandLine, ReadsTheTailAsTheRulesSay) {
    const std::vector<TailCase> cases = {
        // The blank after the colon stays in the command.
        {" /4 /d: talven", {}, 4, 'd', "/C  talven"},
        {" /128 /C:x", {}, 128, 'C', "/C x"},
        {"   /16   /c: a b  c ", {}, 16, 'c', "/C  a b  c "},
        {"/8 /c:x", {}, 8, 'c', "/C x"},
        {" /0004 /c:x", {}, 4, 'c', "/C x"},
        // Errors with the message.
        {"", TailError::Malformed, 0, 0, ""},
        {" /4", TailError::Malformed, 0, 0, ""},  // three characters
        {" /3 /c: x", TailError::Malformed, 0, 0, ""},
        {" /129 /c: x", TailError::Malformed, 0, 0, ""},
        {" /99999999 /c: x", TailError::Malformed, 0, 0, ""},  // does not wrap round into the range
        {" / 8 /c: x", TailError::Malformed, 0, 0, ""},        // no digits before the blank
        {" x/8 /c: x", TailError::Malformed, 0, 0, ""},
        {" /8x /c: x", TailError::Malformed, 0, 0, ""},
        {" /-8 /c: x", TailError::Malformed, 0, 0, ""},
        {" /8 x/c: x", TailError::Malformed, 0, 0, ""},
        {" /8 /c x", TailError::Malformed, 0, 0, ""},
        {" /8 /cx", TailError::Malformed, 0, 0, ""},
        {" /8 /c:", TailError::Malformed, 0, 0, ""},  // nothing after the colon
        {" /3 ", TailError::Malformed, 0, 0, ""},     // the count is checked at its blank
        // Tails that stop early end silently.
        {" /88", TailError::EndsEarly, 0, 0, ""},  // right after the first "/" and the digits
        {"    ", TailError::EndsEarly, 0, 0, ""},
        {" /8 ", TailError::EndsEarly, 0, 0, ""},  // right after the blank that ends n
        {" /8   ", TailError::EndsEarly, 0, 0, ""},
        {" /8 /", TailError::EndsEarly, 0, 0, ""},   // right after the second "/"
        {" /8 /c", TailError::EndsEarly, 0, 0, ""},  // right after the drive letter
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE("tail [" + c.tail + "]");
        const auto parsed = parseTail(c.tail);
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<TailError>(parsed));
            EXPECT_EQ(std::get<TailError>(parsed), *c.error);
        } else {
            ASSERT_TRUE(std::holds_alternative<ParsedTail>(parsed));
            const ParsedTail& p = std::get<ParsedTail>(parsed);
            EXPECT_EQ(p.pages, c.pages);
            EXPECT_EQ(p.drive, c.drive);
            EXPECT_EQ(p.processorTail, c.processorTail);
        }
    }
}

TEST(TnemsCommandLine, TheProcessorTailStartsWithSlashCAndABlank) {
    const auto parsed = parseTail(commandTail({"/4", "/d:", "talven"}));
    ASSERT_TRUE(std::holds_alternative<ParsedTail>(parsed));
    const std::string& tail = std::get<ParsedTail>(parsed).processorTail;
    EXPECT_EQ(tail, std::string("\x2F\x43\x20 talven"));
    EXPECT_EQ(processorArguments("/bin/sh", tail),
              (std::vector<std::string>{"/bin/sh", "-c", " talven"}));
}

TEST(TnemsCommandLine, TheDosTailPutsABlankBeforeEachArgument) {
    EXPECT_EQ(commandTail({}), "");
    EXPECT_EQ(commandTail({"/4"}), " /4");
    EXPECT_EQ(commandTail({"/4", "/d:", "a b"}), " /4 /d: a b");
}

std::map<std::string, std::string> environmentTable;
std::optional<std::string> tableEnvironment(const char* name) {
    auto it = environmentTable.find(name);
    if (it == environmentTable.end()) return std::nullopt;
    return it->second;
}

TEST(TnemsCommandLine, DrivesComeFromTheEnvironmentAndTheOptions) {
    environmentTable = {{"TALVEN_DRIVES", "C=/env/c;d=/env/d"}};
    HostOptions o =
        parseHostOptions({"--drive", "D=/opt/d", "/4", "/d:", "--drive", "x"}, tableEnvironment);
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.drives.at('C'), "/env/c");
    EXPECT_EQ(o.drives.at('D'), "/opt/d");
    // Options end at the first argument that is not one: the rest is the DOS tail.
    EXPECT_EQ(o.dos, (std::vector<std::string>{"/4", "/d:", "--drive", "x"}));

    environmentTable = {};
    o = parseHostOptions({"--", "--drive"}, tableEnvironment);
    EXPECT_EQ(o.dos, (std::vector<std::string>{"--drive"}));
    EXPECT_EQ(o.drives.at('C'), std::filesystem::current_path());

    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--drive"}, {"--drive", "CC"}, {"--drive", "1=/x"}, {"--frame", "/4"}}) {
        EXPECT_FALSE(parseHostOptions(bad, tableEnvironment).error.empty()) << bad[0];
    }
    environmentTable = {{"TALVEN_DRIVES", "C/x"}};
    EXPECT_NE(parseHostOptions({}, tableEnvironment).error.find("TALVEN_DRIVES"),
              std::string::npos);
}

}  // namespace
}  // namespace tnems
