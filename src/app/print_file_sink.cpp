#include "app/print_file_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace talven::app {

namespace {
// Spans at least this long go out without being copied.
constexpr std::size_t kBlockBytes = 1 << 16;
}  // namespace

PrintFileSink::PrintFileSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    held_.reserve(kBlockBytes);
}

// What is still held when the sink goes is lost only on a failure that the caller has seen;
// a finished job calls flush() first.
PrintFileSink::~PrintFileSink() = default;

void PrintFileSink::send(std::uint8_t byte) {
    held_.push_back(byte);
    ++total_;
    if (held_.size() >= kBlockBytes) flush();
}

void PrintFileSink::send(std::span<const std::uint8_t> bytes) {
    total_ += bytes.size();
    if (held_.size() + bytes.size() < kBlockBytes) {
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        return;
    }
    flush();
    if (bytes.size() >= kBlockBytes) {
        write(bytes);
    } else {
        held_.insert(held_.end(), bytes.begin(), bytes.end());
    }
}

void PrintFileSink::flush() {
    write(held_);
    held_.clear();
}

void PrintFileSink::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(name_ + ": " + std::strerror(n < 0 ? errno : EIO));
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

}  // namespace talven::app
