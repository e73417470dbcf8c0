#include "app/convert.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/contract/transfer_steps.h"
#include "codecs/contract/transfer_window.h"
#include "core/startup.h"
#include "core/system.h"
#include "core/work_area.h"
#include "files/file_access.h"
#include "files/file_commands.h"
#include "files/format_registry.h"
#include "platform/machine.h"

namespace talven::app {

namespace {

namespace fs = std::filesystem;

constexpr int kPageWidths[] = {1024, 2048, 4096, 8192};
// The picture's file and the converted file on the virtual PC's drive C.
constexpr char kSourcePath[] = "C:\\SOURCE.DAT";
constexpr char kTargetPath[] = "C:\\TARGET.DAT";
constexpr char kTargetName[] = "TARGET.DAT";
constexpr char kSourceName[] = "SOURCE.DAT";
// Conventional memory as the program is given it by default, and the most EMS the driver has.
constexpr std::uint32_t kConventionalKB = 776;
constexpr std::uint32_t kEmsKB = 32768;
constexpr std::int32_t kMostEmsKB = 32767;  // the settings record keeps a signed 16-bit count
// Rows placed or fetched between two looks at the clock.
constexpr auto kProgressEvery = std::chrono::seconds(1);

// ---------------------------------------------------------------- the formats

enum class Kind : std::uint8_t { Pbm, Png, Registry };

struct Format {
    Kind kind = Kind::Pbm;
    std::size_t choice = 0;  // position in formatList() for registry formats
    std::string name;        // for messages
};

std::string upper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Labels as typed on a command line: either case, "-" or "_" for a blank.
std::string labelKey(std::string_view text) {
    std::string s = upper(text);
    std::replace(s.begin(), s.end(), '-', ' ');
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

bool hasHandlers(const FormatChoice& choice, bool reading) {
    const FormatEntry& e = formatEntry(choice.formatIndex);
    return reading ? e.readHeader != nullptr && e.reader == ReaderKind::Codec
                   : e.writeHeader != nullptr && e.writeBody != nullptr;
}

// A tag matches an extension letter for letter; a final "X" also matches "C" (PCX and PCC).
bool tagMatches(std::string_view tag, std::string_view extension) {
    if (tag.size() != extension.size() || tag.empty()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        const char t = tag[i];
        const char e = extension[i];
        if (t == e || t == '?') continue;
        if (i + 1 == tag.size() && t == 'X' && e == 'C') continue;
        return false;
    }
    return true;
}

// What the first bytes of a file say, for an input whose extension is no format's.
std::optional<Format> sniffFormat(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    if (in.gcount() < 2) return std::nullopt;
    if (head[0] == 'P' && (head[1] == '1' || head[1] == '4')) return Format{Kind::Pbm, 0, "PBM"};
    if (in.gcount() == 4 && std::memcmp(head, "\x89PNG", 4) == 0) {
        return Format{Kind::Png, 0, "PNG"};
    }
    // The PCX manufacturer byte.
    if (head[0] == 10) {
        const auto list = formatList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].formatIndex == kPcxEntry && offeredIn(list[i], FileCommand::Read)) {
                return Format{Kind::Registry, i, std::string(list[i].label)};
            }
        }
    }
    return std::nullopt;
}

