#include "codecs/amiga_iff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "codecs/coding/packbits.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/pcx.h"
#include "core/file_access.h"
#include "core/progress_mark.h"
#include "core/system.h"

namespace talven {

namespace {

// The opening of the file: FORM, its length, ILBM, then the BMHD chunk.
constexpr std::size_t kFormId = 0;
constexpr std::size_t kFormType = 8;
constexpr std::size_t kBmhdId = 12;
constexpr std::size_t kBmhdLength = 16;
constexpr std::size_t kBmhd = 20;
constexpr std::uint32_t kBmhdBytes = 20;
// BMHD fields, from the chunk's data.
constexpr std::size_t kWidth = 0;
constexpr std::size_t kHeight = 2;
constexpr std::size_t kPlanes = 8;
constexpr std::size_t kMasking = 9;
constexpr std::size_t kCompression = 10;
// The chunk after BMHD.
constexpr std::uint32_t kFirstChunk = kBmhd + kBmhdBytes;
constexpr std::uint32_t kChunkHeaderBytes = 8;

constexpr std::uint8_t kMaskPlane = 1;  // masking 1: a mask row follows each line's planes
constexpr std::uint8_t kNoCompression = 0;
constexpr std::uint8_t kByteRun1 = 1;
// Deep pictures have 24 planes (and 8 more for alpha); nothing has more.
constexpr std::uint8_t kMostPlanes = 32;
constexpr std::size_t kPaletteRegisters = 16;
constexpr std::uint32_t kMostRows = 0xFFFF;
constexpr unsigned kTickLines = 16;

bool isId(std::span<const std::uint8_t> bytes, std::size_t at, const char (&id)[5]) {
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, id, 4) == 0;
}

// What the BMHD chunk says, and where the BODY is.
struct IlbmPicture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t planes = 0;
    bool mask = false;
    bool byteRun1 = false;
    std::uint32_t bodyOffset = 0;
    std::uint32_t bodyBytes = 0;
    // CMAP colour 0 is brighter than colour 1: a lone plane is inverted into the page's sense.
    bool invert = false;

    // Bytes of one plane's row in the file (whole 16-pel words) and on the page.
    std::uint32_t planeRowBytes() const { return (std::uint32_t{width} + 15) / 16 * 2; }
    std::uint32_t rowBytes() const { return (std::uint32_t{width} + 7) / 8; }
    std::uint32_t lineBytes() const { return (planes + (mask ? 1u : 0u)) * planeRowBytes(); }
};

enum class Palette : std::uint8_t { Load, Leave };

std::uint32_t brightness(const std::uint8_t* rgb) {
    return 299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2];
}

// The colour registers of a CMAP chunk: the first 16 converted into the display's palette
// registers (the overscan register keeps its value), the first two compared for the sense of a
// lone plane; all of them (up to 256) kept as the file's colours, by the number the planes
// make.
bool takeColourMap(System& system, std::uint32_t length, Palette palette, IlbmPicture& picture) {
    std::array<std::uint8_t, std::size_t{3} * 256> colours{};
    const auto wanted =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(length, colours.size()) / 3 * 3);
    if (wanted == 0) return true;
    std::uint16_t count = 0;
    if (!readBlock(system, std::span(colours).first(wanted), count)) return false;
    const std::size_t entries = wanted / 3;
    if (entries >= 2) picture.invert = brightness(&colours[0]) > brightness(&colours[3]);
    if (palette == Palette::Load) {
        system.codec.fileColours.clear();
        for (std::size_t i = 0; i < entries; ++i) {
            if (i < kPaletteRegisters) {
                system.codec.palette[i] =
                    pcxRegisterFromColour(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
            }
            system.codec.fileColours.push_back(
                {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]});
        }
        system.codec.paletteLoaded = true;
    }
    return true;
}

