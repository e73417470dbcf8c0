#pragma once
// The two-dimensional fax codes: ITU-T T.4's two-dimensional coding (TIFF compression 3 with
// T4Options bit 0: every row starts with an EOL followed by a tag bit, 1 for a row in the
// one-dimensional code, 0 for a row coded against the row above it) and ITU-T T.6, Group 4
// (TIFF compression 4: every row coded against the row above, the first against a white row,
// no EOLs, the end of the data marked by two EOLs, the EOFB).
//
// A two-dimensional row is a sequence of modes over the changing elements, the pels whose
// colour differs from the pel before them (the row starts white): pass mode (0001) carries the
// current colour on to below the second change of the reference row, horizontal mode (001)
// gives the next two runs in the one-dimensional code, and the vertical modes (1, 011, 010,
// 000011, 000010, 0000011, 0000010) put the next change 0, 1, 2 or 3 pels right or left of
// the reference row's change above it. Uncompressed mode (an extension code) is not taken.
//
// Rows are packed one bit per pel, the leftmost pel in the top bit, in the sense `G3Sense`
// gives. The decoder takes its input in pieces of any size and always takes all of it: it
// keeps what a row has not used, so NeedInput asks for the next piece (a row whose data ends
// with the input shows what was decoded of it). Hostile input ends in a status, never in a
// read or write outside the spans: a code that matches nothing, an uncompressed-mode
// extension or a change that runs backwards is `BadCode`, and nothing more is decoded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codecs/coding/ccitt_g3.h"

namespace talven::coding {

enum class FaxCoding2d : std::uint8_t {
    T4TwoDimensional,  // EOL and tag bit before every row
    T6,                // Group 4
};

struct Fax2dDecoderOptions {
    std::uint32_t widthPels = 1728;
    FaxCoding2d coding = FaxCoding2d::T6;
    G3Sense sense = G3Sense::WhiteIsOne;
};

class Fax2dDecoder {
public:
    explicit Fax2dDecoder(const Fax2dDecoderOptions& options);

    using Status = G3Decoder::Status;  // RowComplete, NeedInput, EndOfPage or BadCode
    struct Step {
        std::size_t consumed = 0;
        Status status = Status::NeedInput;
        std::uint32_t pels = 0;  // pels of the row decoded so far
    };

    // `row` receives min(row.size(), (widthPels + 7) / 8) bytes.
    Step decodeRow(std::span<const std::uint8_t> input, std::span<std::uint8_t> row);

    // Starts again at a new strip or page: a white reference row, no bits in hand.
    void reset();

private:
    enum class Attempt : std::uint8_t { Row, NeedInput, EndOfPage, BadCode };
    Attempt attemptRow();
    Attempt twoDimensionalRow();
    Attempt oneDimensionalRow();
    bool readRun(bool black, std::uint32_t& run, Attempt& failure);
    // An EOL ahead (the row ends before it), bits that are no code, or not known yet.
    Attempt endAtEol() const;
    std::uint32_t peekAt(std::uint64_t position, unsigned bits) const;
    std::uint32_t peek(unsigned bits) const { return peekAt(position_, bits); }
    std::uint64_t bitsLeft() const { return std::uint64_t{data_.size()} * 8 - position_; }
    void paint(std::span<std::uint8_t> row) const;
    void pushChange(std::uint32_t at);

    Fax2dDecoderOptions options_;
    std::vector<std::uint8_t> data_;        // input not yet used by a whole row
    std::uint64_t position_ = 0;            // bit position in data_
    std::vector<std::uint32_t> reference_;  // changes of the row above, then width twice
    std::vector<std::uint32_t> current_;    // changes of the row being decoded
    bool ended_ = false;
    Status endStatus_ = Status::EndOfPage;
};

struct Fax2dEncoderOptions {
    std::uint32_t widthPels = 1728;
    FaxCoding2d coding = FaxCoding2d::T6;
    G3Sense sense = G3Sense::WhiteIsOne;
    // T.4: a row in the one-dimensional code after every kFactor − 1 two-dimensional rows, and
    // EOLs padded to end on byte boundaries (T4Options bit 2).
    unsigned kFactor = 4;
    bool fillBits = true;
};

class Fax2dEncoder {
public:
    explicit Fax2dEncoder(const Fax2dEncoderOptions& options);

    // The most bytes one encodeRow or finish call writes for rows of `widthPels` pels.
    static constexpr std::size_t rowBound(std::uint32_t widthPels) {
        return 2 * std::size_t{widthPels} + 32;
    }

    // Codes one row of widthPels pels from `row`. Returns the bytes written, or nothing (and
    // writes nothing) when `row` is shorter than the width or `output` than rowBound().
    std::optional<std::size_t> encodeRow(std::span<const std::uint8_t> row,
                                         std::span<std::uint8_t> output);

    // Ends the data: the EOFB of T.6 (the return to control of T.4), then the last partial
    // byte. Returns the bytes written, or nothing when `output` is shorter than rowBound().
    std::optional<std::size_t> finish(std::span<std::uint8_t> output);

private:
    void put(std::uint32_t code, unsigned length, std::span<std::uint8_t> output, std::size_t& out);
    void putEol(std::span<std::uint8_t> output, std::size_t& out);
    // current_: the changes of `row`, then the width three times.
    void listChanges(std::span<const std::uint8_t> row);

    Fax2dEncoderOptions options_;
    std::vector<std::uint32_t> reference_;
    std::vector<std::uint32_t> current_;
    std::uint32_t pending_ = 0;
    unsigned pendingCount_ = 0;
    unsigned rowInGroup_ = 0;  // T.4: rows since the last one-dimensional row
};

}  // namespace talven::coding
