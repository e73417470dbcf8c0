/*
 * Turns PCX headers into the codec state's geometry and palette and back, and connects the
 * run-length coder to the row transfer. Reading checks the manufacturer byte, chooses between
 * joined planes and one page row per plane, and installs a row decoder that carries its run state
 * from call to call. Writing starts from a fixed template, fills in size, palette and planes from
 * the shared state, and leaves the rows to the body writer, which uses the row size settled by the
 * header step.
 */
#include "codecs/pcx.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "codecs/coding/pcx_runs.h"
#include "codecs/contract/coded_rows.h"
#include "codecs/contract/decode_loop.h"
#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// Header fields (PCX technical reference).
constexpr std::size_t kManufacturer = 0;
constexpr std::size_t kVersion = 1;
constexpr std::size_t kEncoding = 2;
constexpr std::size_t kBitsPerPel = 3;
constexpr std::size_t kXmin = 4;
constexpr std::size_t kYmin = 6;
constexpr std::size_t kXmax = 8;
constexpr std::size_t kYmax = 10;
constexpr std::size_t kHorizontalDpi = 12;
constexpr std::size_t kVerticalDpi = 14;
constexpr std::size_t kPalette = 16;
constexpr std::size_t kPlanes = 65;
constexpr std::size_t kBytesPerLine = 66;
constexpr std::uint8_t kZsoft = 10;
constexpr std::uint8_t kMostPlanes = 127;
constexpr int kPaletteEntries = 16;

// What the writer puts into every header before the picture's own fields: version 2 (a
// palette is present), run-length encoding, one bit per pel, 640 × 200 dpi, and the two filler
// bytes DDh 03h.
constexpr std::array<std::uint8_t, kPcxHeaderBytes> kHeaderTemplate = [] {
    // Fields not set here stay zero, among them the left and top corners, so the writer has only
    // the right and bottom ones to fill in.
    std::array<std::uint8_t, kPcxHeaderBytes> t{};
    t[kManufacturer] = kZsoft;
    t[kVersion] = 2;
    t[kEncoding] = 1;
    t[kBitsPerPel] = 1;
    t[kHorizontalDpi] = 640 & 0xFF;
    t[kHorizontalDpi + 1] = 640 >> 8;
    t[kVerticalDpi] = 200;
    t[70] = 0xDD;
    t[71] = 0x03;
    return t;
}();

// The two register bits that belong to one colour component; passing them in lets the same
// conversion code serve red, green and blue.
struct ComponentBits {
    std::uint8_t primary;
    std::uint8_t secondary;
};
constexpr ComponentBits kRed{0x04, 0x20};
constexpr ComponentBits kGreen{0x02, 0x10};
constexpr ComponentBits kBlue{0x01, 0x08};
constexpr std::uint8_t kAllSecondary = 0x38;

// The top two bits pick the level: for red, 0x55 gives 0x20, 0xAA gives 0x04 and 0xFF gives 0x24.
std::uint8_t levelBits(std::uint8_t component, ComponentBits bits) {
    switch (component >> 6) {
        case 1:
            return bits.secondary;
        case 2:
            return bits.primary;
        case 3:
            return static_cast<std::uint8_t>(bits.primary | bits.secondary);
        default:
            return 0;
    }
}

// The last step looks at all three secondary bits, so one component's byte depends on the others:
// red is 0xAA for register 0x24 but 0xFF for 0x3F.
std::uint8_t componentByte(std::uint8_t value, ComponentBits bits) {
    if ((value & bits.primary) == 0) return 0;
    if ((value & bits.secondary) == 0) return 0x55;
    return (value & kAllSecondary) == kAllSecondary ? 0xFF : 0xAA;
}

void loadPalette(System& system, const HeaderView& header) {
    auto& palette = system.codec.palette;
    for (int i = 0; i < kPaletteEntries; ++i) {
        const std::size_t at = kPalette + 3 * static_cast<std::size_t>(i);
        palette[static_cast<std::size_t>(i)] =
            pcxRegisterFromColour(header.byte(at), header.byte(at + 1), header.byte(at + 2));
    }
    // The overscan register keeps its last value.
    system.codec.paletteLoaded = true;
}

// Decodes until a row's worth of bytes came out; a run that the row's end cuts is finished in
// the same call (its rest starts the next row) and no count byte is taken once the row is full.
bool decodePcxRow(coding::PcxRunDecoder& runs, RowStream& stream) {
    const std::span<std::uint8_t> room = stream.room();
    const std::size_t row = std::min<std::size_t>(stream.fileRowBytes, room.size());
    const auto step = runs.decode(stream.unread(), room.first(row));
    stream.consumed += step.consumed;
    stream.produced += step.produced;
    if (runs.inRun()) {
        // With no input the decoder can only put out what is left of the run, into the room behind
        // the row just produced.
        const auto rest = runs.decode({}, stream.room());
        stream.produced += rest.produced;
    }
    return stream.produced != 0;
}

}  // namespace

