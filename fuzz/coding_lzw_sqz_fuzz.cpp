// SQZ LZW: any code stream decodes in any pieces without an access outside the spans or a
// stall; and any bytes code and decode to themselves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "codecs/coding/lzw_sqz.h"

// Feeds the bytes after the first two to a decoder as a code stream, then encodes the same bytes
// and decodes the result with a fresh decoder. The first two bytes set the input piece and output
// buffer sizes, 1 to 256 each. Only the round trip has to give a particular result; the first half
// may stop on any status.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven::coding;
    using Status = SqzLzwDecoder::Status;
    if (size < 2) return 0;
    const std::span<const std::uint8_t> input(data + 2, size - 2);
    const std::size_t inChunk = 1 + data[0];
    const std::size_t outChunk = 1 + data[1];

    auto decoder = std::make_unique<SqzLzwDecoder>();
    std::vector<std::uint8_t> out(outChunk);
    std::size_t pos = 0;
    std::size_t produced = 0;
    // Limits the work for one input, since short codes can stand for long strings.
    while (produced < (1u << 24)) {
        const auto piece = input.subspan(pos, std::min(inChunk, input.size() - pos));
        const auto step = decoder->decode(piece, out);
        pos += step.consumed;
        produced += step.produced;
        if (step.status == Status::NeedInput) {
            // Bytes left in the piece while asking for more would mean the decoder had stopped
            // early.
            if (step.consumed != piece.size()) std::abort();
            if (pos == input.size()) break;
        } else if (step.status != Status::OutputFull) {
            break;
        }
    }

    auto encoder = std::make_unique<SqzLzwEncoder>();
    std::vector<std::uint8_t> codes(input.size() * SqzLzwEncoder::kRoomPerByte +
                                    SqzLzwEncoder::kFinishRoom);
    const auto coded = encoder->encode(input, codes);
    if (coded.consumed != input.size()) std::abort();
    // The closing codes go straight after those already written, so both parts form one stream of
    // coded.produced + *last bytes.
    const auto last = encoder->finish(std::span(codes).subspan(coded.produced));
    if (!last) std::abort();
    auto check = std::make_unique<SqzLzwDecoder>();
    // One byte more than needed, so a full buffer cannot hide the end of the stream; the
    // comparison below leaves it out.
    std::vector<std::uint8_t> decoded(input.size() + 1);
    const auto step = check->decode(std::span(codes).first(coded.produced + *last), decoded);
    if (step.status != Status::Ended || step.produced != input.size()) std::abort();
    if (!std::equal(input.begin(), input.end(), decoded.begin())) std::abort();
    return 0;
}
