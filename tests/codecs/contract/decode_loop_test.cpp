#include "codecs/contract/decode_loop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "codecs/codec_bench.h"
#include "codecs/codec_state.h"
#include "codecs/contract/transfer_window.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

constexpr std::size_t kLeastLookahead = 9216;

struct LoopRun {
    CodecBench bench;
    Bytes file;
    std::size_t fed = 0;  // file bytes the decoder has taken
    int calls = 0;
    std::size_t leastSeen = ~std::size_t{0};  // the least input a call had, file end aside

    // The page is filled with 0xA5 so that bytes the loop left alone can be recognised, and the
    // window is 127 bytes by 767 rows.
    void start(std::size_t fileBytes, std::uint16_t rowBytes, std::uint16_t rows) {
        file = test::streamBytes(fileBytes);
        bench.writeFile("ROWS.DAT", file);
        ASSERT_TRUE(bench.open("ROWS.DAT"));
        System& s = bench.system();
        bench.fillPage(0xA5);
        s.codec.fileRowBytes = rowBytes;
        s.codec.fileRows = rows;
        setWindowCorners(s.codec.window, {0, 0, 0, 127, 0, 767});
    }
    // Checks that the input it is given is the file at the right place.
    bool seesTheFile(const RowStream& stream) {
        const std::size_t left = file.size() - fed;
        // Less than the lookahead is accepted only when the file itself has less left. The
        // comparison below relies on the decoder adding what it took to fed after each call.
        if (stream.input.size() < std::min(left, kLeastLookahead)) return false;
        leastSeen = std::min(leastSeen, stream.input.size());
        return std::equal(stream.input.begin(), stream.input.end(),
                          file.begin() + static_cast<std::ptrdiff_t>(fed));
    }
};

TEST(DecodeLoop, RefillsSoThatEveryCallSeesTheFileInOrder) {
    // A decoder that takes a varying amount of input per row and copies a row of it out.
    LoopRun run;
    // The decoder takes 100 bytes plus 0 to 6 more, 72,100 over 700 calls, so 75,000 bytes last to
    // the final row and the row count ends the loop.
    run.start(100 * 700 + 5000, 100, 700);
    bool inOrder = true;
    run.bench.system().codec.rowDecoder = [&](System&, RowStream& stream) {
        ++run.calls;
        inOrder = inOrder && run.seesTheFile(stream);
        const std::size_t take = std::min<std::size_t>(stream.input.size(), 100 + run.calls % 7);
        std::copy_n(stream.input.begin(), std::min<std::size_t>(take, 100), stream.output.begin());
        stream.consumed = take;
        stream.produced = std::min<std::size_t>(take, 100);
        run.fed += take;
        return true;
    };
    decodeLoop(run.bench.system());
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(run.calls, 700);
    // Row r holds the first 100 bytes of the input its call was given.
    std::size_t at = 0;
    for (int r = 0; r < 700; ++r) {
        const Bytes row = run.bench.pageRow(r);
        ASSERT_TRUE(std::equal(row.begin(), row.begin() + 100,
                               run.file.begin() + static_cast<std::ptrdiff_t>(at)))
            << "row " << r;
        // The call for row r had already raised calls to r + 1, so that number sets how far the
        // input moved.
        at += 100 + static_cast<std::size_t>((r + 1) % 7);
    }
}

// Once the file is read to its end the decoder is asked once more, with no input, so that what
// it still holds can come out; it ends the loop by producing nothing.
TEST(DecodeLoop, AsksOnceMoreWhenTheDataIsUsedUpAndEndsOnNothing) {
    LoopRun run;
    run.start(2500, 100, 700);
    int emptyCalls = 0;
    run.bench.system().codec.rowDecoder = [&](System&, RowStream& stream) {
        ++run.calls;
        if (stream.input.empty()) ++emptyCalls;
        const std::size_t take = std::min<std::size_t>(stream.input.size(), 100);
        std::copy_n(stream.input.begin(), take, stream.output.begin());
        stream.consumed = stream.produced = take;
        return take != 0;
    };
    decodeLoop(run.bench.system());
    EXPECT_EQ(run.calls, 26);
    EXPECT_EQ(emptyCalls, 1);
    EXPECT_EQ(run.bench.pageRow(24)[99], run.file[2499]);
    EXPECT_EQ(run.bench.pageRow(25)[0], 0xA5);
}

TEST(DecodeLoop, PlacesWhatAFailingDecoderProducedAndStops) {
    LoopRun run;
    run.start(5000, 10, 100);
    run.bench.system().codec.rowDecoder = [&](System&, RowStream& stream) {
        ++run.calls;
        // The third call delivers 4 of 10 bytes and returns false, so row 2 gets four 3s and its
        // fifth byte keeps the page fill.
        const std::size_t take = run.calls == 3 ? 4 : 10;
        std::fill_n(stream.output.begin(), take, static_cast<std::uint8_t>(run.calls));
        stream.consumed = stream.produced = take;
        return run.calls != 3;
    };
    decodeLoop(run.bench.system());
    EXPECT_EQ(run.calls, 3);
    const Bytes row = run.bench.pageRow(2);
    EXPECT_EQ(Bytes(row.begin(), row.begin() + 5), (Bytes{3, 3, 3, 3, 0xA5}));
}

TEST(DecodeLoop, ADecoderThatProducesNothingEndsTheRead) {
    LoopRun run;
    run.start(5000, 10, 100);
    run.bench.system().codec.rowDecoder = [&](System&, RowStream& stream) {
        ++run.calls;
        // Input is taken but produced isn't set. The loop has to stop on that even though the
        // decoder returns true and input remains.
        stream.consumed = 2;
        return true;
    };
    decodeLoop(run.bench.system());
    EXPECT_EQ(run.calls, 1);
}

TEST(DecodeLoop, AnEmptyFileReadsNothing) {
    LoopRun run;
    run.start(0, 10, 100);
    run.bench.system().codec.rowDecoder = [&](System&, RowStream&) {
        ++run.calls;
        return true;
    };
    decodeLoop(run.bench.system());
    EXPECT_EQ(run.calls, 0);
}

}  // namespace
}  // namespace talven
