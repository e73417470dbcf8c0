/*
 * Moves pictures between PNG files and memory in two ways: whole frames and palette pictures pass
 * through libpng's simplified interface in one go, while page pictures pass row by row through its
 * classic one. The whole-picture functions rely on PngImage for cleanup. The row classes own a
 * PngSession, whose address libpng keeps for its error and read callbacks. Each function that runs
 * libpng on a session sets its own jump target, so an error comes back as false with its text in
 * the session. A reader needs header() before row(); a writer needs begin(), then writeRows(),
 * then finish(). openPng and createPng make the first call, so callers get a ready object or null.
 */
#include "app/png_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "app/host_file.h"

namespace talven::app {

namespace {

// Bytes per pel in the RGB buffers, and per entry in the palette handed to libpng.
constexpr int kChannels = 3;

// Frees what libpng holds for an image however the read or write ends.
class PngImage {
public:
    PngImage() {
        // libpng wants the whole record zero apart from the version. The null inner pointer also
        // lets the destructor run when no read or write was ever begun.
        std::memset(&image_, 0, sizeof image_);
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    png_image& get() { return image_; }

private:
    png_image image_;
};

// ---------------------------------------------------------------- page rows

// libpng reports errors by a long jump, reading and writing alike. Everything the jump could
// skip lives outside this record's functions; between libpng calls only plain data is touched.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Reading: the file's bytes and how far libpng has taken them.
    std::vector<std::uint8_t> bytes;
    // Never passes bytes.size(), which the unsigned subtraction in pngReadBytes depends on.
    std::size_t pos = 0;
    // Writing: the file.
    std::FILE* file = nullptr;
    // Empty until libpng reports an error; notAPng tells the two cases apart by the first
    // character.
    char message[200] = {};
};

// libpng requires that an error handler does not return. The text is copied first, cut to 199
// characters if longer, because the jump abandons the libpng call that supplied it.
void pngError(png_structp png, png_const_charp text) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::snprintf(session->message, sizeof session->message, "%s", text);
    png_longjmp(png, 1);
}
// Warnings are dropped and the work goes on. A null handler instead would make libpng print them
// to stderr.
void pngWarning(png_structp, png_const_charp) {}

void pngReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    // Comparing with what is left, rather than adding length to pos, cannot overflow. png_error
    // does not return, so a file that is cut short never reaches the copy.
    if (length > session->bytes.size() - session->pos) png_error(png, "Read Error");
    std::memcpy(data, session->bytes.data() + session->pos, length);
    session->pos += length;
}

// Reads the chunks up to the picture data: the header and what comes before the data.
bool pngReadHeader(PngSession& r, png_uint_32& width, png_uint_32& height) {
    // setjmp gives 0 when first called and nonzero when pngError jumps back here. Every function
    // that calls libpng this way needs its own, since jumping into a function that has already
    // returned is undefined.
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, pngReadBytes);
    png_read_info(r.png, r.info);
    width = png_get_image_width(r.png, r.info);
    height = png_get_image_height(r.png, r.info);
    return true;
}

// Sets libpng up to deliver 8-bit grey rows, colour and transparency dropped. This sizes
// libpng's own row buffers from the header's width.
bool pngSetUpRows(PngSession& r, int& passes) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    const int colourType = png_get_color_type(r.png, r.info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(r.png, r.info) < 8) {
        // Spreads small samples over the full byte, so a 4-bit 15 becomes 255 and a 1-bit 1 also
        // becomes 255. Left unscaled, they would all fall below the threshold for light pels.
        png_set_expand_gray_1_2_4_to_8(r.png);
    }
    png_set_strip_16(r.png);
    png_set_strip_alpha(r.png);
    if ((colourType & PNG_COLOR_MASK_COLOR) != 0 || colourType == PNG_COLOR_TYPE_PALETTE) {
        // The 1 asks for the conversion without a warning or error when a pel really is coloured;
        // the negative weights select libpng's default ones for red and green.
        png_set_rgb_to_gray_fixed(r.png, 1, -1, -1);
    }
    // Gives 7 for an interlaced picture and 1 otherwise. It has to come before
    // png_read_update_info, which fixes the row layout from the conversions requested so far.
    passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    // One byte per pel is what the reader's line buffer is sized for; a longer row would be
    // written past its end. False from here leaves the session's message empty.
    return png_get_rowbytes(r.png, r.info) == png_get_image_width(r.png, r.info);
}