std::optional<Format> resolveFormat(const std::optional<std::string>& given, const fs::path& file,
                                    bool reading, std::string& error) {
    const FileCommand command = reading ? FileCommand::Read : FileCommand::Save;
    const auto list = formatList();
    std::string key;
    if (given) {
        key = labelKey(*given);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (labelKey(list[i].label) == key) {
                if (!offeredIn(list[i], command) || !hasHandlers(list[i], reading)) {
                    error = "the format " + std::string(list[i].label) + " (" +
                            std::string(list[i].description) + ") cannot be " +
                            (reading ? "read" : "written") + " here";
                    return std::nullopt;
                }
                return Format{Kind::Registry, i, std::string(list[i].label)};
            }
        }
    } else {
        key = upper(file.extension().string());
        if (!key.empty() && key[0] == '.') key.erase(0, 1);
    }
    if (key == "PBM") return Format{Kind::Pbm, 0, "PBM"};
    if (key == "PNG") return Format{Kind::Png, 0, "PNG"};

    if (reading && !given) {
        if (std::optional<Format> sniffed = sniffFormat(file)) return sniffed;
    }
    // An extension: the first offered choice with this tag that has its codec.
    bool known = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!offeredIn(list[i], command)) continue;
        if (!tagMatches(formatEntry(list[i].formatIndex).tag, key)) continue;
        known = true;
        if (hasHandlers(list[i], reading)) {
            return Format{Kind::Registry, i, std::string(list[i].label)};
        }
    }
    const std::string what = given ? "the format '" + *given + "'" : "'" + file.string() + "'";
    if (known) {
        error = what + ": no " + (reading ? "reader" : "writer") + " for that format yet";
    } else if (given) {
        error = "unknown format '" + *given +
                "' (a format-list label such as \"ZSOFT PCX\", PBM, " + "PNG or an extension)";
    } else {
        error = "cannot tell the format of " + what + " from its extension; name it with " +
                (reading ? "--from" : "--to");
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- the virtual PC

std::string hostError(const fs::path& path) {
    return path.string() + ": " + std::strerror(errno);
}

class ScratchDirectory {
public:
    ScratchDirectory() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("talven-convert-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~ScratchDirectory() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The system on a virtual PC whose drive C is the scratch directory, with the work area and
// page memory that start-up would take.
class Workbench {
public:
    Workbench(const fs::path& driveC, const std::optional<std::string>& tnemsAddress) {
        platform::MachineConfig config;
        config.tnemsAddress = tnemsAddress;
        config.dos.drives = {platform::DriveMapping{'C', driveC}};
        config.dos.consoleOut = [](std::string_view) {};
        config.dos.conventionalKB = kConventionalKB;
        config.dos.programImageBytes = kProgramImageBytes;
        config.emsKB = kEmsKB;
        config.emsDirect = true;
        config.clock = platform::ClockMode::Virtual;
        config.mouse = false;
        machine_ = std::make_unique<platform::Machine>(std::move(config));
        // Nothing in a conversion waits for a key; a read that would is a fault.
        machine_->input().setIdleHook(
            [](std::uint64_t) { throw std::runtime_error("the conversion waited for a key"); });
        system_ = std::make_unique<System>(*machine_);
        // A monochrome display: set pels white, clear pels black (what a written PCX palette
        // says).
        system_->codec.palette.fill(0x3F);
        system_->codec.palette[0] = 0x00;
        system_->codec.palette[16] = 0x00;
    }

    System& system() { return *system_; }

    // The program's own memory, the work area and the I/O buffer in it.
    bool takeWorkArea() {
        platform::Dos& dos = machine_->dos();
        return keepProgramImage(dos) && talven::takeWorkArea(dos, system_->start);
    }

    // A page `rowBytes` wide with room for `rows` rows and one band more (the page's end stripe
    // goes there), as far as conventional blocks and EMS reach. Returns the page's rows.
    int makePage(std::uint16_t rowBytes, int rows) {
        System& s = *system_;
        s.settings.setRowBytes(rowBytes);
        const int bands = static_cast<int>(
            (static_cast<std::int64_t>(rows) * rowBytes + kBandBytes - 1) / kBandBytes + 1);
        takePageBlocks(machine_->dos(), s.page, bands);
        const int emsBands = bands - s.page.blockCount();
        if (emsBands > 0) {
            std::uint16_t frame = 0;
            machine_->ems()->pageFrame(frame);
            s.page.emsFrame = frame;
            // Whole groups of four pages (two bands).
            const std::int32_t kb =
                std::min<std::int32_t>((emsBands + 1) / 2 * 64, kMostEmsKB / 64 * 64);
            s.settings.setEmsAllocKB(static_cast<std::int16_t>(kb));
            s.page.emsAllocate();
        }
        s.page.recomputeLength();
        s.page.erasePage();
        return s.page.pageRows;
    }

private:
    std::unique_ptr<platform::Machine> machine_;
    std::unique_ptr<System> system_;
};

// Progress lines on the reporter, at most one a second and only once the work has taken one.
class ProgressLine {
public:
    ProgressLine(const ConvertReporter& reporter, const char* what)
        : reporter_(reporter), what_(what), last_(std::chrono::steady_clock::now()) {}

    void operator()(const TransferWindow& w) {
        if (!reporter_.progress || w.rowCount == 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < kProgressEvery) return;
        last_ = now;
        reporter_.progress(std::string(what_) + ": " + std::to_string(w.rowsDone) + " of " +
                           std::to_string(w.rowCount) + " rows (" +
                           std::to_string(w.rowsDone * 100 / w.rowCount) + "%)");
    }

private:
    const ConvertReporter& reporter_;
    const char* what_;
    std::chrono::steady_clock::time_point last_;
};

// ---------------------------------------------------------------- PBM and PNG on the host

struct HostPicture {
    int width = 0;  // pels
    int height = 0;
};

std::optional<std::vector<std::uint8_t>> slurp(const fs::path& path, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        error = hostError(path);
        return std::nullopt;
    }
    // In large pieces: a page of PBM is 4 MB.
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    while (true) {
        bytes.resize(std::max<std::size_t>(size * 2, 1 << 16));
        size += std::fread(bytes.data() + size, 1, bytes.size() - size, file.get());
        if (size < bytes.size()) break;
    }
    if (std::ferror(file.get()) != 0) {
        error = hostError(path);
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

// The netpbm PBM formats: "P1" (digits) or "P4" (rows of bits, most significant first, each
// row padded to a whole byte). 1 is black, the opposite of the page.
class PbmReader {
public:
    explicit PbmReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    bool header(HostPicture& picture, std::string& error) {
        if (bytes_.size() < 2 || bytes_[0] != 'P' || (bytes_[1] != '1' && bytes_[1] != '4')) {
            error = "not a PBM file (P1 or P4)";
            return false;
        }
        raw_ = bytes_[1] == '4';
        pos_ = 2;
        if (!number(picture.width) || !number(picture.height) || picture.width <= 0 ||
            picture.height <= 0) {
            error = "a PBM header without a width and a height";
            return false;
        }
        if (raw_) ++pos_;  // the one blank that ends the header
        return true;
    }

    // The next row in the page's sense, pad pels clear; false when the data ran out.
    bool row(int width, std::span<std::uint8_t> out) {
        const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
        if (raw_) {
            if (pos_ + rowBytes > bytes_.size()) return false;
            const std::size_t n = std::min(rowBytes, out.size());
            const std::uint8_t* from = bytes_.data() + pos_;
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(~from[i]);
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), std::uint8_t{0});
            pos_ += rowBytes;
        } else {
            std::fill(out.begin(), out.end(), std::uint8_t{0});
            for (int x = 0; x < width; ++x) {
                skipSpace();
                if (pos_ >= bytes_.size()) return false;
                const std::uint8_t c = bytes_[pos_++];
                if (c != '0' && c != '1') return false;
                const auto at = static_cast<std::size_t>(x / 8);
                if (c == '0' && at < out.size())
                    out[at] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        if (width % 8 != 0 && rowBytes <= out.size()) {
            out[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> (width % 8));
        }
        return true;
    }

private:
    void skipSpace() {
        while (pos_ < bytes_.size()) {
            const std::uint8_t c = bytes_[pos_];
            if (c == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r') ++pos_;
            } else if (std::isspace(c)) {
                ++pos_;
            } else {
                return;
            }
        }
    }
    bool number(int& value) {
        skipSpace();
        const char* begin = reinterpret_cast<const char*>(bytes_.data()) + pos_;
        const char* end = reinterpret_cast<const char*>(bytes_.data()) + bytes_.size();
        auto [p, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc() || p == begin) return false;
        pos_ += static_cast<std::size_t>(p - begin);
        return true;
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool raw_ = false;
};

// libpng reports errors by a long jump, reading and writing alike. Everything the jump could
// skip lives outside this record's functions; between libpng calls only plain data is touched.
struct PngSession {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[200] = {};
};

void pngError(png_structp png, png_const_charp text) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::snprintf(session->message, sizeof session->message, "%s", text);
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// Opens a PNG and sets it up to deliver 8-bit grey rows, colour and transparency dropped.
bool pngBegin(PngSession& r, png_uint_32& width, png_uint_32& height, int& passes) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    const int colourType = png_get_color_type(r.png, r.info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(r.png, r.info) < 8) {
        png_set_expand_gray_1_2_4_to_8(r.png);
    }
    png_set_strip_16(r.png);
    png_set_strip_alpha(r.png);
    if ((colourType & PNG_COLOR_MASK_COLOR) != 0 || colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_rgb_to_gray_fixed(r.png, 1, -1, -1);
    }
    passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    width = png_get_image_width(r.png, r.info);
    height = png_get_image_height(r.png, r.info);
    return png_get_rowbytes(r.png, r.info) == width;
}

bool pngRow(PngSession& r, png_bytep row) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_row(r.png, row, nullptr);
    return true;
}

// ---------------------------------------------------------------- the conversion

class Conversion {
public:
    Conversion(const ConvertOptions& options, const ConvertReporter& reporter)
        : options_(options), reporter_(reporter), bench_(scratch_.path(), options.tnemsAddress) {}

    std::optional<std::string> run() {
        std::string error;
        const std::optional<Format> to = resolveFormat(options_.to, options_.output, false, error);
        if (!to) return error;
        if (!readInput(error)) return error;

        bool written = false;
        switch (to->kind) {
            case Kind::Pbm:
                written = writePbm(error);
                break;
            case Kind::Png:
                written = writePngFile(error);
                break;
            case Kind::Registry:
                written = writeRegistry(*to, error);
                break;
        }
        if (!written) return error;
        return std::nullopt;
    }

    // Reads the input and places it into `target`'s page as READ does: the page erased, the
    // picture from the top-left corner through the whole-page window.
    std::optional<std::string> loadInto(System& target) {
        std::string error;
        if (!readInput(error)) return error;
        target.page.erasePage();
        setWholePageWindow(target);
        target.codec.fileRowBytes = static_cast<std::uint16_t>(pictureBytes_);
        target.codec.fileRows = static_cast<std::uint16_t>(pictureRows_);
        setUpWindow(target);
        prepareFetch();
        const std::span<const std::uint8_t> io = ioBuffer(system());
        while (const std::optional<std::uint16_t> count = fetchRows(system())) {
            if (!placeStream(target, io.first(*count))) break;
        }
        return std::nullopt;
    }

private:
    System& system() { return bench_.system(); }

    bool readInput(std::string& error) {
        const std::optional<Format> from =
            resolveFormat(options_.from, options_.input, true, error);
        if (!from) return false;
        if (!bench_.takeWorkArea()) {
            error = "no memory for the work area";
            return false;
        }
        switch (from->kind) {
            case Kind::Pbm:
                return readPbm(error);
            case Kind::Png:
                return readPng(error);
            case Kind::Registry:
                return readRegistry(*from, error);
        }
        return false;
    }

    void warn(const std::string& text) const {
        if (reporter_.warning) reporter_.warning(text);
    }

    // Chooses the page width, makes the page and sets the transfer window over the picture's
    // top-left corner. The picture is `rowBytes` wide and `rows` high.
    bool preparePage(int rowBytes, int rows, std::string& error) {
        int width = 0;
        if (options_.widthPels) {
            width = *options_.widthPels;
        } else {
            width = kPageWidths[std::size(kPageWidths) - 1];
            for (int w : kPageWidths) {
                if (w >= rowBytes * 8) {
                    width = w;
                    break;
                }
            }
        }
        const int pageRows = bench_.makePage(static_cast<std::uint16_t>(width / 8), rows);
        if (pageRows <= 0) {
            error = "no memory for the page";
            return false;
        }
        pictureBytes_ = std::min(rowBytes, width / 8);
        pictureRows_ = std::min(rows, pageRows);
        if (rowBytes * 8 > width) {
            warn("the picture is " + std::to_string(rowBytes * 8) + " pels wide; the page keeps " +
                 std::to_string(width));
        }
        if (rows > pageRows) {
            warn("the picture has " + std::to_string(rows) + " rows; the page keeps " +
                 std::to_string(pageRows));
        }
        setPictureWindow();
        return true;
    }

    void setPictureWindow() {
        RangeCorners corners;
        corners.endByte = static_cast<std::int16_t>(pictureBytes_);
        corners.endRow = static_cast<std::int16_t>(pictureRows_);
        setWindowCorners(system().codec.window, corners);
    }

    void watch(const char* what) {
        system().codec.observer =
            [line = ProgressLine(reporter_, what)](const TransferWindow& w) mutable { line(w); };
    }

    void checkComplete() {
        const TransferWindow& w = system().codec.window;
        if (w.rowsDone < w.rowCount) {
            warn("the picture data ended after " + std::to_string(w.rowsDone) + " of " +
                 std::to_string(w.rowCount) + " rows");
        }
    }

    // Rows of a host picture go through the I/O buffer in batches, as a codec's would.
    template <typename NextRow>
    void placeHostRows(int rowBytes, int rows, NextRow nextRow) {
        System& s = system();
        s.codec.fileRowBytes = static_cast<std::uint16_t>(rowBytes);
        s.codec.fileRows = static_cast<std::uint16_t>(std::min(rows, 0xFFFF));
        setUpWindow(s);
        watch("reading");
        const std::span<std::uint8_t> io = ioBuffer(s);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
        std::size_t pos = 0;
        for (int r = 0; r < pictureRows_; ++r) {
            if (!nextRow(std::span<std::uint8_t>(row))) break;
            if (pos + row.size() > kUncompressedChunk && pos != 0) {
                if (!placeBytes(s, pos)) return;
                pos = 0;
            }
            if (row.size() > kUncompressedChunk) {
                if (!placeStream(s, row)) return;
                continue;
            }
            std::copy(row.begin(), row.end(), io.begin() + static_cast<std::ptrdiff_t>(pos));
            pos += row.size();
        }
        if (pos != 0) placeBytes(s, pos);
        checkComplete();
    }

    bool fitsFileGeometry(std::int64_t widthPels, std::int64_t rows, std::string& error) {
        if ((widthPels + 7) / 8 > 0xFFFF || rows > 0xFFFF) {
            error = options_.input.string() + ": the picture is too large (" +
                    std::to_string(widthPels) + " x " + std::to_string(rows) + ")";
            return false;
        }
        return true;
    }

    bool readPbm(std::string& error) {
        auto bytes = slurp(options_.input, error);
        if (!bytes) return false;
        PbmReader pbm(std::move(*bytes));
        HostPicture picture;
        if (!pbm.header(picture, error)) {
            error = options_.input.string() + ": " + error;
            return false;
        }
        if (!fitsFileGeometry(picture.width, picture.height, error)) return false;
        const int rowBytes = (picture.width + 7) / 8;
        if (!preparePage(rowBytes, picture.height, error)) return false;
        pelWidth_ = std::min(picture.width, pictureBytes_ * 8);
        placeHostRows(rowBytes, picture.height,
                      [&](std::span<std::uint8_t> row) { return pbm.row(picture.width, row); });
        return true;
    }

    bool readPng(std::string& error) {
        PngSession r;
        r.file = std::fopen(options_.input.c_str(), "rb");
        if (r.file == nullptr) {
            error = hostError(options_.input);
            return false;
        }
        r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, pngError, pngWarning);
        r.info = r.png != nullptr ? png_create_info_struct(r.png) : nullptr;
        struct Release {
            PngSession& r;
            ~Release() {
                if (r.png != nullptr) png_destroy_read_struct(&r.png, &r.info, nullptr);
                std::fclose(r.file);
            }
        } release{r};
        if (r.info == nullptr) {
            error = "no memory for libpng";
            return false;
        }
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int passes = 1;
        if (!pngBegin(r, width, height, passes)) {
            error = options_.input.string() + ": " + (r.message[0] != 0 ? r.message : "not a PNG");
            return false;
        }
        if (!fitsFileGeometry(width, height, error)) return false;
        const int rowBytes = static_cast<int>((width + 7) / 8);
        if (!preparePage(rowBytes, static_cast<int>(height), error)) return false;
        pelWidth_ = std::min(static_cast<int>(width), pictureBytes_ * 8);

        // Interlaced pictures need every row at hand for every pass.
        std::vector<std::uint8_t> grey(passes > 1 ? std::size_t{width} * height : width);
        if (passes > 1) {
            for (int pass = 0; pass < passes; ++pass) {
                for (png_uint_32 y = 0; y < height; ++y) {
                    if (!pngRow(r, grey.data() + std::size_t{y} * width)) {
                        error = options_.input.string() + ": " + r.message;
                        return false;
                    }
                }
            }
        }
        png_uint_32 y = 0;
        bool failed = false;
        placeHostRows(rowBytes, static_cast<int>(height), [&](std::span<std::uint8_t> row) {
            png_bytep line = passes > 1 ? grey.data() + std::size_t{y} * width : grey.data();
            if (passes == 1 && !pngRow(r, line)) {
                failed = true;
                return false;
            }
            ++y;
            std::fill(row.begin(), row.end(), std::uint8_t{0});
            // Light pels (half the scale and up) become set page bits.
            for (png_uint_32 x = 0; x < width; ++x) {
                if (line[x] >= 128) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
            return true;
        });
        if (failed) {
            error = options_.input.string() + ": " + r.message;
            return false;
        }
        return true;
    }

    bool readRegistry(const Format& format, std::string& error) {
        std::error_code ec;
        fs::copy_file(options_.input, scratch_.path() / kSourceName,
                      fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = options_.input.string() + ": " + ec.message();
            return false;
        }
        System& s = system();
        const FormatChoice& choice = formatList()[format.choice];
        const FormatEntry& entry = formatEntry(dispatchChoice(s, choice).formatIndex);
        setFileSpec(s, kSourcePath);
        if (!openFile(s)) {
            error = options_.input.string() + ": cannot be opened";
            return false;
        }
        s.codec.fileWidth = 0;
        if (!readFileHeader(s, entry)) {
            closeFile(s);
            error = options_.input.string() + ": " + kHeaderErrorText + " (" +
                    std::string(choice.label) + ")";
            return false;
        }
        const int rowBytes = s.codec.fileRowBytes;
        const int rows = s.codec.fileRows;
        if (rowBytes == 0 || rows == 0) {
            closeFile(s);
            error = options_.input.string() + ": the header gives an empty picture";
            return false;
        }
        if (!preparePage(rowBytes, rows, error)) {
            closeFile(s);
            return false;
        }
        const int fileWidth = s.codec.fileWidth;
        pelWidth_ = fileWidth > 0 && fileWidth <= pictureBytes_ * 8 ? fileWidth : pictureBytes_ * 8;
        watch("reading");
        readFileBody(s, entry);
        closeFile(s);
        checkComplete();
        return true;
    }

    // Sets the window over the picture for fetching rows `pictureBytes_` wide.
    void prepareFetch() {
        System& s = system();
        setPictureWindow();
        s.codec.fileRowBytes = static_cast<std::uint16_t>(pictureBytes_);
        s.codec.fileRows = static_cast<std::uint16_t>(pictureRows_);
        setUpWindow(s);
        watch("writing");
    }

    // Moves the finished file into place; a file that cannot be put there is no conversion.
    bool deliver(const fs::path& made, std::string& error) {
        std::error_code ec;
        fs::rename(made, options_.output, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(made, options_.output, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) {
            error = options_.output.string() + ": " + ec.message();
            return false;
        }
        return true;
    }

    template <typename WriteBatch>
    bool writeHostFile(const std::string& head, WriteBatch convertRow, std::string& error) {
        const fs::path made = scratch_.path() / "host.out";
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(made.c_str(), "wb"),
                                                             std::fclose);
        if (!file || std::fwrite(head.data(), 1, head.size(), file.get()) != head.size()) {
            error = hostError(made);
            return false;
        }
        prepareFetch();
        System& s = system();
        const std::span<std::uint8_t> io = ioBuffer(s);
        const auto rowBytes = static_cast<std::size_t>(pictureBytes_);
        while (const std::optional<std::uint16_t> count = fetchRows(s)) {
            for (std::size_t at = 0; at + rowBytes <= *count; at += rowBytes) {
                convertRow(io.subspan(at, rowBytes));
            }
            if (std::fwrite(io.data(), 1, *count, file.get()) != *count) {
                error = options_.output.string() + ": " + std::strerror(errno);
                return false;
            }
        }
        if (std::fflush(file.get()) != 0) {
            error = options_.output.string() + ": " + std::strerror(errno);
            return false;
        }
        file.reset();
        return deliver(made, error);
    }

    bool writePbm(std::string& error) {
        const std::string head =
            "P4\n" + std::to_string(pelWidth_) + " " + std::to_string(pictureRows_) + "\n";
        const int pad = (8 - pelWidth_ % 8) % 8;
        const auto lastMask = static_cast<std::uint8_t>(0xFF << pad);
        return writeHostFile(
            head,
            [&](std::span<std::uint8_t> row) {
                for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(~b);
                row.back() &= lastMask;
            },
            error);
    }

    bool writePngFile(std::string& error);

    bool writeRegistry(const Format& format, std::string& error) {
        System& s = system();
        const FormatChoice& choice = formatList()[format.choice];
        const FormatEntry& entry = formatEntry(dispatchChoice(s, choice).formatIndex);
        setFileSpec(s, kTargetPath);
        if (!createFile(s)) {
            error = options_.output.string() + ": cannot be created";
            return false;
        }
        setPictureWindow();
        watch("writing");
        const bool written = writeFileBody(s, entry);
        closeFile(s);
        if (!written) {
            error = options_.output.string() + ": writing " + std::string(choice.label) + " failed";
            return false;
        }
        return deliver(scratch_.path() / kTargetName, error);
    }

    const ConvertOptions& options_;
    const ConvertReporter& reporter_;
    ScratchDirectory scratch_;
    Workbench bench_;
    int pictureBytes_ = 0;
    int pictureRows_ = 0;
    int pelWidth_ = 0;
};

bool pngWriteBegin(PngSession& w, int width, int height) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file);
    // One bit of grey per pel: 1 is white, as a set page bit.
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    return true;
}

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

bool Conversion::writePngFile(std::string& error) {
    const fs::path made = scratch_.path() / "host.png";
    PngSession w;
    w.file = std::fopen(made.c_str(), "wb");
    if (w.file == nullptr) {
        error = hostError(made);
        return false;
    }
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, pngError, pngWarning);
    w.info = w.png != nullptr ? png_create_info_struct(w.png) : nullptr;
    struct Release {
        PngSession& w;
        ~Release() {
            if (w.png != nullptr) png_destroy_write_struct(&w.png, &w.info);
            if (w.file != nullptr) std::fclose(w.file);
        }
    } release{w};
    if (w.info == nullptr) {
        error = "no memory for libpng";
        return false;
    }
    auto fail = [&] {
        error = options_.output.string() + ": " + w.message;
        return false;
    };
    if (!pngWriteBegin(w, pelWidth_, pictureRows_)) return fail();
    prepareFetch();
    System& s = system();
    const std::span<std::uint8_t> io = ioBuffer(s);
    const auto rowBytes = static_cast<std::size_t>(pictureBytes_);
    while (const std::optional<std::uint16_t> count = fetchRows(s)) {
        for (std::size_t at = 0; at + rowBytes <= *count; at += rowBytes) {
            if (!pngWriteRow(w, io.data() + at)) return fail();
        }
    }
    if (!pngWriteEnd(w)) return fail();
    const bool closed = std::fclose(w.file) == 0;
    w.file = nullptr;
    if (!closed) {
        error = hostError(made);
        return false;
    }
    return deliver(made, error);
}

}  // namespace

