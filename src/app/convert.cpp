#include "app/convert.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/host_file.h"
#include "app/pbm_file.h"
#include "app/png_file.h"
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

// ---------------------------------------------------------------- the formats

enum class PictureKind : std::uint8_t { Pbm, Png, Registry };
enum class Direction : std::uint8_t { Read, Write };

struct PictureFormat {
    PictureKind kind = PictureKind::Pbm;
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

PictureFormat registryFormat(std::size_t choice) {
    return PictureFormat{PictureKind::Registry, choice, std::string(formatList()[choice].label)};
}

// What the first bytes of a file say, for an input whose extension is no format's.
std::optional<PictureFormat> sniffFormat(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    if (in.gcount() < 2) return std::nullopt;
    if (head[0] == 'P' && (head[1] == '1' || head[1] == '4')) {
        return PictureFormat{PictureKind::Pbm, 0, "PBM"};
    }
    if (in.gcount() == 4 && std::memcmp(head, "\x89PNG", 4) == 0) {
        return PictureFormat{PictureKind::Png, 0, "PNG"};
    }
    // The PCX manufacturer byte.
    if (head[0] == 10) {
        const auto list = formatList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].formatIndex == kPcxEntry && offeredIn(list[i], FileCommand::Read)) {
                return registryFormat(i);
            }
        }
    }
    return std::nullopt;
}

bool hasHandlers(const FormatChoice& choice, Direction direction) {
    const FormatEntry& e = formatEntry(choice.formatIndex);
    return direction == Direction::Read ? e.readHeader != nullptr && e.reader == ReaderKind::Codec
                                        : e.writeHeader != nullptr && e.writeBody != nullptr;
}

std::optional<PictureFormat> resolveFormat(const std::optional<std::string>& given,
                                           const fs::path& file, Direction direction,
                                           std::string& error) {
    const bool reading = direction == Direction::Read;
    const FileCommand command = reading ? FileCommand::Read : FileCommand::Save;
    const auto list = formatList();
    std::string key;
    if (given) {
        key = labelKey(*given);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (labelKey(list[i].label) == key) {
                if (!offeredIn(list[i], command) || !hasHandlers(list[i], direction)) {
                    error = "the format " + std::string(list[i].label) + " (" +
                            std::string(list[i].description) + ") cannot be " +
                            (reading ? "read" : "written") + " here";
                    return std::nullopt;
                }
                return registryFormat(i);
            }
        }
    } else {
        key = upper(file.extension().string());
        if (!key.empty() && key[0] == '.') key.erase(0, 1);
    }
    if (key == "PBM") return PictureFormat{PictureKind::Pbm, 0, "PBM"};
    if (key == "PNG") return PictureFormat{PictureKind::Png, 0, "PNG"};

    if (reading && !given) {
        if (std::optional<PictureFormat> sniffed = sniffFormat(file)) return sniffed;
    }
    // An extension: the first offered choice with this tag that has its codec.
    bool known = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!offeredIn(list[i], command)) continue;
        if (!tagMatches(formatEntry(list[i].formatIndex).tag, key)) continue;
        known = true;
        if (hasHandlers(list[i], direction)) return registryFormat(i);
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

// Conventional memory as the program is given it by default, and the most EMS the driver has.
constexpr std::uint32_t kConventionalKB = 776;
constexpr std::uint32_t kEmsKB = 32768;
constexpr std::int32_t kMostEmsKB = 32767;  // the settings record keeps a signed 16-bit count

// The picture's file and the converted file on the workbench's drive C.
constexpr char kSourcePath[] = "C:\\SOURCE.DAT";
constexpr char kSourceName[] = "SOURCE.DAT";
constexpr char kTargetPath[] = "C:\\TARGET.DAT";
constexpr char kTargetName[] = "TARGET.DAT";

// A fresh directory under the host's temporary directory, removed with all it holds.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The system on a virtual PC whose drive C is `driveC`, with the work area and page memory
// that start-up would take; EMS is tnems's at `tnemsAddress` when one answers there, else the
// built-in driver's.
class Workbench {
public:
    Workbench(const std::filesystem::path& driveC, const std::optional<std::string>& tnemsAddress);

    System& system() { return *system_; }

    // The program's own memory, the work area and the I/O buffer in it.
    bool takeWorkArea();