// Checks the opening of the file and walks its chunks from the one after BMHD up to BODY: CMAP
// is taken, every other chunk (CRNG, CAMG, ...) passed over. A length that runs past the end
// of the file, or a file without BODY, is refused.
std::optional<IlbmPicture> findBody(System& system, Palette palette) {
    const std::span<const std::uint8_t> bytes =
        std::span<const std::uint8_t>(headerBytes(system)).first(kIlbmHeaderBytes);
    if (!looksLikeIlbm(bytes) || !isId(bytes, kBmhdId, "BMHD")) return std::nullopt;
    const HeaderView header(bytes);
    if (header.be32(kBmhdLength) != kBmhdBytes) return std::nullopt;
    IlbmPicture picture;
    picture.width = header.be16(kBmhd + kWidth);
    picture.height = header.be16(kBmhd + kHeight);
    picture.planes = header.byte(kBmhd + kPlanes);
    picture.mask = header.byte(kBmhd + kMasking) == kMaskPlane;
    const std::uint8_t compression = header.byte(kBmhd + kCompression);
    if (picture.width == 0 || picture.height == 0 || picture.planes == 0 ||
        picture.planes > kMostPlanes ||
        (compression != kNoCompression && compression != kByteRun1)) {
        return std::nullopt;
    }
    picture.byteRun1 = compression == kByteRun1;

    std::uint64_t at = kFirstChunk;
    // Every offset, the BODY data's included, must be one the file can be moved to.
    while (at + kChunkHeaderBytes <= std::numeric_limits<std::int32_t>::max()) {
        std::array<std::uint8_t, kChunkHeaderBytes> chunk{};
        std::uint16_t count = 0;
        if (!seek(system, static_cast<std::int32_t>(at)) || !readBlock(system, chunk, count)) {
            return std::nullopt;
        }
        const HeaderView view(chunk);
        const std::uint32_t length = view.be32(4);
        if (isId(chunk, 0, "BODY")) {
            picture.bodyOffset = static_cast<std::uint32_t>(at + kChunkHeaderBytes);
            picture.bodyBytes = length;
            return picture;
        }
        if (isId(chunk, 0, "CMAP") && !takeColourMap(system, length, palette, picture)) {
            return std::nullopt;
        }
        // Chunks of an odd length are followed by a pad byte.
        at += kChunkHeaderBytes + std::uint64_t{length} + (length & 1);
    }
    return std::nullopt;
}

// Where one line's planes go: every plane as its own page row, or the first plane alone.
bool rowPerPlane(const System& system, const IlbmPicture& picture) {
    return picture.planes > 1 && system.settings.colourPlanes() != 1;
}

// Collects the body's lines and places the page rows of each.
class LinePlacer {
public:
    LinePlacer(System& system, const IlbmPicture& picture)
        : system_(system),
          picture_(picture),
          line_(picture.lineBytes()),
          rows_(rowPerPlane(system, picture) ? picture.planes : 1),
          invert_(rows_ == 1 && picture.invert) {}

    std::span<std::uint8_t> room() { return std::span(line_).subspan(filled_); }
    void took(std::size_t bytes) { filled_ += bytes; }
    bool lineFull() const { return filled_ == line_.size(); }

    // Places the line's rows; false when the window is finished or the user pressed Esc.
    bool placeLine() {
        filled_ = 0;
        if (++lines_ % kTickLines == 0) progressTick(system_);
        return placeRows(rows_);
    }

    // Places the rows of a line the body ended inside that came out whole.
    void placeRest() {
        const std::uint32_t whole = static_cast<std::uint32_t>(filled_) / picture_.planeRowBytes();
        if (whole != 0) placeRows(std::min<std::uint32_t>(whole, rows_));
    }

private:
    bool placeRows(std::uint32_t rows) {
        const std::size_t rowBytes = picture_.rowBytes();
        const std::size_t planeRowBytes = picture_.planeRowBytes();
        std::uint8_t* const line = line_.data();
        // The plane rows close up over their padding to 16 pels.
        for (std::size_t p = 1; p < rows && rowBytes != planeRowBytes; ++p) {
            std::memmove(line + p * rowBytes, line + p * planeRowBytes, rowBytes);
        }
        if (invert_) {
            for (std::size_t i = 0; i < rowBytes; ++i)
                line[i] = static_cast<std::uint8_t>(~line[i]);
        }
        return placeStream(system_,
                           std::span<const std::uint8_t>(line, std::size_t{rows} * rowBytes));
    }

