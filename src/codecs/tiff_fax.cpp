/*
 * Puts one row interface over a one-dimensional and a two-dimensional fax decoder. The constructor
 * sets up both from the same width and layout, and twoDimensional_ then decides which of them
 * decodeRow() feeds. Their results are reduced to three statuses, and pels_ keeps the row's
 * progress. Call reset() between strips so that no state carries over.
 */
#include "codecs/tiff_fax.h"

namespace talven {

namespace {

coding::G3DecoderOptions decoderOptions(std::uint32_t widthPels, FaxLayout layout) {
    coding::G3DecoderOptions options;
    options.widthPels = widthPels;
    options.alignment = layout == FaxLayout::ByteAlignedRows ? coding::G3Alignment::ByteAlignedRows
                                                             : coding::G3Alignment::Unaligned;
    options.fillOrder = coding::G3FillOrder::MsbFirst;
    options.sense = coding::G3Sense::BlackIsOne;
    return options;
}

coding::Fax2dDecoderOptions decoder2dOptions(std::uint32_t widthPels, FaxLayout layout) {
    coding::Fax2dDecoderOptions options;
    options.widthPels = widthPels;
    // One-dimensional layouts also get T4TwoDimensional here; it has no effect, as decodeRow()
    // does not run this decoder for them.
    options.coding = layout == FaxLayout::Group4 ? coding::FaxCoding2d::T6
                                                 : coding::FaxCoding2d::T4TwoDimensional;
    options.sense = coding::G3Sense::BlackIsOne;
    return options;
}

}  // namespace

FaxRowDecoder::FaxRowDecoder(std::uint32_t widthPels, FaxLayout layout)
    : twoDimensional_(layout == FaxLayout::TwoDimensional || layout == FaxLayout::Group4),
      decoder_(decoderOptions(widthPels, layout)),
      decoder2d_(decoder2dOptions(widthPels, layout)) {}

void FaxRowDecoder::reset() {
    decoder_.reset();
    decoder2d_.reset();
    pels_ = 0;
}

FaxRowDecoder::Step FaxRowDecoder::decodeRow(std::span<const std::uint8_t> input,
                                             std::span<std::uint8_t> row) {
    using G3 = coding::G3Decoder::Status;
    coding::G3Decoder::Step g3;
    if (twoDimensional_) {
        const coding::Fax2dDecoder::Step step2d = decoder2d_.decodeRow(input, row);
        g3 = {step2d.consumed, step2d.status, step2d.pels};
    } else {
        g3 = decoder_.decodeRow(input, row);
    }
    pels_ = g3.pels;
    Step step;
    step.consumed = g3.consumed;
    switch (g3.status) {
        // An early EOL and an overrun count as done too, so one damaged row does not end the
        // strip; the end of the page or a bad code does.
        case G3::RowComplete:
        case G3::RowEndedByEol:
        case G3::RowOverrun:
            step.status = Status::RowDone;
            break;
        case G3::NeedInput:
            step.status = Status::NeedInput;
            break;
        case G3::EndOfPage:
        case G3::BadCode:
            step.status = Status::Stop;
            break;
    }
    return step;
}

}  // namespace talven
