#include "app/convert.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "app/convert_formats.h"
#include "app/convert_tiff_strips.h"
#include "app/convert_workbench.h"
#include "app/host_file.h"
#include "app/pbm_file.h"
#include "app/png_file.h"
#include "app/print_file_sink.h"
#include "app/tiff_fax_file.h"
#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "codecs/contract/transfer_steps.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/system.h"
#include "files/file_commands.h"
#include "files/format_registry.h"
#include "output/printer_drivers.h"
#include "output/strip_engine.h"

namespace talven::app {

namespace {

namespace fs = std::filesystem;

static_assert(kPageWidths[std::size(kPageWidths) - 1] == kMostPicturePels);

// Rows of a one-plane colour picture turned into lightness at a time.
constexpr std::size_t kLightenGroupBytes = 16384;

// The colour planes the converter lets readers place (EGA's four).
constexpr int kMostColourPlanes = 4;

// Rows placed or fetched between two looks at the clock.
constexpr auto kProgressEvery = std::chrono::seconds(1);

// Progress lines on the reporter, at most one a second and only once the work has taken one.
class ProgressLine {
public:
    ProgressLine(const ConvertReporter& reporter, const char* what)
        : reporter_(reporter), what_(what), last_(std::chrono::steady_clock::now()) {}

    void operator()(const TransferWindow& w) {
        // Besides a reporter without a progress callback, this catches a window of no rows, by
        // which the percentage below would divide.
        if (!reporter_.progress || w.rowCount == 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < kProgressEvery) return;
        last_ = now;
        reporter_.progress(std::string(what_) + ": " + std::to_string(w.rowsDone) + " of " +
                           std::to_string(w.rowCount) + " rows (" +
                           std::to_string(w.rowsDone * 100 / w.rowCount) + "%)");
    }

private:
    // Neither the reporter nor the text is copied. The reporter must outlive the observer that
    // holds this object, and `what` must be a string that stays, such as the literals passed to
    // watch.
    const ConvertReporter& reporter_;
    const char* what_;
    std::chrono::steady_clock::time_point last_;
};

class Conversion {
public:
    Conversion(const ConvertOptions& options, const ConvertReporter& reporter)
        : options_(options), reporter_(reporter), bench_(scratch_.path(), options.tnemsAddress) {
        // Nobody is there to answer a reader's question: a MacPaint file that does not look like
        // one is read anyway with a warning, or refused under --strict.
        system().codec.ask = [this](System&, const CodecQuestion&) {
            if (options_.strict) {
                refusal_ = "it does not look like a MacPaint file (refused under --strict)";
                return false;
            }
            warn(inputName() + " does not look like a MacPaint file; it is read as one anyway");
            return true;
        };
        if (options_.output != kStandardStream) {
            system().codec.storedName = options_.output.filename().string();
        }
        // Readers of colour pictures place each plane as a row of its own.
        if (options_.byColours) system().settings.setColourPlanes(kMostColourPlanes);
    }

    ConvertResult run() {
        std::string error;
        if (isDirectory(options_.input, error) || isDirectory(options_.output, error)) {
            return {error, false};
        }
        if (options_.print) {
            if (!readInput(error) || !printPicture(*options_.print, error)) return {error, false};
            return {std::nullopt, incomplete_, stripThreads_};
        }
        // Standard output takes PBM unless --to names another format.
        const bool toStream = options_.output == kStandardStream;
        const std::optional<PictureFormat> to =
            toStream && !options_.to
                ? PictureFormat{PictureKind::Pbm, 0, "PBM"}
                : resolveFormat(options_.to, options_.output, Direction::Write, error);
        if (!to) return {error, false};
        if (!letterFits(*to, error)) return {error, false};
        indexedPng_ = to->kind == PictureKind::Png;
        if (!readInput(error)) return {error, false};
        const bool written =
            to->kind == PictureKind::Registry ? writeRegistry(*to, error) : writeHost(*to, error);
        if (!written) return {error, false};
        return {std::nullopt, incomplete_, stripThreads_};
    }

    // Reads the input and places it into `target`'s page as READ does: the page erased, the
    // picture from the top-left corner through the whole-page window.
    std::optional<std::string> loadInto(System& target) {
        // Two systems take part: the picture is decoded onto this conversion's own page, then
        // fetched from there into its own I/O buffer and placed from that buffer into `target`.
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
            // A refusal by placeStream ends the copy without an error: the caller still gets
            // success, with what was placed so far.
            if (!placeStream(target, io.first(*count))) break;
        }
        return std::nullopt;
    }