    System& system_;
    const IlbmPicture& picture_;
    std::vector<std::uint8_t> line_;
    std::size_t filled_ = 0;
    std::uint32_t rows_;
    bool invert_;
    std::uint32_t lines_ = 0;
};

}  // namespace

bool looksLikeIlbm(std::span<const std::uint8_t> head) {
    return isId(head, kFormId, "FORM") && isId(head, kFormType, "ILBM");
}

bool ilbmReadHeader(System& system) {
    const std::optional<IlbmPicture> picture = findBody(system, Palette::Leave);
    if (!picture) return false;
    CodecState& codec = system.codec;
    const bool perPlane = rowPerPlane(system, *picture);
    if (system.settings.colourPlanes() != 1) system.display.planesInUse = picture->planes;
    // The display takes the colours only when it shows the planes as colours; a lone plane is
    // placed in the page's sense and shown with the display's own palette.
    if (perPlane && !findBody(system, Palette::Load)) return false;
    if (perPlane && picture->planes > 1) codec.filePlanes = picture->planes;
    codec.fileWidth = picture->width;
    codec.fileRowBytes = static_cast<std::uint16_t>(picture->rowBytes());
    // Rows past what 16 bits count lie below any page.
    codec.fileRows = static_cast<std::uint16_t>(
        std::min(std::uint32_t{picture->height} * (perPlane ? picture->planes : 1u), kMostRows));
    return true;
}

// Decodes the whole body and places it line by line; always ends the read. A body that ends
// early (its length, or the file) leaves the lines it held, and the whole plane rows of the
// line it ended in.
std::optional<std::uint16_t> ilbmReadBody(System& system) {
    const std::optional<IlbmPicture> picture = findBody(system, Palette::Leave);
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (!picture || io.size() < kInputWindowEnd ||
        !seek(system, static_cast<std::int32_t>(picture->bodyOffset))) {
        return std::nullopt;
    }
    const std::span<std::uint8_t> input =
        io.subspan(kInputWindowStart, kInputWindowEnd - kInputWindowStart);
    LinePlacer lines(system, *picture);
    coding::PackBitsDecoder runs;
    std::uint32_t bodyLeft = picture->bodyBytes;
    std::size_t position = 0;
    std::size_t end = 0;
    std::uint32_t linesDone = 0;
    while (linesDone < picture->height) {
        if (position == end) {
            const auto want = static_cast<std::uint16_t>(
                std::min<std::uint32_t>(bodyLeft, static_cast<std::uint32_t>(input.size())));
            std::uint16_t count = 0;
            if (want != 0) readBlock(system, input.first(want), count);
            if (count == 0) break;
            bodyLeft -= count;
            position = 0;
            end = count;
        }
        const std::span<const std::uint8_t> unread =
            std::span<const std::uint8_t>(input).subspan(position, end - position);
        if (picture->byteRun1) {
            const coding::PackBitsDecoder::Step step = runs.decode(unread, lines.room());
            position += step.consumed;
            lines.took(step.produced);
        } else {
            const std::size_t n = std::min(unread.size(), lines.room().size());
            std::memcpy(lines.room().data(), unread.data(), n);
            position += n;
            lines.took(n);
        }
        if (lines.lineFull()) {
            if (!lines.placeLine()) return std::nullopt;
            ++linesDone;
        }
    }
    if (linesDone < picture->height) lines.placeRest();
    return std::nullopt;
}

}  // namespace talven
