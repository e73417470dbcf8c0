#include "codecs/tiff_lzw.h"

#include <gtest/gtest.h>

#include <string>

#include "codecs/tiff_builder.h"

namespace talven {
namespace {

using test::Bytes;
using Status = TiffLzwDecoder::Status;

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;

struct Decoded {
    Bytes bytes;
    Status status = Status::NeedInput;
};

// Feeds the stream in pieces of `inPiece` bytes with room for `outPiece` bytes per call.
Decoded decodeAll(const Bytes& stream, std::size_t inPiece, std::size_t outPiece) {
    TiffLzwDecoder decoder;
    Decoded d;
    Bytes room(outPiece);
    std::size_t pos = 0;
    while (true) {
        const std::size_t n = std::min(inPiece, stream.size() - pos);
        const auto step = decoder.decode(std::span(stream).subspan(pos, n), room);
        pos += step.consumed;
        d.bytes.insert(d.bytes.end(), room.begin(),
                       room.begin() + static_cast<std::ptrdiff_t>(step.produced));
        d.status = step.status;
        if (step.status == Status::NeedInput && pos == stream.size()) return d;
        if (step.status == Status::Ended || step.status == Status::BadCode) return d;
    }
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(TiffLzwDecoder, DecodesStringsAndACodeEqualToTheNextFreeOne) {
    // A, B, then 258 (AB, added after B), then 260: not yet defined, the previous string AB
    // plus its own first byte.
    test::MsbCodeWriter w;
    for (unsigned code : {kClear, 65u, 66u, 258u, 260u, kEnd}) w.put(code, 9);
    const Decoded d = decodeAll(w.bytes(), 64, 64);
    EXPECT_EQ(d.status, Status::Ended);
    EXPECT_EQ(d.bytes, text("ABABABA"));
}

TEST(TiffLzwDecoder, WidensCodesOneEntryBeforeTheTableNeedsIt) {
    // After a clear code, 254 literals bring the next free code to 511, so the code after them
    // is already 10 bits wide (GIF would widen only at 512).
    test::MsbCodeWriter w;
    w.put(kClear, 9);
    Bytes expected;
    for (unsigned i = 0; i < 254; ++i) {
        w.put(i % 251, 9);
        expected.push_back(static_cast<std::uint8_t>(i % 251));
    }
    w.put(7, 10);
    expected.push_back(7);
    w.put(kClear, 10);  // and a clear code goes back to 9 bits
    w.put(9, 9);
    expected.push_back(9);
    w.put(kEnd, 9);
    // In any pieces, with any room.
    for (const auto& [in, out] :
         {std::pair<std::size_t, std::size_t>{1000, 1000}, {1, 1}, {3, 7}}) {
        SCOPED_TRACE(std::to_string(in) + "/" + std::to_string(out));
        const Decoded d = decodeAll(w.bytes(), in, out);
        EXPECT_EQ(d.status, Status::Ended);
        EXPECT_EQ(d.bytes, expected);
    }
}

TEST(TiffLzwDecoder, StopsAtACodeThatCannotBeInTheTable) {
    struct Case {
        const char* what;
        std::vector<unsigned> codes;
        Bytes before;  // what comes out before the bad code
    };
    const Case cases[] = {
        {"a table code first", {kClear, 258, 65}, {}},
        {"beyond the next free code", {kClear, 65, 66, 261, 67}, text("AB")},
        {"the end code ends", {kClear, 65, kEnd, 66}, text("A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MsbCodeWriter w;
        for (unsigned code : c.codes) w.put(code, 9);
        const Decoded d = decodeAll(w.bytes(), 64, 64);
        EXPECT_EQ(d.bytes, c.before);
        EXPECT_NE(d.status, Status::NeedInput);
    }
}

}  // namespace
}  // namespace talven