    // Reads the input and fetches it into host rows.
    std::optional<std::string> decodeInto(DecodedPicture& picture) {
        std::string error;
        if (!readInput(error)) return error;
        prepareFetch();
        picture.width = pelWidth_;
        picture.height = pictureRows_;
        picture.rowBytes = pictureBytes_;
        picture.rows.clear();
        picture.rows.reserve(static_cast<std::size_t>(pictureBytes_) *
                             static_cast<std::size_t>(pictureRows_));
        const std::span<const std::uint8_t> io = ioBuffer(system());
        while (const std::optional<std::uint16_t> count = fetchRows(system())) {
            picture.rows.insert(picture.rows.end(), io.begin(), io.begin() + *count);
        }
        picture.height = static_cast<int>(picture.rows.size() /
                                          static_cast<std::size_t>(std::max(pictureBytes_, 1)));
        return std::nullopt;
    }

private:
    System& system() { return bench_.system(); }

    // "is a directory" for a directory given as a picture file.
    static bool isDirectory(const fs::path& path, std::string& error) {
        std::error_code ec;
        if (path == kStandardStream || !fs::is_directory(path, ec)) return false;
        error = path.string() + ": is a directory";
        return true;
    }

    // Standard input is kept whole in the scratch directory (a pipe cannot be read twice, nor
    // sought in); a file is read where it lies.
    bool takeInput(std::string& error) {
        if (options_.input != kStandardStream) {
            input_ = options_.input;
            return true;
        }
        input_ = scratch_.path() / "stdin";
        HostFile file = openHostFile(input_, "wb");
        if (!file) {
            error = hostError(input_);
            return false;
        }
        std::vector<char> buffer(std::size_t{1} << 16);
        while (true) {
            const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stdin);
            if (got > 0 && std::fwrite(buffer.data(), 1, got, file.get()) != got) {
                error = hostError(input_);
                return false;
            }
            if (got < buffer.size()) break;
        }
        if (std::ferror(stdin) != 0) {
            error = std::string("standard input: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    static bool writesLetter(const PictureFormat& format) {
        return format.kind == PictureKind::Registry &&
               formatList()[format.choice].formatIndex == FormatId::SoftFontLetter;
    }

    // HP LETTER asks which character the picture is; --letter answers, and only it.
    bool letterFits(const PictureFormat& to, std::string& error) const {
        if (writesLetter(to) && !options_.letter) {
            error =
                "HP LETTER needs the character the picture stands for: name it with "
                "--letter C (a character, or its code 0 to 255)";
            return false;
        }
        if (!writesLetter(to) && options_.letter) {
            error = "--letter goes with HP LETTER output, not " + to.name;
            return false;
        }
        return true;
    }

    // The name messages give the input.
    std::string inputName() const {
        return options_.input == kStandardStream ? std::string("standard input")
                                                 : options_.input.string();
    }

    bool readInput(std::string& error) {
        if (!takeInput(error)) return false;
        const std::optional<PictureFormat> from =
            resolveFormat(options_.from, input_, Direction::Read, error);
        if (!from) return false;
        if (!bench_.takeWorkArea()) {
            error = "no memory for the work area";
            return false;
        }
        return from->kind == PictureKind::Registry ? readRegistry(*from, error)
                                                   : readHost(*from, error);
    }

    void warn(const std::string& text) const {
        if (reporter_.warning) reporter_.warning(text);
    }

    // A warning that the picture written is less than the input held.
    void warnIncomplete(const std::string& text) {
        incomplete_ = true;
        warn(text);
    }

    // Chooses the page width, makes the page and sets the transfer window over the picture's
    // top-left corner. The picture is `rowBytes` wide (`pels` of them its own) and `rows` high.
    bool preparePage(int rowBytes, int pels, int rows, std::string& error) {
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
        if (pels > width) {
            warnIncomplete("the picture is " + std::to_string(pels) +
                           " pels wide; the page keeps " + std::to_string(width));
        }
        if (rows > pageRows) {
            warnIncomplete("the picture has " + std::to_string(rows) + " rows; the page keeps " +
                           std::to_string(pageRows));
        }
        setPictureWindow();
        return true;
    }

    // Sets the end corners only; the start corners keep the defaults of RangeCorners. Reading and
    // writing both use it, so they cover the same part of the page.
    void setPictureWindow() {
        RangeCorners corners;
        corners.endByte = static_cast<std::int16_t>(pictureBytes_);
        corners.endRow = static_cast<std::int16_t>(pictureRows_);
        setWindowCorners(system().codec.window, corners);
    }

    void watch(const char* what) {
        // The lambda is mutable because the ProgressLine inside it records when it last reported.
        // A new observer replaces the one left by reading, so writing gets its own label and its
        // own clock.
        system().codec.observer =
            [line = ProgressLine(reporter_, what)](const TransferWindow& w) mutable { line(w); };
    }

    void checkComplete() {
        const TransferWindow& w = system().codec.window;
        if (w.rowsDone < w.rowCount) {
            warnIncomplete("the picture data ended after " + std::to_string(w.rowsDone) + " of " +
                           std::to_string(w.rowCount) + " rows");
        }
    }

    // Rows of a host picture go through the I/O buffer in batches, as a codec's would.
    void placeHostRows(HostPictureReader& reader, int rowBytes) {
        System& s = system();
        s.codec.fileRowBytes = static_cast<std::uint16_t>(rowBytes);
        s.codec.fileRows = static_cast<std::uint16_t>(std::min(reader.height(), 0xFFFF));
        setUpWindow(s);
        watch("reading");
        const std::span<std::uint8_t> io = ioBuffer(s);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
        std::size_t pos = 0;
        for (int r = 0; r < pictureRows_; ++r) {
            if (!reader.row(row)) break;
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

    // A PBM or PNG file, read on the host side and placed row by row. The readers refuse a
    // picture larger than a page can be before anything is sized from its header.
    bool readHost(const PictureFormat& format, std::string& error) {
        std::unique_ptr<HostPictureReader> reader;
        if (format.kind == PictureKind::Pbm) {
            HostFile file = openHostFile(input_, "rb");
            if (!file) {
                error = hostError(input_);
                return false;
            }
            reader = openPbm(std::move(file), error);
        } else {
            std::optional<std::vector<std::uint8_t>> bytes = readHostFile(input_, error);
            if (!bytes) return false;
            reader = openPng(std::move(*bytes), error);
        }
        if (!reader) {
            error = inputName() + ": " + error;
            return false;
        }
        const int rowBytes = (reader->width() + 7) / 8;
        if (!preparePage(rowBytes, reader->width(), reader->height(), error)) return false;
        pelWidth_ = std::min(reader->width(), pictureBytes_ * 8);
        placeHostRows(*reader, rowBytes);
        if (!reader->error().empty()) {
            error = inputName() + ": " + reader->error();
            return false;
        }
        return true;
    }

    bool readRegistry(const PictureFormat& format, std::string& error) {
        // The virtual PC's drive C sees the input under its DOS name through a link: the file
        // is read where it lies, never copied.
        std::error_code ec;
        const fs::path source = scratch_.path() / kSourceName;
        if (options_.input == kStandardStream) {
            fs::rename(input_, source, ec);
        } else {
            fs::create_symlink(fs::absolute(input_, ec), source, ec);
        }
        if (ec) {
            error = inputName() + ": " + ec.message();
            return false;
        }
        System& s = system();
        const FormatChoice& choice = formatList()[format.choice];
        const FormatEntry& entry = formatEntry(dispatchChoice(s, choice).formatIndex);
        setFileSpec(s, kSourcePath);
        if (!openFile(s)) {
            error = inputName() + ": cannot be opened";
            return false;
        }
        s.codec.fileWidth = 0;
        // A reader that takes the page's width as the picture's (HP PRINTER) sees the width
        // --width asks for.
        if (options_.widthPels)
            s.settings.setRowBytes(static_cast<std::uint16_t>(*options_.widthPels / 8));
        // The page of a file of several pages comes from --page instead of the prompt.
        s.codec.askPage = [page = options_.page](System&) -> std::optional<std::string> {
            return std::to_string(page);
        };
        if (!readFileHeader(s, entry)) {
            closeFile(s);
            error = inputName() + ": " +
                    (refusal_.empty()
                         ? kHeaderErrorText + std::string(" (") + std::string(choice.label) + ")"
                         : refusal_);
            return false;
        }
        if (const std::optional<std::string> depth = unusableDepth(entry)) {
            closeFile(s);
            error = inputName() + ": " + *depth;
            return false;
        }
        // A format whose reader knows the picture's size but not its data gives no picture.
        if (!s.codec.rowDecoder && entry.readBody == nullptr) {
            closeFile(s);
            error = inputName() + ": the picture data of " + std::string(choice.label) +
                    " files is not decoded";
            return false;
        }
        const int rowBytes = s.codec.fileRowBytes;
        const int rows = s.codec.fileRows;
        if (rowBytes == 0 || rows == 0) {
            closeFile(s);
            error = inputName() + ": the header gives an empty picture";
            return false;
        }
        const int fileWidth = s.codec.fileWidth;
        if (!preparePage(rowBytes, fileWidth > 0 ? fileWidth : rowBytes * 8, rows, error)) {
            closeFile(s);
            return false;
        }
        pelWidth_ = fileWidth > 0 && fileWidth <= pictureBytes_ * 8 ? fileWidth : pictureBytes_ * 8;
        watch("reading");
        if (!readStripsInParallel(entry, source)) readFileBody(s, entry);
        closeFile(s);
        if (rowsEndWithTheData(choice.formatIndex)) {
            // The picture is as tall as its data went.
            pictureRows_ = s.codec.window.rowsDone;
            if (pictureRows_ == 0) {
                error = inputName() + ": the file holds no rows of a picture";
                return false;
            }
        } else {
            checkComplete();
        }
        takeColours();
        return true;
    }

    // Fax-coded TIFF strips decoded on worker threads, where the file is one for that.
    bool readStripsInParallel(const FormatEntry& entry, const fs::path& source) {
        if (&entry != &formatEntry(FormatId::Tiff) || options_.stripThreads == 0u) return false;
        stripThreads_ = readFaxStripsInParallel(system(), source, options_.stripThreads);
        return stripThreads_ != 0;
    }

    // A depth the reader would place as noise: PCX of more than one bit per pel (256 colours,
    // 24-bit colour) or of more than four planes.
    std::optional<std::string> unusableDepth(const FormatEntry& entry) {
        if (&entry != &formatEntry(FormatId::Pcx)) return std::nullopt;
        const std::span<const std::uint8_t> header = headerBytes(system());
        const int bits = header[3];
        const int planes = header[65];
        if (bits == 1 && planes >= 1 && planes <= kMostColourPlanes) return std::nullopt;
        const int depth = bits * planes;
        std::string what = std::to_string(depth) + "-bit";
        if (depth == 24) what += " true colour";
        if (depth == 8) what += ", 256 colours";
        return "a PCX picture of " + std::to_string(bits) + " bit" + (bits == 1 ? "" : "s") +
               " per pel in " + std::to_string(planes) + " plane" + (planes == 1 ? "" : "s") +
               " (" + what + ") cannot be taken: the reader takes 1 bit per pel in 1 to 4 planes";
    }

    // A picture of colour planes (or of packed colour numbers) becomes one plane by its
    // colours' lightness (dark pels black), as ppmtopgm | pgmtopbm -threshold takes a colour
    // picture; for a PNG the colour numbers are kept too, to be written with the file's colours.
    void takeColours() {
        System& s = system();
        const int planes = std::max<int>(s.codec.filePlanes, 1);
        const int pelBits = std::max<int>(s.codec.filePelBits, 1);
        if (!options_.byColours || s.codec.fileColours.empty() || planes > 8 || pelBits > 8 ||
            (planes > 1 && pelBits > 1)) {
            return;
        }
        const int height = pictureRows_ / planes;
        const int width = pelWidth_ / pelBits;
        if (height == 0 || width == 0) return;
        colours_ = s.codec.fileColours;
        colours_.resize(std::size_t{1} << (planes * pelBits), {0, 0, 0});
        std::vector<bool> light(colours_.size());
        for (std::size_t n = 0; n < colours_.size(); ++n) {
            const auto& [r, g, b] = colours_[n];
            light[n] = 299 * r + 587 * g + 114 * b >= 127500;
        }
        if (planes == 1 && pelBits == 1) {
            // One plane: a pel is light by the colour of its bit, so whole bytes map at once,
            // where they lie on the page.
            lightenInPlace(light[0], light[1]);
            s.display.planesInUse = 1;
            numbers_.clear();
            return;
        }
        const auto rowBytes = static_cast<std::size_t>(pictureBytes_);
        prepareFetch();
        s.codec.observer = nullptr;
        std::vector<std::uint8_t> rows;
        rows.reserve(rowBytes * static_cast<std::size_t>(pictureRows_));
        const std::span<const std::uint8_t> io = ioBuffer(s);
        while (const std::optional<std::uint16_t> count = fetchRows(s)) {
            rows.insert(rows.end(), io.begin(), io.begin() + *count);
        }
        rows.resize(rowBytes * static_cast<std::size_t>(pictureRows_), 0);

        // One bit a pel from here on: packed numbers make a narrower picture.
        const std::size_t flatBytes = (static_cast<std::size_t>(width) + 7) / 8;
        std::vector<std::uint8_t> flat(flatBytes * static_cast<std::size_t>(height), 0);
        numbers_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* numbers = &numbers_[static_cast<std::size_t>(y) * width];
            if (pelBits > 1) {
                // Packed numbers: `pelBits` bits a pel, the leftmost pel in the top bits.
                const std::uint8_t* row = &rows[static_cast<std::size_t>(y) * rowBytes];
                for (int x = 0; x < width; ++x) {
                    const int bit = x * pelBits;
                    numbers[x] = static_cast<std::uint8_t>(
                        (row[bit / 8] >> (8 - pelBits - bit % 8)) & ((1 << pelBits) - 1));
                }
            } else {
                for (int k = 0; k < planes; ++k) {
                    const std::uint8_t* row =
                        &rows[(static_cast<std::size_t>(y) * planes + k) * rowBytes];
                    for (int x = 0; x < width; ++x) {
                        if ((row[x / 8] >> (7 - x % 8) & 1) != 0) {
                            numbers[x] = static_cast<std::uint8_t>(numbers[x] | 1u << k);
                        }
                    }
                }
            }
            std::uint8_t* out = &flat[static_cast<std::size_t>(y) * flatBytes];
            for (int x = 0; x < width; ++x) {
                if (light[numbers[x]]) {
                    out[x / 8] = static_cast<std::uint8_t>(out[x / 8] | 0x80 >> x % 8);
                }
            }
        }
        // The page holds the picture in one plane from here on.
        s.page.erasePage();
        pictureRows_ = height;
        pictureBytes_ = static_cast<int>(flatBytes);
        pelWidth_ = width;
        s.display.planesInUse = 1;
        setPictureWindow();
        s.codec.fileRowBytes = static_cast<std::uint16_t>(pictureBytes_);
        s.codec.fileRows = static_cast<std::uint16_t>(pictureRows_);
        setUpWindow(s);
        placeStream(s, flat);
        if (!indexedPng_) numbers_.clear();
    }

    // The picture's rows on the page turned into lightness (lightenPlane) a few at a time: each
    // group fetched, mapped and placed back where it was.
    void lightenInPlace(bool clearLight, bool setLight) {
        System& s = system();
        s.codec.observer = nullptr;
        const auto rowBytes = static_cast<std::size_t>(pictureBytes_);
        const int groupRows = std::max(1, static_cast<int>(kLightenGroupBytes / rowBytes));
        std::vector<std::uint8_t> group;
        const std::span<const std::uint8_t> io = ioBuffer(s);
        for (int top = 0; top < pictureRows_; top += groupRows) {
            const int rows = std::min(groupRows, pictureRows_ - top);
            auto window = [&] {
                RangeCorners corners;
                corners.startRow = static_cast<std::int16_t>(top);
                corners.endByte = static_cast<std::int16_t>(pictureBytes_);
                corners.endRow = static_cast<std::int16_t>(top + rows);
                setWindowCorners(s.codec.window, corners);
                s.codec.fileRowBytes = static_cast<std::uint16_t>(pictureBytes_);
                s.codec.fileRows = static_cast<std::uint16_t>(rows);
                setUpWindow(s);
            };
            window();
            group.clear();
            while (const std::optional<std::uint16_t> count = fetchRows(s)) {
                group.insert(group.end(), io.begin(), io.begin() + *count);
            }
            group.resize(rowBytes * static_cast<std::size_t>(rows), 0);
            lightenPlane(group, rowBytes, pelWidth_, clearLight, setLight);
            window();
            placeStream(s, group);
        }
    }

    // Rows of one plane, `rowBytes` apart, turned into lightness in place: a set bit becomes
    // `setLight`, a clear one `clearLight`, for the first `width` pels of each row; the bits
    // right of them become clear.
    static void lightenPlane(std::vector<std::uint8_t>& rows, std::size_t rowBytes, int width,
                             bool clearLight, bool setLight) {
        const auto used = static_cast<std::size_t>(width + 7) / 8;
        const auto keep = static_cast<std::uint8_t>(width % 8 == 0 ? 0xFF : 0xFF00 >> width % 8);
        const std::uint8_t whereSet = setLight ? 0xFF : 0x00;
        const std::uint8_t whereClear = clearLight ? 0xFF : 0x00;
        for (std::size_t at = 0; at + rowBytes <= rows.size(); at += rowBytes) {
            std::uint8_t* row = rows.data() + at;
            for (std::size_t i = 0; i < used; ++i) {
                row[i] = static_cast<std::uint8_t>((row[i] & whereSet) | (~row[i] & whereClear));
            }
            row[used - 1] = static_cast<std::uint8_t>(row[used - 1] & keep);
            std::fill(row + used, row + rowBytes, std::uint8_t{0});
        }
    }

    // Sets the window over the picture for fetching rows `pictureBytes_` wide.
    void prepareFetch() {
        // Reading left the input's geometry in the codec record. It is replaced by the size kept
        // on the page, so a picture that was cut is fetched at its cut width.
        System& s = system();
        setPictureWindow();
        s.codec.fileRowBytes = static_cast<std::uint16_t>(pictureBytes_);
        s.codec.fileRows = static_cast<std::uint16_t>(pictureRows_);
        setUpWindow(s);
        watch("writing");
    }

    // Moves the finished file into place; a file that cannot be put there is no conversion. The
    // old output is replaced only by a rename, never written over: across file systems the file
    // is first copied beside the output, under a name of its own, and renamed there.
    bool deliver(const fs::path& made, std::string& error) {
        if (options_.output == kStandardStream) return copyToStandardOutput(made, error);
        std::error_code ec;
        fs::rename(made, options_.output, ec);
        if (!ec) return true;
        if (ec != std::errc::cross_device_link) {
            error = options_.output.string() + ": " + ec.message();
            return false;
        }
        const fs::path beside = besideOutput();
        ec.clear();
        fs::copy_file(made, beside, fs::copy_options::none, ec);
        if (!ec) fs::rename(beside, options_.output, ec);
        if (ec) {
            error = options_.output.string() + ": " + ec.message();
            std::error_code ignored;
            fs::remove(beside, ignored);
            return false;
        }
        return true;
    }

    static bool copyToStandardOutput(const fs::path& made, std::string& error) {
        HostFile file = openHostFile(made, "rb");
        if (!file) {
            error = hostError(made);
            return false;
        }
        std::vector<char> buffer(std::size_t{1} << 16);
        while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get())) {
            if (std::fwrite(buffer.data(), 1, got, stdout) != got) {
                error = std::string("standard output: ") + std::strerror(errno);
                return false;
            }
        }
        if (std::fflush(stdout) != 0) {
            error = std::string("standard output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    // A name in the output's directory that no file has.
    fs::path besideOutput() const {
        const fs::path directory = options_.output.parent_path();
        std::random_device rd;
        for (;;) {
            fs::path candidate = directory / ("." + options_.output.filename().string() + "." +
                                              std::to_string(rd()) + ".talven-convert");
            std::error_code ec;
            if (!fs::exists(candidate, ec)) return candidate;
        }
    }

    // A PBM, PNG or fax-coded TIFF file, fetched row by row and written on the host side.
    bool writeHost(const PictureFormat& format, std::string& error) {
        const fs::path made = scratch_.path() / "host.out";
        if (format.kind == PictureKind::Png && !numbers_.empty()) {
            return writeIndexedPng(made, pelWidth_, pictureRows_, numbers_, colours_, error) &&
                   deliver(made, error);
        }
        std::unique_ptr<HostPictureWriter> writer;
        switch (format.kind) {
            case PictureKind::Pbm:
                writer = createPbm(made, pelWidth_, pictureRows_, error);
                break;
            case PictureKind::Png:
                writer = createPng(made, pelWidth_, pictureRows_, error);
                break;
            case PictureKind::TiffG4:
            case PictureKind::TiffG3:
                writer = createTiffFax(made, pelWidth_, pictureRows_,
                                       format.kind == PictureKind::TiffG4
                                           ? TiffFaxKind::Group4
                                           : TiffFaxKind::Group3TwoDimensional,
                                       error);
                break;
            case PictureKind::Registry:
                break;
        }
        if (!writer) return false;
        prepareFetch();
        System& s = system();
        const std::span<std::uint8_t> io = ioBuffer(s);
        const auto stride = static_cast<std::size_t>(pictureBytes_);
        bool written = true;
        while (written) {
            const std::optional<std::uint16_t> count = fetchRows(s);
            if (!count) break;
            written = writer->writeRows(io.first(*count), stride);
        }
        if (!written || !writer->finish()) {
            error = options_.output.string() + ": " + writer->error();
            return false;
        }
        return deliver(made, error);
    }

    bool writeRegistry(const PictureFormat& format, std::string& error) {
        System& s = system();
        const FormatChoice& choice = formatList()[format.choice];
        const FormatEntry& entry = formatEntry(dispatchChoice(s, choice).formatIndex);
        setFileSpec(s, kTargetPath);
        if (!createFile(s)) {
            error = options_.output.string() + ": cannot be created";
            return false;
        }
        warnMacPaintSize(entry);
        whitenPadPels();
        s.codec.writeWidth = storesPelWidth(entry) ? static_cast<std::uint16_t>(pelWidth_) : 0;
        setPictureWindow();
        watch("writing");
        const std::optional<std::uint8_t> letter = options_.letter;
        s.codec.askCharacter = [letter](System&, const CodecQuestion&) { return letter; };
        const bool written = writeFileBody(s, entry);
        closeFile(s);
        if (!written && !s.codec.refusal.empty()) {
            std::string reason(s.codec.refusal);
            std::replace(reason.begin(), reason.end(), '\n', ' ');
            error = options_.output.string() + ": " + reason;
            return false;
        }
        if (!written) {
            error = options_.output.string() + ": writing " + std::string(choice.label) + " failed";
            return false;
        }
        return deliver(scratch_.path() / kTargetName, error);
    }

    // The writers whose readers (ours and others') take a width in pels from the file; the rest
    // store whole bytes (MSP's reader, for one, takes its width as whole bytes).
    static bool storesPelWidth(const FormatEntry& entry) {
        for (const FormatId id : {FormatId::Pcx, FormatId::GemImage, FormatId::Tiff,
                                  FormatId::TiffPackBits, FormatId::Efs, FormatId::PostScript}) {
            if (&entry == &formatEntry(id)) return true;
        }
        return false;
    }

    // The pels right of the picture in its last byte become white, so that a format that
    // stores whole bytes (or a reader that shows them) has paper there, not the page's black.
    void whitenPadPels() {
        const int pad = pictureBytes_ * 8 - pelWidth_;
        if (pad <= 0 || pad >= 8 || pictureRows_ == 0) return;
        System& s = system();
        s.codec.observer = nullptr;
        auto lastColumn = [&] {
            RangeCorners corners;
            corners.startByte = static_cast<std::int16_t>(pictureBytes_ - 1);
            corners.endByte = static_cast<std::int16_t>(pictureBytes_);
            corners.endRow = static_cast<std::int16_t>(pictureRows_);
            setWindowCorners(s.codec.window, corners);
            s.codec.fileRowBytes = 1;
            s.codec.fileRows = static_cast<std::uint16_t>(pictureRows_);
            setUpWindow(s);
        };
        lastColumn();
        std::vector<std::uint8_t> column;
        column.reserve(static_cast<std::size_t>(pictureRows_));
        const std::span<const std::uint8_t> io = ioBuffer(s);
        while (const std::optional<std::uint16_t> count = fetchRows(s)) {
            column.insert(column.end(), io.begin(), io.begin() + *count);
        }
        const auto white = static_cast<std::uint8_t>((1u << pad) - 1);
        for (std::uint8_t& b : column) b = static_cast<std::uint8_t>(b | white);
        lastColumn();
        placeStream(s, column);
    }

    // MacPaint holds 576 × 720 pels, whatever the picture has.
    void warnMacPaintSize(const FormatEntry& entry) {
        const FormatEntry& withHeader = formatEntry(FormatId::MacPaint);
        const FormatEntry& bare = formatEntry(FormatId::MacPaintNoHeader);
        if (&entry != &withHeader && &entry != &bare) return;
        constexpr int kWidth = 576;
        constexpr int kHeight = 720;
        if (pelWidth_ > kWidth || pictureRows_ > kHeight) {
            warnIncomplete("MacPaint holds 576 x 720 pels: the picture (" +
                           std::to_string(pelWidth_) + " x " + std::to_string(pictureRows_) +
                           ") is cut to it");
        } else if (pelWidth_ < kWidth || pictureRows_ < kHeight) {
            warn("MacPaint holds 576 x 720 pels: the picture (" + std::to_string(pelWidth_) +
                 " x " + std::to_string(pictureRows_) + ") is padded to it");
        }
    }

    // The job one GO sends with the whole picture as the range, on a page whose paper ends at
    // the picture's last row and right of its last pel.
    bool printPicture(const PrintRequest& request, std::string& error) {
        const PrinterDriver* driver = printerDriver(request.model);
        if (driver == nullptr) {
            error = "no printer model " + std::to_string(request.model);
            return false;
        }
        PrintArea area;
        area.widthBytes = pictureBytes_;
        area.height = pictureRows_;
        area.paperRow = pictureRows_;
        area.paperPel = pelWidth_;
        PrintSetup setup;
        setup.density = request.density;
        setup.negative = request.negative;
        setup.twoStrikes = request.twoStrikes;
        const std::optional<PrintJob> job = preparePrintJob(*driver, area, setup);
        if (!job) {
            std::string name(driver->name);
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            error = "the picture is " + std::to_string(pelWidth_) +
                    " pels wide, more than the graphics command of the " + name + " can count";
            return false;
        }
        // Standard output and devices (a printer's, a pipe) take the stream as it comes; a
        // file is written beside and put in place when it is whole.
        if (options_.output == kStandardStream) return sendJob(*job, STDOUT_FILENO, "-", error);
        if (const std::string out = options_.output.string(); !out.empty() && out[0] == '|') {
            return sendToCommand(*job, out.substr(1), error);
        }
        std::error_code ec;
        const fs::file_status status = fs::status(options_.output, ec);
        if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
            const int fd = ::open(options_.output.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) {
                error = hostError(options_.output);
                return false;
            }
            const bool sent = sendJob(*job, fd, options_.output.string(), error);
            return ::close(fd) == 0 && sent;
        }
        const fs::path made = scratch_.path() / "print.out";
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = hostError(made);
            return false;
        }
        const bool sent = sendJob(*job, fd, options_.output.string(), error);
        if (::close(fd) != 0 && sent) {
            error = hostError(options_.output);
            return false;
        }
        return sent && deliver(made, error);
    }

    // "|COMMAND": the stream goes to the standard input of the user's command, run by the
    // shell, as a printer port's command target takes it (`|lp -o raw`). A command that ends
    // with a failure, or before it has read the whole job, fails the print.
    bool sendToCommand(const PrintJob& job, const std::string& command, std::string& error) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            error = "|" + command + ": " + std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, "/bin/sh", &actions, nullptr,
                                        const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[0]);
        if (spawned != 0) {
            ::close(ends[1]);
            error = "|" + command + ": " + std::strerror(spawned);
            return false;
        }
        // A command that stops reading makes the write fail (EPIPE) rather than end us.
        struct sigaction ignore {};
        struct sigaction previous {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        const bool sent = sendJob(job, ends[1], "|" + command, error);
        ::close(ends[1]);
        ::sigaction(SIGPIPE, &previous, nullptr);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A command that failed says more than the broken pipe it left behind.
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            error = "|" + command + ": the command ended with " +
                    (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                       : std::string("a signal"));
            return false;
        }
        return sent;
    }

