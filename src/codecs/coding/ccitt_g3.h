#pragma once
// CCITT Group 3 one-dimensional code, the modified Huffman run-length code of ITU-T
// Recommendation T.4 (section 4.1 and its tables 1 to 3, with the extended make-up codes for
// runs of 1792 to 2560 that both colours share), as TIFF 6.0 section 10 (compression 2) and
// the fax formats store it. A row is a sequence of runs, white first (a row that starts black
// starts with a white run of 0), colours alternating; a run of 64 or more is one or more
// make-up codes followed by a terminating code of 0 to 63. The end-of-line code (EOL) is
// eleven zero bits and a one, and may be preceded by any number of fill zeros; six EOLs in a
// row are the return to control (RTC) that ends a page. Bits are taken from each byte most
// significant first (TIFF FillOrder 1), or least significant first (FillOrder 2).
//
// Decoded rows are packed one bit per pel, the leftmost pel in the top bit of the first byte.
// `G3Sense::WhiteIsOne` is the page's sense (white runs become set bits), `BlackIsOne` the
// sense of TIFF's WhiteIsZero pictures. Pels no run reaches stay clear bits.
//
// The decoder turns out one row per call into the caller's row buffer and takes its input in
// pieces of any size: when the input runs out inside a row it says so and goes on with the
// next piece, given the same row buffer. A row ends when a terminating code completes its
// width, or at an EOL; an EOL before a row's first code is the line synchronisation T.4 puts
// in front of every line and is passed over. In byte-aligned mode each row starts on a byte
// boundary (TIFF compression 2, and compression 3 with fill bits); the fill bits that make an
// EOL end on a byte boundary are recognised even when they begin in the byte the previous row
// ended in. Hostile input ends in a status, never in a read or write outside the spans: a code
// that matches nothing is `BadCode` (the decoder stops there), a run past the row's width is
// clipped and reported as `RowOverrun`.
//
// The encoder writes the layouts the system's fax readers take: each row on a byte boundary
// with no EOL (the default; TIFF compression 2), or rows that follow each other without
// alignment, each ended by an EOL (the numbered fax files). It can also put an EOL in front of
// each row, as T.4 does. With byte-aligned rows every EOL gets the fill bits that make it end
// on a byte boundary. One case cannot be told from its bits alone: in byte-aligned data an EOL
// whose fill began in the byte the previous row ended in looks like an extended make-up code
// starting the next row. The decoder takes it as an EOL once it has seen an EOL in the data,
// or when the rows are narrower than 1792 pels; so rows of 1792 pels or more written with
// byte alignment and an EOL after each row (no EOL in front of the first) may not read back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talven::coding {

enum class G3Alignment : std::uint8_t { ByteAlignedRows, Unaligned };
enum class G3FillOrder : std::uint8_t { MsbFirst = 1, LsbFirst = 2 };
enum class G3Sense : std::uint8_t { WhiteIsOne, BlackIsOne };
enum class G3Eol : std::uint8_t { None, BeforeEachRow, AfterEachRow };

struct G3DecoderOptions {
    std::uint32_t widthPels = 1728;
    G3Alignment alignment = G3Alignment::ByteAlignedRows;
    G3FillOrder fillOrder = G3FillOrder::MsbFirst;
    G3Sense sense = G3Sense::WhiteIsOne;
};

class G3Decoder {
public:
    explicit G3Decoder(const G3DecoderOptions& options) : options_(options) {}

    enum class Status : std::uint8_t {
        RowComplete,    // a terminating code completed the row's width
        RowEndedByEol,  // an EOL ended the row after `pels` pels
        RowOverrun,     // a run went past the width; the row is clipped to it
        NeedInput,      // the input is used up inside a row; `pels` so far
        EndOfPage,      // the return to control (six EOLs); nothing more is decoded
        BadCode,        // bits that are no code; nothing more is decoded
    };
    struct Step {
        std::size_t consumed = 0;
        Status status = Status::NeedInput;
        std::uint32_t pels = 0;  // pels of the row decoded so far
    };

    // `row` receives min(row.size(), (widthPels + 7) / 8) bytes; pels beyond it are dropped.
    // `consumed` counts every input byte taken, with the bits held over to the next call, so
    // NeedInput always means that the whole input was taken.
    Step decodeRow(std::span<const std::uint8_t> input, std::span<std::uint8_t> row);

    // Starts again at a new strip or page: forgets the bits in hand and the row in progress.
    void reset() { *this = G3Decoder(options_); }

private:
    enum class Phase : std::uint8_t { RowStart, Codes, Ended };
    enum class Lookahead : std::uint8_t { Ready, NeedInput };
    Lookahead fill(std::span<const std::uint8_t> input, std::size_t& consumed, unsigned bits);
    std::uint32_t peek(unsigned bits) const;
    void drop(unsigned bits);
    void paint(std::span<std::uint8_t> row, std::uint32_t from, std::uint32_t count);
    Step finishRow(Step step, Status status);
    bool decodeCodes(std::span<const std::uint8_t> input, std::span<std::uint8_t> row, Step& step);
    Status endOfRow() const;

    G3DecoderOptions options_;
    std::uint64_t bits_ = 0;  // bits in hand, the next one at position bitCount_ - 1
    unsigned bitCount_ = 0;
    Phase phase_ = Phase::RowStart;
    Status endStatus_ = Status::EndOfPage;  // what an ended decoder answers
    bool rowCleared_ = false;
    bool black_ = false;      // colour of the run being decoded
    bool codeInRow_ = false;  // a code was decoded in this row
    bool eolSeen_ = false;    // the data has EOLs, so fill bits before them are expected
    bool inEolScan_ = false;  // counting the zeros of an EOL
    std::uint32_t scanZeros_ = 0;
    unsigned consecutiveEols_ = 0;
    std::uint32_t pels_ = 0;    // pels of the row decoded, saturating
    std::uint32_t makeUp_ = 0;  // make-up length waiting for its terminating code
};

struct G3EncoderOptions {
    std::uint32_t widthPels = 1728;
    G3Alignment alignment = G3Alignment::ByteAlignedRows;
    G3FillOrder fillOrder = G3FillOrder::MsbFirst;
    G3Sense sense = G3Sense::WhiteIsOne;
    G3Eol eol = G3Eol::None;
};

class G3Encoder {
public:
    explicit G3Encoder(const G3EncoderOptions& options) : options_(options) {}

    // The most bytes one encodeRow or finish call writes for rows of `widthPels` pels.
    static constexpr std::size_t rowBound(std::uint32_t widthPels) {
        return 2 * std::size_t{widthPels} + 16;
    }

    // Codes one row of widthPels pels from `row`. Returns the bytes written, or nothing (and
    // writes nothing) when `row` is shorter than the width or `output` than rowBound().
    std::optional<std::size_t> encodeRow(std::span<const std::uint8_t> row,
                                         std::span<std::uint8_t> output);

    // Writes out the last partial byte of unaligned rows (zero fill). Returns the bytes
    // written (0 or 1), or nothing when `output` is empty and a byte is waiting.
    std::optional<std::size_t> finish(std::span<std::uint8_t> output);

private:
    void put(std::uint32_t code, unsigned length, std::span<std::uint8_t> output, std::size_t& out);
    void putRun(std::uint32_t run, bool black, std::span<std::uint8_t> output, std::size_t& out);
    std::uint8_t ordered(std::uint8_t byte) const;

    G3EncoderOptions options_;
    std::uint32_t pending_ = 0;  // bits not yet written, in the low `pendingCount_` bits
    unsigned pendingCount_ = 0;
};

}  // namespace talven::coding
