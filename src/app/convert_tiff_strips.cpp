#include "app/convert_tiff_strips.h"

#ifndef __EMSCRIPTEN__

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/host_file.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "codecs/row_placer.h"
#include "codecs/tiff_header.h"
#include "codecs/tiff_rows.h"
#include "core/progress_mark.h"
#include "core/system.h"

#endif

namespace talven::app {

#ifdef __EMSCRIPTEN__

unsigned readFaxStripsInParallel(System&, const std::filesystem::path&, std::optional<unsigned>) {
    return 0;
}

#else

namespace {

// Workers when the converter chooses: beyond a few, placing the rows on the system thread is
// what the read waits for.
constexpr unsigned kMostThreads = 8;
constexpr unsigned kMostAskedThreads = 64;
// Page rows below which a picture is read on the system thread alone.
constexpr std::uint64_t kSmallPictureBytes = std::uint64_t{256} << 10;
// Page rows of one strip, and of all strips decoded ahead of the placing together. A
// conversion holds at most twice its page and the file: beside the file read whole, the
// decoded strips waiting for the page take at most half a megabyte (a larger ring was about
// 1 ms faster on an 8192 x 4096 G4 page, and went past that bound).
constexpr std::size_t kMostStripBytes = std::size_t{256} << 10;
constexpr std::size_t kAheadBytes = std::size_t{512} << 10;
// Page rows of the strips a worker decodes at one claim.
constexpr std::size_t kBatchBytes = std::size_t{64} << 10;

// Strips decoded by workers into a ring of slots, taken in order by the system thread. A slot
// holds a batch of consecutive strips, so that a thread wakes once for a batch rather than for
// each small strip. A worker claims the next batch once its slot is free, that is once the
// batch a ring's length before it has been placed.
class StripRing {
public:
    StripRing(const TiffLayout& layout, std::vector<std::span<const std::uint8_t> > strips,
              std::uint32_t batchStrips, std::size_t slots)
        : layout_(layout),
          strips_(std::move(strips)),
          batchStrips_(batchStrips),
          batches_((strips_.size() + batchStrips - 1) / batchStrips),
          slots_(std::min(slots, batches_)) {
        const std::size_t stripBytes = std::size_t{layout.rowsPerStrip} * layout.rowBytes();
        for (Slot& slot : slots_) {
            slot.rows.resize(stripBytes * batchStrips);
            slot.done.resize(batchStrips);
        }
    }
    ~StripRing() { stop(); }
    StripRing(const StripRing&) = delete;
    StripRing& operator=(const StripRing&) = delete;

    void start(unsigned threads) {
        for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
    }

    // The rows of strip `strip`, waiting for its batch when it is the first of one. Strips are
    // asked for in order, each batch released (release()) before the next is asked for.
    std::pair<FaxStripRows, std::span<const std::uint8_t> > await(std::uint32_t strip) {
        const std::size_t batch = strip / batchStrips_;
        Slot& slot = slots_[batch % slots_.size()];
        if (strip % batchStrips_ == 0) {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return failed_ || slot.batch == batch; });
            if (failed_) throw std::bad_alloc();
        }
        const std::size_t k = strip % batchStrips_;
        const std::size_t stripBytes = std::size_t{layout_.rowsPerStrip} * layout_.rowBytes();
        return {slot.done[k],
                std::span<const std::uint8_t>(slot.rows).subspan(k * stripBytes, stripBytes)};
    }

    // Strip `strip` is placed; its batch's slot may take another batch after its last strip.
    void release(std::uint32_t strip) {
        if ((strip + 1) % batchStrips_ != 0 && strip + 1 != strips_.size()) return;
        {
            const std::lock_guard lock(mutex_);
            released_ = strip / batchStrips_ + 1;
        }
        freed_.notify_all();
    }

    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        freed_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
    }

private:
    static constexpr std::size_t kNoBatch = std::numeric_limits<std::size_t>::max();

    struct Slot {
        std::vector<std::uint8_t> rows;
        std::vector<FaxStripRows> done;
        std::size_t batch = kNoBatch;  // the batch whose rows the slot holds
    };

    void work() {
        try {
            FaxRowDecoder decoder(layout_.widthPels, layout_.faxLayout);
            std::vector<std::uint8_t> piece(kStripPieceBytes);
            const std::size_t stripBytes = std::size_t{layout_.rowsPerStrip} * layout_.rowBytes();
            while (true) {
                std::size_t batch = 0;
                {
                    std::unique_lock lock(mutex_);
                    freed_.wait(lock, [&] {
                        return stopping_ || next_ >= batches_ || next_ < released_ + slots_.size();
                    });
                    if (stopping_ || next_ >= batches_) return;
                    batch = next_++;
                }
                Slot& slot = slots_[batch % slots_.size()];
                const std::size_t first = batch * batchStrips_;
                const std::size_t end = std::min(first + batchStrips_, strips_.size());
                for (std::size_t strip = first; strip < end; ++strip) {
                    const std::uint32_t top =
                        static_cast<std::uint32_t>(strip) * layout_.rowsPerStrip;
                    const std::uint32_t rows =
                        std::min(layout_.rowsPerStrip, std::uint32_t{layout_.pictureRows} - top);
                    const std::size_t k = strip - first;
                    slot.done[k] = decodeFaxStrip(
                        layout_, decoder, strips_[strip], rows,
                        std::span(slot.rows).subspan(k * stripBytes, stripBytes), piece);
                }
                {
                    const std::lock_guard lock(mutex_);
                    slot.batch = batch;
                }
                ready_.notify_one();
            }
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                failed_ = true;
            }
            ready_.notify_one();
        }
    }

    const TiffLayout& layout_;
    std::vector<std::span<const std::uint8_t> > strips_;
    std::size_t batchStrips_;
    std::size_t batches_;
    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable ready_;  // a batch is decoded (the system thread waits)
    std::condition_variable freed_;  // a slot is free, or the read ends (workers wait)
    std::size_t next_ = 0;           // the next batch to claim
    std::size_t released_ = 0;       // batches placed
    bool stopping_ = false;
    bool failed_ = false;
};

