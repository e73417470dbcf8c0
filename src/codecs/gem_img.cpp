#include "codecs/gem_img.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "codecs/coding/gem_runs.h"
#include "codecs/contract/coded_rows.h"
#include "codecs/contract/decode_loop.h"
#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// Header words (GEM bit image file format).
constexpr std::size_t kVersion = 0;
constexpr std::size_t kHeaderWords = 2;
constexpr std::size_t kPlanes = 4;
constexpr std::size_t kPatternLength = 6;
constexpr std::size_t kPelWidth = 8;
constexpr std::size_t kPelHeight = 10;
constexpr std::size_t kLineWidth = 12;
constexpr std::size_t kLines = 14;

constexpr std::uint16_t kWrittenVersion = 1;
constexpr std::uint16_t kWrittenHeaderWords = kGemHeaderBytes / 2;
constexpr std::uint16_t kWrittenPatternLength = 2;
constexpr std::uint16_t kWrittenPelMicrometres = 85;
constexpr std::uint32_t kMostRows = 0xFFFF;
constexpr std::uint32_t kMostPlanesInUse = 0xFF;

// What the display shows the planes of a GEM picture with: black, white, and two greys, four
// times over.
constexpr std::array<std::uint8_t, 4> kPaletteQuarter = {0x00, 0x07, 0x38, 0x3F};

// The VDI's standard colours 0 to 15: white, black, red, green, blue, cyan, yellow, magenta,
// light grey, dark grey, and the dark red to dark magenta.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kVdiColours = {{
    {255, 255, 255},
    {0, 0, 0},
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {0, 255, 255},
    {255, 255, 0},
    {255, 0, 255},
    {192, 192, 192},
    {128, 128, 128},
    {128, 0, 0},
    {0, 128, 0},
    {0, 0, 128},
    {0, 128, 128},
    {128, 128, 0},
    {128, 0, 128},
}};

void storeBe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

void loadFixedPalette(System& system) {
    auto& palette = system.codec.palette;
    for (std::size_t i = 0; i < 16; ++i) palette[i] = kPaletteQuarter[i % kPaletteQuarter.size()];
    // The overscan register keeps its last value.
    system.codec.paletteLoaded = true;
}

// Decodes one line per call and hands it over in the page's sense, as many times as a vertical
// replication in front of it asks for; copies that do not fit the output go out on the next
// calls before another line is decoded. A line that the data ends inside is not placed.
//
// A replication count n makes the line stand n times, as Digital Research defines the code and
// as other GEM readers and writers take it (a file with two equal lines says 00 00 FF 02); the
// coder reports n + 1 copies. A count of 0 still places the line once.
class GemRowDecoder {
public:
    GemRowDecoder(std::uint16_t patternLength, std::size_t rowBytes)
        : lines_(patternLength), line_(rowBytes) {}

    bool operator()(RowStream& stream) {
        if (timesLeft_ == 0) {
            const auto step = lines_.decodeLine(stream.unread(), line_);
            stream.consumed += step.consumed;
            if (step.status != coding::GemLineDecoder::Status::LineDone) return false;
            for (std::uint8_t& b : line_) b = static_cast<std::uint8_t>(~b);
            timesLeft_ = std::max<std::uint16_t>(static_cast<std::uint16_t>(step.copies - 1), 1);
            linePos_ = 0;
        }
        while (timesLeft_ != 0 && stream.produced < stream.output.size()) {
            const std::size_t n =
                std::min(line_.size() - linePos_, stream.output.size() - stream.produced);
            std::copy_n(line_.begin() + static_cast<std::ptrdiff_t>(linePos_), n,
                        stream.room().begin());
            stream.produced += n;
            linePos_ += n;
            if (linePos_ == line_.size()) {
                linePos_ = 0;
                --timesLeft_;
            }
        }
        return stream.produced != 0;
    }

private:
    coding::GemLineDecoder lines_;
    std::vector<std::uint8_t> line_;
    std::size_t linePos_ = 0;      // next byte of the line to hand over
    std::uint16_t timesLeft_ = 0;  // times the line is still to be handed over
};

}  // namespace