bool pngReadRow(PngSession& r, png_bytep row) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_row(r.png, row, nullptr);
    return true;
}

bool pngWriteBegin(PngSession& w, int width, int height) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file);
    // One bit of grey per pel: 1 is white, as a set page bit.
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Writes the signature and the chunks that precede the picture data, so the header settings
    // must be complete by now.
    png_write_info(w.png, w.info);
    return true;
}

// The row must hold at least (width + 7) / 8 bytes, the size of a row at one bit per pel: 81 bytes
// for 641 pels.
bool pngWriteRow(PngSession& w, png_bytep row) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_write_row(w.png, row);
    return true;
}

bool pngWriteEnd(PngSession& w) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_write_end(w.png, nullptr);
    return true;
}

// Not copied or moved, because libpng holds the address of session_ from construction to
// destruction.
class PngReader final : public HostPictureReader {
public:
    explicit PngReader(std::vector<std::uint8_t> bytes) {
        session_.bytes = std::move(bytes);
        session_.png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &session_, pngError, pngWarning);
        // When the first structure could not be made, info stays null too, so header() finds
        // either failure with one test.
        if (session_.png != nullptr) session_.info = png_create_info_struct(session_.png);
    }
    ~PngReader() override {
        if (session_.png != nullptr)
            png_destroy_read_struct(&session_.png, &session_.info, nullptr);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool header(std::string& error) {
        if (session_.info == nullptr) {
            error = "no memory for libpng";
            return false;
        }
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        if (!pngReadHeader(session_, width, height)) return notAPng(error);
        // The size is checked against the page before libpng or this reader sizes anything
        // from it.
        if (const std::optional<std::string> fault = pictureSizeFault(width, height)) {
            error = *fault;
            return false;
        }
        if (!pngSetUpRows(session_, passes_)) return notAPng(error);
        width_ = static_cast<int>(width);
        height_ = static_cast<int>(height);
        return true;
    }

    bool row(std::span<std::uint8_t> out) override {
        // False means either the end or a failure; only a failure puts text in error_.
        if (y_ >= height_) return false;
        // Clears the whole span first, so bits to the right of a narrow picture stay 0 and the
        // loops below need only set light pels.
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        if (passes_ > 1) {
            // The first call decodes the whole picture; later calls only copy from packed_.
            if (!decoded_ && !readInterlaced(out.size())) return fail();
            // A later call may ask for a wider or narrower span than the first did. Bytes beyond
            // the kept width stay 0.
            const std::size_t n = std::min(out.size(), keptBytes_);
            const auto from = packed_.begin() + static_cast<std::ptrdiff_t>(
                                                    static_cast<std::size_t>(y_) * keptBytes_);
            std::copy_n(from, n, out.begin());
        } else {
            line_.resize(static_cast<std::size_t>(width_));
            if (!pngReadRow(session_, line_.data())) return fail();
            // Pels beyond the span are dropped. The leftmost pel is the top bit: a light pel at x
            // = 10 sets 0x20 in out[1].
            for (std::size_t x = 0; x < line_.size() && x / 8 < out.size(); ++x) {
                if (line_[x] >= kLight) out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        ++y_;
        return true;
    }

private:
    // Light pels (half the scale and up) become set page bits.
    static constexpr std::uint8_t kLight = 128;

    bool notAPng(std::string& error) const {
        error = session_.message[0] != 0 ? session_.message : "not a PNG";
        return false;
    }

    // Moving y_ to the end makes later calls to row() return false at once, so libpng is not
    // called again after an error.
    bool fail() {
        error_ = session_.message;
        y_ = height_;
        return false;
    }

    // The seven passes of an interlaced picture each bring pels of rows all over it, so every
    // row is kept, as page bits and only as wide as the first row asked for: at most the
    // page's 32767 rows of 1024 bytes. libpng fills in the pels of the pass it reads in a grey row
    // and leaves the others as they were; each pass's pels are taken from it.
    bool readInterlaced(std::size_t askedBytes) {
        decoded_ = true;
        const auto width = static_cast<std::size_t>(width_);
        // For a picture 20 pels wide and 2 bytes asked, this keeps min(2, 3) = 2 bytes a row, and
        // keptPels below becomes 16.
        keptBytes_ = std::min(askedBytes, (width + 7) / 8);
        packed_.assign(keptBytes_ * static_cast<std::size_t>(height_), 0);
        line_.assign(width, 0);
        const std::size_t keptPels = std::min(width, keptBytes_ * 8);
        for (int pass = 0; pass < passes_; ++pass) {
            // Pass 1, for example, starts at column 4 and steps by 8, so it visits pels 4, 12, 20
            // and so on.
            const std::size_t first = PNG_PASS_START_COL(pass);
            const std::size_t step = std::size_t{1} << PNG_PASS_COL_SHIFT(pass);
            for (int y = 0; y < height_; ++y) {
                // Called for every row in every pass, even rows the pass does not touch, because
                // libpng counts the calls to know where it is.
                if (!pngReadRow(session_, line_.data())) return false;
                if (!PNG_ROW_IN_INTERLACE_PASS(static_cast<png_uint_32>(y), pass)) continue;
                std::uint8_t* row = packed_.data() + static_cast<std::size_t>(y) * keptBytes_;
                for (std::size_t x = first; x < keptPels; x += step) {
                    if (line_[x] >= kLight)
                        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        return true;
    }

    PngSession session_;
    int passes_ = 1;
    int y_ = 0;                       // the next row to deliver
    std::vector<std::uint8_t> line_;  // one row of grey from libpng
    // Interlaced pictures: every row as page bits, keptBytes_ each.
    bool decoded_ = false;
    std::size_t keptBytes_ = 0;
    std::vector<std::uint8_t> packed_;
};

// Holds the open file and libpng's writing state. As with the reader, the session's address is
// registered with libpng, so the object must stay in place.
class PngWriter final : public HostPictureWriter {
public:
    PngWriter() = default;
    ~PngWriter() override {
        // Also cleans up after a begin() that failed half way, when some of these may still be
        // null.
        if (session_.png != nullptr) png_destroy_write_struct(&session_.png, &session_.info);
        if (session_.file != nullptr) std::fclose(session_.file);
    }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    bool begin(const std::filesystem::path& path, int width, int height, std::string& error) {
        session_.file = std::fopen(path.c_str(), "wb");
        if (session_.file == nullptr) {
            error = hostError(path);
            return false;
        }
        session_.png =
            png_create_write_struct(PNG_LIBPNG_VER_STRING, &session_, pngError, pngWarning);
        if (session_.png != nullptr) session_.info = png_create_info_struct(session_.png);
        if (session_.info == nullptr) {
            error = "no memory for libpng";
            return false;
        }
        if (!pngWriteBegin(session_, width, height)) {
            error = path.string() + ": " + session_.message;
            return false;
        }
        return true;
    }

    bool writeRows(std::span<std::uint8_t> rows, std::size_t stride) override {
        // Takes whole rows only: 200 bytes with a stride of 80 give two rows, and the last 40
        // bytes are not written. The stride must be above zero and cover a packed row; padding
        // after the row is skipped.
        for (std::size_t at = 0; at + stride <= rows.size(); at += stride) {
            if (!pngWriteRow(session_, rows.data() + at)) {
                error_ = session_.message;
                return false;
            }
        }
        return true;
    }

    // Writes the closing chunk and closes the file; no rows may follow. If libpng fails here, the
    // file stays open for the destructor to close.
    bool finish() override {
        if (!pngWriteEnd(session_)) {
            error_ = session_.message;
            return false;
        }
        // Buffered bytes may reach the disk only now, so a full disk can first show up as a failed
        // close. The pointer is cleared even then, since a stream must not be closed twice.
        const bool closed = std::fclose(session_.file) == 0;
        session_.file = nullptr;
        if (!closed) error_ = std::strerror(errno);
        return closed;
    }

private:
    PngSession session_;
};

}  // namespace

bool writePng(const std::filesystem::path& path, const platform::RenderedFrame& frame,
              std::string& error) {
    // libpng takes the buffer's length on trust from width and height, so a mismatch would make it
    // read past the end.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() !=
            static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
        error = "the frame has no picture or its pixels do not match its size";
        return false;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(frame.pixels.size() * kChannels);
    for (const std::uint32_t pel : frame.pixels) {
        // Takes the bytes from the top down, dropping the highest: 0x00FF8040 becomes FF, 80, 40.
        rgb.push_back(static_cast<std::uint8_t>(pel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pel));
    }
    PngImage image;
    png_image& png = image.get();
    png.width = static_cast<png_uint_32>(frame.width);
    png.height = static_cast<png_uint_32>(frame.height);
    png.format = PNG_FORMAT_RGB;
    // The first 0 says the samples are already 8-bit, the second that rows follow each other
    // without padding.
    if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        error = path.string() + ": " + png.message;
        return false;
    }
    return true;
}

bool writeIndexedPng(const std::filesystem::path& path, int width, int height,
                     const std::vector<std::uint8_t>& numbers,
                     const std::vector<std::array<std::uint8_t, 3>>& colours, std::string& error) {
    // A colour number is one byte, hence at most 256 colours.
    if (width <= 0 || height <= 0 || colours.empty() || colours.size() > 256 ||
        numbers.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = "the picture's colours do not match its size";
        return false;
    }
    // libpng wants the palette as one flat run of bytes, red, green, blue for each entry, so 16
    // colours take 48 bytes.
    std::vector<std::uint8_t> map;
    map.reserve(colours.size() * kChannels);
    for (const auto& rgb : colours) map.insert(map.end(), rgb.begin(), rgb.end());
    PngImage image;
    png_image& png = image.get();
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(colours.size());
    if (png_image_write_to_file(&png, path.c_str(), 0, numbers.data(), 0, map.data()) == 0) {
        error = path.string() + ": " + png.message;
        return false;
    }
    return true;
}

std::optional<platform::RenderedFrame> readPng(const std::filesystem::path& path) {
    PngImage image;
    png_image& png = image.get();
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return std::nullopt;
    // Must be set between the two read calls: the first fills in the file's own format, and both
    // PNG_IMAGE_SIZE and the second call go by this field. A 640 by 480 picture then needs 921600
    // bytes.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    // With no background colour given, libpng blends transparent pels onto what the buffer holds,
    // here zeros, so they come out black.
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) return std::nullopt;

    platform::RenderedFrame frame;
    frame.width = static_cast<int>(png.width);
    frame.height = static_cast<int>(png.height);
    frame.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint8_t* p = &rgb[i * kChannels];
        frame.pixels[i] =
            static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    }
    return frame;
}

std::unique_ptr<HostPictureReader> openPng(std::vector<std::uint8_t> bytes, std::string& error) {
    auto reader = std::make_unique<PngReader>(std::move(bytes));
    // On failure the reader is destroyed here, together with the file's bytes it had taken over.
    if (!reader->header(error)) return nullptr;
    return reader;
}

std::unique_ptr<HostPictureWriter> createPng(const std::filesystem::path& path, int width,
                                             int height, std::string& error) {
    auto writer = std::make_unique<PngWriter>();
    // Dropping the writer on failure closes the file if it was opened, but does not remove it.
    if (!writer->begin(path, width, height, error)) return nullptr;
    return writer;
}

}  // namespace talven::app
