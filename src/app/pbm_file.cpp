#include "app/pbm_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "app/host_file.h"

namespace talven::app {

namespace {

// The file is read through a window of kWindowBytes, so that a page of PBM does not stand in
// memory beside the page it is placed on.
constexpr std::size_t kWindowBytes = std::size_t{1} << 16;

class PbmReader final : public HostPictureReader {
public:
    explicit PbmReader(HostFile file) : file_(std::move(file)), bytes_(kWindowBytes) {
        std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    }
    // Over bytes held in memory: the window is all of them.
    explicit PbmReader(std::vector<std::uint8_t> bytes)
        : file_(nullptr, std::fclose),
          bytes_(std::move(bytes)),
          end_(bytes_.size()),
          ended_(true) {}

    bool header(std::string& error) {
        if (!have(2) || bytes_[0] != 'P' || (bytes_[1] != '1' && bytes_[1] != '4')) {
            error = error_.empty() ? "not a PBM file (P1 or P4)" : error_;
            return false;
        }
        raw_ = bytes_[1] == '4';
        pos_ = 2;
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        if (!number(width) || !number(height) || width == 0 || height == 0) {
            error = error_.empty() ? "a PBM header without a width and a height" : error_;
            return false;
        }
        if (const std::optional<std::string> fault = pictureSizeFault(width, height)) {
            error = *fault;
            return false;
        }
        width_ = static_cast<int>(width);
        height_ = static_cast<int>(height);
        if (raw_ && have(1)) ++pos_;  // the one blank that ends the header
        return true;
    }

    bool row(std::span<std::uint8_t> out) override {
        if (stopped_ || given_ == height_) return false;
        const std::size_t rowBytes = (static_cast<std::size_t>(width_) + 7) / 8;
        if (raw_) {
            if (!have(rowBytes)) return stop();
            const std::size_t n = std::min(rowBytes, out.size());
            const std::uint8_t* from = bytes_.data() + pos_;
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(~from[i]);
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), std::uint8_t{0});
            pos_ += rowBytes;
        } else {
            std::fill(out.begin(), out.end(), std::uint8_t{0});
            for (int x = 0; x < width_; ++x) {
                skipSpace();
                if (!have(1)) return stop();
                const std::uint8_t c = bytes_[pos_++];
                if (c != '0' && c != '1') return stop();
                const auto at = static_cast<std::size_t>(x / 8);
                if (c == '0' && at < out.size())
                    out[at] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        if (width_ % 8 != 0 && rowBytes <= out.size()) {
            out[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> (width_ % 8));
        }
        ++given_;
        return true;
    }

private:
    // The data ended or stopped being digits: no row after this one.
    bool stop() {
        stopped_ = true;
        return false;
    }

    // Whether `n` unread bytes are in the window, reading more of the file when they are not
    // all there. A read fault is kept in error_ and ends the data.
    bool have(std::size_t n) {
        if (end_ - pos_ >= n) return true;
        if (ended_) return false;
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(end_), bytes_.begin());
        end_ -= pos_;
        pos_ = 0;
        if (bytes_.size() < n) bytes_.resize(n);
        while (end_ < bytes_.size()) {
            const std::size_t got =
                std::fread(bytes_.data() + end_, 1, bytes_.size() - end_, file_.get());
            end_ += got;
            if (got == 0) {
                ended_ = true;
                if (std::ferror(file_.get()) != 0) error_ = std::strerror(errno);
                break;
            }
        }
        return end_ - pos_ >= n;
    }

    void skipSpace() {
        while (have(1)) {
            const std::uint8_t c = bytes_[pos_];
            if (c == '#') {
                while (have(1) && bytes_[pos_] != '\n' && bytes_[pos_] != '\r') ++pos_;
            } else if (std::isspace(c)) {
                ++pos_;
            } else {
                return;
            }
        }
    }
    // A decimal number; one too large for 64 bits counts as the largest.
    bool number(std::uint64_t& value) {
        skipSpace();
        // The whole run of digits into the window, however long.
        std::size_t digits = 0;
        while (have(digits + 1) && std::isdigit(bytes_[pos_ + digits]) != 0) ++digits;
        const char* begin = reinterpret_cast<const char*>(bytes_.data()) + pos_;
        const char* end = begin + digits;
        auto [p, ec] = std::from_chars(begin, end, value);
        if (p == begin) return false;
        if (ec == std::errc::result_out_of_range) {
            value = UINT64_MAX;
        } else if (ec != std::errc()) {
            return false;
        }
        pos_ += static_cast<std::size_t>(p - begin);
        return true;
    }

