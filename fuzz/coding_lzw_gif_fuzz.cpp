// GIF LZW: any code stream, framed or bare, decodes in any pieces without an access outside
// the spans or a stall; and any pels code and decode to themselves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "codecs/coding/lzw_gif.h"

// Uses the input twice: as coded data for the decoder, then as pels for the encoder. The first
// three bytes set the code size and the sizes of the input pieces and output buffer; they also
// pick what the encoder does when its table is full. The decoding half accepts any final status,
// while the round trip must end with Ended and the same pels.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven::coding;
    using Status = GifLzwDecoder::Status;
    if (size < 3) return 0;
    const std::span<const std::uint8_t> input(data + 3, size - 3);
    const unsigned minCodeSize = data[0] % 13;
    const std::size_t inChunk = 1 + data[1];
    const std::size_t outChunk = 1 + data[2];

    // The input as sub-blocks, then as the code stream.
    GifSubBlockReader blocks;
    // Unframing drops the length bytes, so room for the input's own size is enough.
    std::vector<std::uint8_t> unframed(input.size());
    blocks.unframe(input, unframed);

    auto decoder = std::make_unique<GifLzwDecoder>(minCodeSize);
    std::vector<std::uint8_t> out(outChunk);
    std::size_t pos = 0;
    std::size_t produced = 0;
    // A few codes can expand to many pels, so the loop stops once 16777216 are produced.
    while (produced < (1u << 24)) {
        const auto piece = input.subspan(pos, std::min(inChunk, input.size() - pos));
        const auto step = decoder->decode(piece, out);
        pos += step.consumed;
        produced += step.produced;
        if (step.status == Status::NeedInput) {
            if (step.consumed != piece.size()) std::abort();
            if (pos == input.size()) break;
        } else if (step.status != Status::OutputFull) {
            break;
        }
    }

    // The code size above may be 0 to 12, but the round trip needs 2 to 8: 0 becomes 2 and 12
    // becomes 8. Each byte is then masked to that width, so with 2 bits 0xFF becomes 3.
    const unsigned pelBits = std::clamp(minCodeSize, 2u, 8u);
    std::vector<std::uint8_t> pels(input.begin(), input.end());
    for (auto& p : pels) p = static_cast<std::uint8_t>(p & ((1u << pelBits) - 1));
    auto encoder = std::make_unique<GifLzwEncoder>(
        pelBits, (data[1] & 1) != 0 ? GifTableFull::KeepCoding : GifTableFull::Clear);
    std::vector<std::uint8_t> codes(pels.size() * GifLzwEncoder::kRoomPerPel +
                                    GifLzwEncoder::kFinishRoom);
    const auto coded = encoder->encode(pels, codes);
    if (coded.consumed != pels.size()) std::abort();
    const auto last = encoder->finish(std::span(codes).subspan(coded.produced));
    if (!last) std::abort();
    auto check = std::make_unique<GifLzwDecoder>(pelBits);
    // The spare byte keeps the output from being full after the last pel, so the decoder can go on
    // to the end code and report Ended.
    std::vector<std::uint8_t> decoded(pels.size() + 1);
    const auto step = check->decode(std::span(codes).first(coded.produced + *last), decoded);
    if (step.status != Status::Ended || step.produced != pels.size()) std::abort();
    if (!std::equal(pels.begin(), pels.end(), decoded.begin())) std::abort();
    return 0;
}