std::string convertUsage() {
    std::string labels;
    for (const FormatChoice& c : formatList()) {
        const bool reads = offeredIn(c, FileCommand::Read) && hasHandlers(c, true);
        const bool writes = offeredIn(c, FileCommand::Save) && hasHandlers(c, false);
        if (!reads && !writes) continue;
        labels += "  \"" + std::string(c.label) + "\" (" +
                  std::string(formatEntry(c.formatIndex).tag) + ", " +
                  (reads && writes ? "read and write"
                   : reads         ? "read"
                                   : "write") +
                  "): " + std::string(c.description) + "\n";
    }
    return "usage: talven-convert IN OUT [--from LABEL] [--to LABEL] [--width 1024..8192]\n"
           "\n"
           "Converts a picture between the formats of the workbench, PBM (P1 and P4 read, P4\n"
           "written) and PNG (any PNG read, light pels white; 1-bit PNG written). The formats\n"
           "of IN and OUT come from their extensions unless --from and --to name them by their\n"
           "format-list label (either case, - or _ for a blank) or by PBM or PNG.\n"
           "--width sets the page width in pels (1024, 2048, 4096 or 8192; default: the\n"
           "narrowest that holds the picture); wider pictures are cut to it.\n"
           "\n"
           "formats:\n" +
           labels;
}