unsigned chosenThreads(const TiffLayout& layout) {
    const std::uint64_t pictureBytes = std::uint64_t{layout.pictureRows} * layout.rowBytes();
    if (pictureBytes < kSmallPictureBytes) return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2) return 0;
    return std::min({cores, kMostThreads, layout.strips});
}

// The strips' bytes in the file, or nothing when one of them is not for this path: its count
// not known (0 or 1, early writers' placeholder) or its data reaching past the file's end,
// where the workbench's reader reads on to the end of the file or stops there.
std::optional<std::vector<std::span<const std::uint8_t> > > stripData(
    const TiffLayout& layout, std::span<const std::uint8_t> file) {
    std::vector<std::span<const std::uint8_t> > strips;
    strips.reserve(layout.strips);
    for (std::uint32_t i = 0; i < layout.strips; ++i) {
        const std::uint32_t offset = layout.offsets.at(i);
        const std::uint32_t count = layout.byteCounts.at(i);
        if (count <= 1 || offset > 0x7FFFFFFFu || std::uint64_t{offset} + count > file.size()) {
            return std::nullopt;
        }
        strips.push_back(file.subspan(offset, count));
    }
    return strips;
}

}  // namespace

unsigned readFaxStripsInParallel(System& system, const std::filesystem::path& file,
                                 std::optional<unsigned> threads) {
    const std::optional<TiffLayout> layout = readTiffLayout(system);
    if (!layout || layout->compression != TiffCompression::Fax || layout->bitsPerSample != 1 ||
        layout->strips < 2) {
        return 0;
    }
    // Never more workers than strips, nor than a sensible number whatever was asked.
    const unsigned workers =
        std::min({threads.value_or(chosenThreads(*layout)), layout->strips, kMostAskedThreads});
    const std::size_t rowBytes = layout->rowBytes();
    const std::size_t stripBytes = std::size_t{layout->rowsPerStrip} * rowBytes;
    const std::span<std::uint8_t> io = ioBuffer(system);
    if (workers == 0 || stripBytes > kMostStripBytes || io.size() < kInputWindowEnd) return 0;
    // The file read whole, not mapped: a file cut short by someone else while it is read would
    // make a mapping's pages past the new end fault (SIGBUS); read, it is only shorter.
    std::string unreadable;
    const std::optional<std::vector<std::uint8_t> > input = readHostFile(file, unreadable);
    if (!input) return 0;
    auto strips = stripData(*layout, *input);
    if (!strips) return 0;

    // From here the read is this one, as readFileBody would start it.
    progressTick(system);
    system.codec.window.state = WindowState::NotSetUp;
    const auto batchStrips = static_cast<std::uint32_t>(std::max<std::size_t>(
        1, std::min<std::size_t>(kBatchBytes / stripBytes, layout->strips / (2 * workers))));
    const std::size_t batchBytes = stripBytes * batchStrips;
    const std::size_t slots =
        std::clamp<std::size_t>(kAheadBytes / batchBytes, 2, std::size_t{4} * workers);
    StripRing ring(*layout, std::move(*strips), batchStrips, slots);
    ring.start(workers);

    RowPlacer placer(system);
    const std::span<std::uint8_t> window = io.first(kInputWindowEnd);
    const std::size_t chunkRows = window.size() / rowBytes;
    for (std::uint32_t strip = 0; strip < layout->strips; ++strip) {
        if (!placer.moveTo(strip * layout->rowsPerStrip)) break;
        const auto [done, rows] = ring.await(strip);
        for (std::uint32_t r = 0; r < done.rows;) {
            const std::size_t n = std::min<std::size_t>(chunkRows, done.rows - r);
            std::memcpy(window.data(), rows.data() + std::size_t{r} * rowBytes, n * rowBytes);
            const RowPlacer::Placed placed = placer.place(n * rowBytes);
            if (placed == RowPlacer::Placed::Aborted) return workers;
            if (placed == RowPlacer::Placed::Full) break;
            r += static_cast<std::uint32_t>(n);
        }
        ring.release(strip);
    }
    return workers;
}

#endif

}  // namespace talven::app