    bool sendJob(const PrintJob& job, int fd, const std::string& name, std::string& error) {
        PrintFileSink sink(fd, name);
        try {
            runPrintJob(system(), job, sink);
            sink.flush();
        } catch (const std::runtime_error& e) {
            error = e.what();
            return false;
        }
        return true;
    }

    const ConvertOptions& options_;
    const ConvertReporter& reporter_;
    ScratchDirectory scratch_;
    Workbench bench_;
    fs::path input_;                     // where the input's bytes are
    bool indexedPng_ = false;            // the output is a PNG: a colour picture keeps its colours
    std::vector<std::uint8_t> numbers_;  // a colour picture's colour numbers, a byte a pel
    std::vector<std::array<std::uint8_t, 3>> colours_;
    std::string refusal_;  // why a reader's question was answered No
    bool incomplete_ = false;
    unsigned stripThreads_ = 0;  // the workers that decoded the input's strips
    // Zero until a reader has run. pelWidth_ is at most pictureBytes_ * 8, and the PNG writer
    // depends on it: libpng takes as many bytes from a fetched row as the pel width needs.
    int pictureBytes_ = 0;
    int pictureRows_ = 0;
    int pelWidth_ = 0;
};

}  // namespace

std::optional<std::string> loadPicture(System& system, const LoadOptions& load,
                                       const ConvertReporter& reporter) {
    ConvertOptions options;
    options.input = load.file;
    options.from = load.format;
    options.tnemsAddress = load.tnemsAddress;
    options.widthPels = system.page.rowBytes() * 8;
    options.byColours = false;
    try {
        Conversion conversion(options, reporter);
        return conversion.loadInto(system);
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("the picture could not be loaded");
    }
}

std::optional<std::string> decodePicture(const LoadOptions& load, DecodedPicture& picture) {
    ConvertOptions options;
    options.input = load.file;
    options.from = load.format;
    options.tnemsAddress = load.tnemsAddress;
    try {
        const ConvertReporter quiet;
        Conversion conversion(options, quiet);
        return conversion.decodeInto(picture);
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("the picture could not be read");
    }
}

ConvertResult convertPicture(const ConvertOptions& options, const ConvertReporter& reporter) {
    try {
        Conversion conversion(options, reporter);
        return conversion.run();
    } catch (const std::exception& e) {
        return {std::string(e.what()), false};
    } catch (...) {
        // An unwind of the system (a disk error it could not report, a Ctrl-Break).
        return {std::string("the conversion was abandoned"), false};
    }
}

}  // namespace talven::app