    // A page `rowBytes` wide with room for `rows` rows and one band more (the page's end stripe
    // goes there), as far as conventional blocks and EMS reach. Returns the page's rows.
    int makePage(std::uint16_t rowBytes, int rows);

private:
    std::unique_ptr<platform::Machine> machine_;
    std::unique_ptr<System> system_;
};

ScratchDirectory::ScratchDirectory() {
    std::random_device rd;
    path_ = fs::temp_directory_path() /
            ("talven-convert-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

Workbench::Workbench(const fs::path& driveC, const std::optional<std::string>& tnemsAddress) {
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
    // A monochrome display: set pels white, clear pels black (what a written PCX palette says).
    system_->codec.palette.fill(0x3F);
    system_->codec.palette[0] = 0x00;
    system_->codec.palette[16] = 0x00;
}

bool Workbench::takeWorkArea() {
    platform::Dos& dos = machine_->dos();
    return keepProgramImage(dos) && talven::takeWorkArea(dos, system_->start);
}

int Workbench::makePage(std::uint16_t rowBytes, int rows) {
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

// ---------------------------------------------------------------- the conversion

// Rows placed or fetched between two looks at the clock.
constexpr auto kProgressEvery = std::chrono::seconds(1);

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

class Conversion {
public:
    Conversion(const ConvertOptions& options, const ConvertReporter& reporter)
        : options_(options), reporter_(reporter), bench_(scratch_.path(), options.tnemsAddress) {}

    std::optional<std::string> run() {
        std::string error;
        const std::optional<PictureFormat> to =
            resolveFormat(options_.to, options_.output, Direction::Write, error);
        if (!to) return error;
        if (!readInput(error)) return error;
        const bool written =
            to->kind == PictureKind::Registry ? writeRegistry(*to, error) : writeHost(*to, error);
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
        const std::optional<PictureFormat> from =
            resolveFormat(options_.from, options_.input, Direction::Read, error);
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

    bool fitsFileGeometry(std::int64_t widthPels, std::int64_t rows, std::string& error) {
        if ((widthPels + 7) / 8 > 0xFFFF || rows > 0xFFFF) {
            error = options_.input.string() + ": the picture is too large (" +
                    std::to_string(widthPels) + " x " + std::to_string(rows) + ")";
            return false;
        }
        return true;
    }

    // A PBM or PNG file, read on the host side and placed row by row.
    bool readHost(const PictureFormat& format, std::string& error) {
        std::optional<std::vector<std::uint8_t>> bytes = readHostFile(options_.input, error);
        if (!bytes) return false;
        const std::unique_ptr<HostPictureReader> reader = format.kind == PictureKind::Pbm
                                                              ? openPbm(std::move(*bytes), error)
                                                              : openPng(std::move(*bytes), error);
        if (!reader) {
            error = options_.input.string() + ": " + error;
            return false;
        }
        if (!fitsFileGeometry(reader->width(), reader->height(), error)) return false;
        const int rowBytes = (reader->width() + 7) / 8;
        if (!preparePage(rowBytes, reader->height(), error)) return false;
        pelWidth_ = std::min(reader->width(), pictureBytes_ * 8);
        placeHostRows(*reader, rowBytes);
        if (!reader->error().empty()) {
            error = options_.input.string() + ": " + reader->error();
            return false;
        }
        return true;
    }

    bool readRegistry(const PictureFormat& format, std::string& error) {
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

    // A PBM or PNG file, fetched row by row and written on the host side.
    bool writeHost(const PictureFormat& format, std::string& error) {
        const bool pbm = format.kind == PictureKind::Pbm;
        const fs::path made = scratch_.path() / (pbm ? "host.out" : "host.png");
        const std::unique_ptr<HostPictureWriter> writer =
            pbm ? createPbm(made, pelWidth_, pictureRows_, error)
                : createPng(made, pelWidth_, pictureRows_, error);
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

}  // namespace

std::string convertUsage() {
    std::string labels;
    for (const FormatChoice& c : formatList()) {
        const bool reads = offeredIn(c, FileCommand::Read) && hasHandlers(c, Direction::Read);
        const bool writes = offeredIn(c, FileCommand::Save) && hasHandlers(c, Direction::Write);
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