    HostFile file_;
    std::vector<std::uint8_t> bytes_;  // the window
    std::size_t pos_ = 0;              // the next unread byte of the window
    std::size_t end_ = 0;              // the end of what the window holds
    bool ended_ = false;               // the file has nothing more
    bool raw_ = false;
    bool stopped_ = false;
    int given_ = 0;  // rows given so far
};

// Bytes of PBM gathered before they are written: a page of 4 MB goes out in 16 writes instead
// of one for each 16 KB batch the rows come in, and the file system takes less time a byte.
constexpr std::size_t kWriteBytes = std::size_t{1} << 18;

class PbmWriter final : public HostPictureWriter {
public:
    PbmWriter(HostFile file, int width) : file_(std::move(file)), width_(width) {
        pending_.reserve(kWriteBytes);
    }

    bool writeRows(std::span<std::uint8_t> rows, std::size_t stride) override {
        // Each row goes to the pending bytes as the PBM row it becomes: its first
        // (width + 7) / 8 bytes, inverted, the pad pels of the last one clear.
        const auto rowBytes = (static_cast<std::size_t>(width_) + 7) / 8;
        const int pad = (8 - width_ % 8) % 8;
        const auto lastMask = static_cast<std::uint8_t>(0xFF << pad);
        if (rowBytes > stride) {
            error_ = "rows narrower than the picture";
            return false;
        }
        for (std::size_t at = 0; at + stride <= rows.size(); at += stride) {
            if (pending_.size() + rowBytes > kWriteBytes && !writePending()) return false;
            const std::size_t end = pending_.size();
            pending_.resize(end + rowBytes);
            for (std::size_t i = 0; i < rowBytes; ++i) {
                pending_[end + i] = static_cast<std::uint8_t>(~rows[at + i]);
            }
            pending_[end + rowBytes - 1] &= lastMask;
        }
        return true;
    }

    bool finish() override {
        const bool flushed = writePending() && std::fflush(file_.get()) == 0;
        if (!flushed && error_.empty()) error_ = std::strerror(errno);
        std::FILE* file = file_.release();
        if (std::fclose(file) != 0 && flushed) {
            error_ = std::strerror(errno);
            return false;
        }
        return flushed;
    }

private:
    bool writePending() {
        if (!pending_.empty() &&
            std::fwrite(pending_.data(), 1, pending_.size(), file_.get()) != pending_.size()) {
            error_ = std::strerror(errno);
            return false;
        }
        pending_.clear();
        return true;
    }

    HostFile file_;
    int width_ = 0;
    std::vector<std::uint8_t> pending_;
};

}  // namespace

std::unique_ptr<HostPictureReader> openPbm(std::vector<std::uint8_t> bytes, std::string& error) {
    auto reader = std::make_unique<PbmReader>(std::move(bytes));
    if (!reader->header(error)) return nullptr;
    return reader;
}

std::unique_ptr<HostPictureReader> openPbm(HostFile file, std::string& error) {
    auto reader = std::make_unique<PbmReader>(std::move(file));
    if (!reader->header(error)) return nullptr;
    return reader;
}

std::unique_ptr<HostPictureWriter> createPbm(const std::filesystem::path& path, int width,
                                             int height, std::string& error) {
    HostFile file = openHostFile(path, "wb");
    const std::string head = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    // The writer gathers its bytes itself: they go out in one write each, not in the C
    // library's pieces.
    if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
    if (!file || std::fwrite(head.data(), 1, head.size(), file.get()) != head.size()) {
        error = hostError(path);
        return nullptr;
    }
    return std::make_unique<PbmWriter>(std::move(file), width);
}

}  // namespace talven::app