std::uint8_t pcxRegisterFromColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint8_t>(levelBits(red, kRed) | levelBits(green, kGreen) |
                                     levelBits(blue, kBlue));
}

std::array<std::uint8_t, 3> pcxColourFromRegister(std::uint8_t value) {
    return {componentByte(value, kRed), componentByte(value, kGreen), componentByte(value, kBlue)};
}

bool pcxReadHeader(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kPcxHeaderBytes));
    if (header.byte(kManufacturer) != kZsoft) return false;

    CodecState& codec = system.codec;
    const std::uint8_t planes = header.byte(kPlanes);
    // Lines and row widths are 16-bit quantities: a header that makes them overflow wraps, and
    // placement cuts whatever comes out to the window.
    const auto lineBytes =
        static_cast<std::uint16_t>(header.le16(kBytesPerLine) * header.byte(kBitsPerPel));
    const auto lines = static_cast<std::uint16_t>(header.le16(kYmax) - header.le16(kYmin) + 1);
    const bool planesUnusable = planes == 0 || planes > kMostPlanes;
    // Joined planes make one long row: 80 bytes per line in 4 planes give 320. An unusable plane
    // count is read as a single plane.
    if (system.settings.colourPlanes() <= 1 || planesUnusable) {
        codec.fileRowBytes =
            planesUnusable ? lineBytes : static_cast<std::uint16_t>(lineBytes * planes);
    } else {
        system.display.planesInUse = planes;
        loadPalette(system, header);
        codec.fileRowBytes = lineBytes;
        if (planes > 1 && header.byte(kBitsPerPel) == 1) {
            codec.filePlanes = planes;
            // Colours are appended below, so those of an earlier picture have to go first.
            codec.fileColours.clear();
            for (int i = 0; i < 1 << planes && i < kPaletteEntries; ++i) {
                const std::size_t at = kPalette + 3 * static_cast<std::size_t>(i);
                codec.fileColours.push_back(
                    {header.byte(at), header.byte(at + 1), header.byte(at + 2)});
            }
        }
    }
    // Page rows, not picture lines: 200 lines in 4 planes make 800. Only the colour branch sets
    // the plane count; otherwise the value already there applies.
    codec.fileRows = static_cast<std::uint16_t>(lines * system.display.planesInUse);
    // The width in pels, where a row is one line of one plane of one bit per pel.
    const int widthPels = header.le16(kXmax) - header.le16(kXmin) + 1;
    // Corners 0 and 639 with 80 bytes per line give 640, which just fits 8 × 80. Four joined
    // planes make the row 320 bytes, unlike the header's 80, and the width becomes 0.
    codec.fileWidth = codec.fileRowBytes == header.le16(kBytesPerLine) &&
                              header.byte(kBitsPerPel) == 1 && widthPels > 0 &&
                              widthPels <= 8 * codec.fileRowBytes
                          ? static_cast<std::uint16_t>(widthPels)
                          : 0;
    // The decoder lives in the closure, hence mutable: a run cut by the end of the room goes on in
    // the next call, and each header read starts afresh.
    codec.rowDecoder = [runs = coding::PcxRunDecoder()](System&, RowStream& stream) mutable {
        return decodePcxRow(runs, stream);
    };
    return true;
}

bool pcxWriteHeader(System& system) {
    CodecState& codec = system.codec;
    setWriterGeometry(codec);
    // At least 1, because the row count is divided by it below.
    const std::uint8_t planes = std::max<std::uint8_t>(system.display.planesInUse, 1);

    std::span<std::uint8_t> header = headerBytes(system).first(kPcxHeaderBytes);
    std::copy(kHeaderTemplate.begin(), kHeaderTemplate.end(), header.begin());
    storeLe16(header, kXmax, static_cast<std::uint16_t>(codec.fileWidth - 1));
    // Corners are inclusive and count lines, not planes: 800 page rows in 4 planes give 199.
    storeLe16(header, kYmax, static_cast<std::uint16_t>(codec.fileRows / planes - 1));
    for (int i = 0; i < kPaletteEntries; ++i) {
        const auto rgb = pcxColourFromRegister(codec.palette[static_cast<std::size_t>(i)]);
        std::copy(rgb.begin(), rgb.end(),
                  header.begin() + kPalette + 3 * static_cast<std::ptrdiff_t>(i));
    }
    header[kPlanes] = planes;
    storeLe16(header, kBytesPerLine, codec.fileRowBytes);
    return writeBlock(system, header);
}

// The callback keeps no state between rows, so a run never crosses from one plane's row into the
// next, although the reader accepts runs that do.
bool pcxWriteBody(System& system) {
    return writeCodedRows(system, coding::pcxRowBound(system.codec.fileRowBytes),
                          [](std::span<std::uint8_t> row, std::span<std::uint8_t> out) {
                              return coding::encodePcxRow(row, out);
                          });
}

}  // namespace talven
