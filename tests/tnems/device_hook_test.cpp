// The DOS hook's fake EMMXXXX0 device, and the packets that carry DOS and EMS calls.

#include "tnems/device_hook.h"

#include <gtest/gtest.h>

#include "tnems/wire.h"

namespace tnems {
namespace {

using wire::DosAnswer;
using wire::DosCall;

// One call to the hook and the answer it must give; the steps share a hook, so each depends on
// those before it.
struct HookStep {
    const char* what;
    DosCall call;
    std::optional<DosAnswer> answer;  // nothing: passed on to DOS
};

// Argument-dependent lookup searches wire, not this namespace, so gtest's own templates would not
// find this operator. The tests therefore compare inside EXPECT_TRUE.
bool operator==(const DosAnswer& a, const DosAnswer& b) {
    return a.answered == b.answered && a.carry == b.carry && a.ax == b.ax && a.dx == b.dx;
}

// The rows follow one handle through its life. 5D2Ch means nothing to the hook until the exact
// name is opened for reading, and nothing again after the close. While it is open, a second open
// goes on to DOS.
TEST(TnemsDeviceHook, AnswersTheDeviceCheckAndNothingElse) {
    const std::vector<HookStep> steps = {
        {"info before the open", {0x4400, 0x5D2C, ""}, {}},
        {"a lower-case name", {0x3D00, 0, "emmxxxx0"}, {}},
        {"the name with an extension", {0x3D00, 0, "EMMXXXX0.SYS"}, {}},
        {"the name with a path", {0x3D00, 0, "C:\\EMMXXXX0"}, {}},
        {"open for writing", {0x3D01, 0, "EMMXXXX0"}, {}},
        {"open for reading", {0x3D00, 0, "EMMXXXX0"}, DosAnswer{true, false, 0x5D2C, 0}},
        {"a second open", {0x3D00, 0, "EMMXXXX0"}, {}},
        {"device information", {0x4400, 0x5D2C, ""}, DosAnswer{true, false, 0x4400, 0x0080}},
        {"output status", {0x4407, 0x5D2C, ""}, DosAnswer{true, false, 0x44FF, 0}},
        {"input status", {0x4406, 0x5D2C, ""}, {}},
        {"read", {0x3F00, 0x5D2C, ""}, {}},
        {"information of another handle", {0x4400, 5, ""}, {}},
        {"close of another handle", {0x3E00, 5, ""}, {}},
        {"close", {0x3E00, 0x5D2C, ""}, DosAnswer{true, false, 0x3E00, 0}},
        {"info after the close", {0x4400, 0x5D2C, ""}, {}},
        {"close after the close", {0x3E00, 0x5D2C, ""}, {}},
        {"open again", {0x3D00, 0, "EMMXXXX0"}, DosAnswer{true, false, 0x5D2C, 0}},
    };
    DeviceHook hook;
    for (const HookStep& s : steps) {
        SCOPED_TRACE(s.what);
        const std::optional<DosAnswer> got = hook.call(s.call, 7);
        // Presence is compared first, since reading an empty answer would be undefined; two empty
        // ones agree.
        ASSERT_EQ(got.has_value(), s.answer.has_value());
        if (got) {
            EXPECT_TRUE(*got == *s.answer);
        }
    }
}

// Caller 7 owns the handle, so the end of caller 8 leaves it open. Once 7 is gone, 8 can open the
// device without any close.
TEST(TnemsDeviceHook, TheHandleComesBackWhenItsProgramIsGone) {
    DeviceHook hook;
    ASSERT_TRUE(hook.call({0x3D00, 0, "EMMXXXX0"}, 7));
    hook.callerGone(8);
    EXPECT_TRUE(hook.isOpen());
    hook.callerGone(7);
    EXPECT_FALSE(hook.isOpen());
    EXPECT_TRUE(hook.call({0x3D00, 0, "EMMXXXX0"}, 8));
}

TEST(TnemsWire, PacketsRoundTripAndMalformedOnesAreRefused) {
    wire::Packet p{};
    const std::size_t e = wire::encodeEms(p, Registers{0x4401, 0x0203, 0x006B});
    // Two leading bytes, then three registers with the low byte first: 4401h becomes 01 44, which
    // makes 8 bytes in all.
    EXPECT_EQ(std::vector<std::uint8_t>(p.begin(), p.begin() + static_cast<long>(e)),
              (std::vector<std::uint8_t>{'E', 1, 0x01, 0x44, 0x03, 0x02, 0x6B, 0x00}));
    EXPECT_EQ(wire::decodeEms(std::span(p).first(e)), (Registers{0x4401, 0x0203, 0x006B}));
    EXPECT_FALSE(wire::decodeEms(std::span(p).first(e - 1)));
    // The length is right again here, so the changed second byte alone causes the refusal.
    p[1] = 2;
    EXPECT_FALSE(wire::decodeEms(std::span(p).first(e)));

    // The explicit length of 13 keeps the inner zero and the four letters after it in the string;
    // a plain literal would stop at the zero.
    const std::size_t d = wire::encodeDos(p, {0x3D00, 0, std::string("EMMXXXX0\0junk", 13)});
    EXPECT_EQ(d, 6u + 8 + 1);  // the name ends at its zero, as DOS reads it
    ASSERT_TRUE(wire::decodeDos(std::span(p).first(d)));
    EXPECT_EQ(wire::decodeDos(std::span(p).first(d))->name, "EMMXXXX0");
    EXPECT_FALSE(wire::decodeDos(std::span(p).first(d - 1)));  // no terminating zero
    p[8] = 0;                                                  // a zero inside the name
    EXPECT_FALSE(wire::decodeDos(std::span(p).first(d)));
    // A 500-character name does not fit, and the encoder stops at the packet limit.
    EXPECT_EQ(wire::encodeDos(p, {0x3D00, 0, std::string(500, 'A')}), wire::kMaxPacketBytes);

    // Carry is set here, unlike in the hook's answers above, so the round trip covers a failing
    // DOS call too.
    const std::size_t r = wire::encodeDosReply(p, {true, true, 0x0002, 0x1234});
    const std::optional<DosAnswer> answer = wire::decodeDosReply(std::span(p).first(r));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(*answer == (DosAnswer{true, true, 0x0002, 0x1234}));
    EXPECT_EQ(wire::decodeHelloReply(std::span(p).first(wire::encodeHelloReply(p))), 65536u);
    EXPECT_TRUE(wire::isHello(std::span(p).first(wire::encodeHello(p))));
}

}  // namespace
}  // namespace tnems
