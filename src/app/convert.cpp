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
#include "app/convert_workbench.h"
#include "app/host_file.h"
#include "app/pbm_file.h"
#include "app/png_file.h"
#include "app/print_file_sink.h"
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
        if (options_.print) {
            if (!readInput(error) || !printPicture(*options_.print, error)) return error;
            return std::nullopt;
        }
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

    // A PBM or PNG file, read on the host side and placed row by row. The readers refuse a
    // picture larger than a page can be before anything is sized from its header.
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

    // Moves the finished file into place; a file that cannot be put there is no conversion. The
    // old output is replaced only by a rename, never written over: across file systems the file
    // is first copied beside the output, under a name of its own, and renamed there.
    bool deliver(const fs::path& made, std::string& error) {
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
        if (options_.output == kStandardOutput) return sendJob(*job, STDOUT_FILENO, "-", error);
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