ConvertArguments parseConvertArguments(const std::vector<std::string>& args) {
    ConvertArguments r;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            r.help = true;
            return r;
        }
        if (a == "--from" || a == "--to") {
            if (!value(v)) return r;
            (a == "--from" ? r.options.from : r.options.to) = v;
        } else if (a == "--width") {
            if (!value(v)) return r;
            int width = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), width);
            if (ec != std::errc() || p != v.data() + v.size() ||
                std::find(std::begin(kPageWidths), std::end(kPageWidths), width) ==
                    std::end(kPageWidths)) {
                r.error = "--width wants 1024, 2048, 4096 or 8192, not '" + v + "'";
                return r;
            }
            r.options.widthPels = width;
        } else if (a.size() > 1 && a[0] == '-' && a != "--") {
            r.error = "unknown option '" + a + "'";
            return r;
        } else if (a == "--") {
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
            break;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        r.error = "wants an input and an output file";
        return r;
    }
    r.options.input = files[0];
    r.options.output = files[1];
    return r;
}

std::optional<std::string> loadPicture(System& system, const LoadOptions& load,
                                       const ConvertReporter& reporter) {
    ConvertOptions options;
    options.input = load.file;
    options.from = load.format;
    options.tnemsAddress = load.tnemsAddress;
    options.widthPels = system.page.rowBytes() * 8;
    try {
        Conversion conversion(options, reporter);
        return conversion.loadInto(system);
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("the picture could not be loaded");
    }
}

std::optional<std::string> convertPicture(const ConvertOptions& options,
                                          const ConvertReporter& reporter) {
    try {
        Conversion conversion(options, reporter);
        return conversion.run();
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        // An unwind of the system (a disk error it could not report, a Ctrl-Break).
        return std::string("the conversion was abandoned");
    }
}

}  // namespace talven::app