bool gemReadHeader(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kGemHeaderBytes));
    // Version 1 and a header length below 256 words.
    if (header.byte(kVersion) != 0 || header.byte(kVersion + 1) != 1 ||
        header.byte(kHeaderWords) != 0) {
        return false;
    }
    const std::uint32_t planes = header.be16(kPlanes);
    const std::uint32_t lineBytes = (std::uint32_t{header.be16(kLineWidth)} + 7) / 8;
    const std::uint32_t lines = header.be16(kLines);
    const bool rowPerPlane = planes > 1 && system.settings.colourPlanes() != 1;
    const std::uint32_t rowBytes = rowPerPlane ? lineBytes : lineBytes * planes;
    const std::uint32_t rows = rowPerPlane ? lines * planes : lines;
    // A line of no bytes cannot be decoded, and a line must fit the decoder's output; the rows
    // must be countable in 16 bits and the planes in the display's plane count.
    if (rowBytes == 0 || rowBytes > kDecodeOutputLimit || rows > kMostRows ||
        (rowPerPlane && planes > kMostPlanesInUse)) {
        return false;
    }

    CodecState& codec = system.codec;
    if (rowPerPlane) {
        system.display.planesInUse = static_cast<std::uint8_t>(planes);
        loadFixedPalette(system);
        if (planes <= 8) {
            // GEM's colours are the VDI's standard ones; the planes are placed inverted, so
            // the placed bits of colour n are n's complement.
            codec.filePlanes = static_cast<std::uint8_t>(planes);
            codec.fileColours.assign(std::size_t{1} << planes, {0, 0, 0});
            const std::uint32_t all = (1u << planes) - 1;
            for (std::uint32_t placed = 0; placed <= all; ++placed) {
                const std::uint32_t number = placed ^ all;
                codec.fileColours[placed] = number < kVdiColours.size()
                                                ? kVdiColours[number]
                                                : std::array<std::uint8_t, 3>{0, 0, 0};
            }
        }
    }
    codec.fileRowBytes = static_cast<std::uint16_t>(rowBytes);
    codec.fileRows = static_cast<std::uint16_t>(rows);
    // The line width in pels, where a row is one line of one plane.
    codec.fileWidth = rowBytes == lineBytes ? header.be16(kLineWidth) : 0;
    codec.rowDecoder = [decoder = GemRowDecoder(header.be16(kPatternLength), rowBytes)](
                           System&, RowStream& stream) mutable { return decoder(stream); };
    return true;
}

bool gemWriteHeader(System& system) {
    CodecState& codec = system.codec;
    setWriterGeometry(codec);
    const std::uint8_t planes = std::max<std::uint8_t>(system.display.planesInUse, 1);

    std::array<std::uint8_t, kGemHeaderBytes> header{};
    storeBe16(header, kVersion, kWrittenVersion);
    storeBe16(header, kHeaderWords, kWrittenHeaderWords);
    storeBe16(header, kPlanes, planes);
    storeBe16(header, kPatternLength, kWrittenPatternLength);
    storeBe16(header, kPelWidth, kWrittenPelMicrometres);
    storeBe16(header, kPelHeight, kWrittenPelMicrometres);
    storeBe16(header, kLineWidth, codec.fileWidth);
    storeBe16(header, kLines, codec.fileRows);
    return writeBlock(system, header);
}

bool gemWriteBody(System& system) {
    return writeCodedRows(system, coding::gemRowBound(system.codec.fileRowBytes),
                          [](std::span<std::uint8_t> row, std::span<std::uint8_t> out) {
                              // Rows are coded in the file's sense, turned where they lie.
                              for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(~b);
                              return coding::encodeGemRow(row, out);
                          });
}

}  // namespace talven
