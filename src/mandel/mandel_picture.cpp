#include "mandel/mandel_picture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "mandel/fixed48.h"

namespace talven {

namespace {

enum class RowState : std::uint8_t { Pending, Worked, Ready, Taken };

// The rows of a picture, shared between the calling thread and the workers. The workers read
// the points and write only the counts of the rows they claimed; a row's counts pass to the
// calling thread under the mutex when the row becomes Ready.
class PictureRun {
public:
    PictureRun(const PictureSpec& spec, unsigned workers)
        : spec_(spec),
          lookahead_(std::max(8u, 8 * workers)),
          slots_(lookahead_),
          states_(spec.rows, RowState::Pending) {
        // P advances by dP from Pmin along a row (filled pels too), Q by dQ from Qmax.
        rowP_.reserve(spec.widthPels);
        Fixed48 p = spec.pmin;
        for (std::uint16_t i = 0; i < spec.widthPels; ++i) {
            rowP_.push_back(packedFixed(p));
            p = fixedAdd(p, spec.steps.dP);
        }
        rowQ_.reserve(spec.rows);
        Fixed48 q = spec.qmax;
        for (std::uint16_t j = 0; j < spec.rows; ++j) {
            rowQ_.push_back(packedFixed(q));
            q = fixedAdd(q, spec.steps.dQ);
        }
        for (unsigned w = 0; w < workers; ++w) threads_.emplace_back([this] { workRows(); });
    }
    ~PictureRun() {
        {
            const std::lock_guard lock(mutex_);
            stop_.store(true);
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    PictureRun(const PictureRun&) = delete;
    PictureRun& operator=(const PictureRun&) = delete;

    std::uint16_t draw(RunHistory& history, const PictureSink& sink) {
        const std::size_t rowBytes = spec_.widthPels / 8u;
        const int planes = spec_.mapping.planes == 4 ? 4 : 1;
        std::vector<std::uint8_t> counts(spec_.widthPels);
        std::vector<std::uint8_t> pageBytes(rowBytes * static_cast<std::size_t>(planes));
        // The counts of the row above and of this one, for the guesses of the walk.
        std::vector<std::uint32_t> above, values(spec_.widthPels);
        for (std::uint16_t j = 0; j < spec_.rows; ++j) {
            RowCounts& row = slotOf(j);
            {
                std::unique_lock lock(mutex_);
                current_ = j;
                changed_.notify_all();
                if (states_[j] == RowState::Pending) {
                    states_[j] = RowState::Taken;
                    row.reset(spec_.widthPels);
                }
                // While a worker is still on this row, work on a row ahead like a worker.
                while (states_[j] == RowState::Worked) {
                    if (claimable()) {
                        const std::uint16_t ahead = claim();
                        if (ahead != kNoRow) {
                            lock.unlock();
                            workRow(ahead);
                            lock.lock();
                        }
                    } else {
                        changed_.wait(lock);
                    }
                }
            }
            walkRow(pointsOf(j), row, history, counts, nullptr, RowGuesses{above, values});
            above.swap(values);
            values.resize(spec_.widthPels);
            mapColours(counts, spec_.mapping, pageBytes);
            if (!sink(PictureRow{j, counts, pageBytes})) return static_cast<std::uint16_t>(j + 1);
        }
        return spec_.rows;
    }

private:
    RowCounts& slotOf(std::uint16_t row) { return slots_[row % lookahead_]; }

    RowPoints pointsOf(std::uint16_t row) const {
        return RowPoints{rowP_, rowQ_[row], spec_.limits, spec_.kernel};
    }

    static constexpr std::uint16_t kNoRow = 0xFFFF;

    // Whether a row within the lookahead is left to claim (the mutex held).
    bool claimable() const {
        return next_ < spec_.rows && next_ < std::size_t{current_} + lookahead_;
    }
    // Claims the next row (the mutex held); kNoRow when the calling thread took it already.
    std::uint16_t claim() {
        const auto j = static_cast<std::uint16_t>(next_++);
        if (states_[j] != RowState::Pending) return kNoRow;
        states_[j] = RowState::Worked;
        return j;
    }

    // Walks a claimed row from no history, then hands it over.
    void workRow(std::uint16_t j) {
        RowCounts& row = slotOf(j);
        row.reset(spec_.widthPels);
        RunHistory none{RunHistory::kNoCount, RunHistory::kNoCount, RunHistory::kNoCount};
        walkRow(pointsOf(j), row, none, {}, &stop_);
        {
            const std::lock_guard lock(mutex_);
            states_[j] = RowState::Ready;
        }
        changed_.notify_all();
    }

    // A worker: claims the next row within the lookahead and walks it.
    void workRows() {
        for (;;) {
            std::uint16_t j = kNoRow;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock,
                              [&] { return stop_.load() || next_ >= spec_.rows || claimable(); });
                if (stop_.load() || next_ >= spec_.rows) return;
                j = claim();
            }
            if (j != kNoRow) workRow(j);
        }
    }

    const PictureSpec& spec_;
    const unsigned lookahead_;
    std::vector<std::int64_t> rowP_;
    std::vector<std::int64_t> rowQ_;
    std::vector<RowCounts> slots_;
    std::vector<RowState> states_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> stop_{false};
    std::size_t next_ = 0;
    std::uint16_t current_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace

PictureSteps pictureSteps(const MandelState& state, std::uint16_t widthPels, std::uint16_t height) {
    return PictureSteps{fixedDivide(fixedSubtract(state.pmax, state.pmin), widthPels),
                        fixedDivide(fixedSubtract(state.qmin, state.qmax), height)};
}

unsigned pictureThreads(unsigned requested) {
    if (requested != 0) return requested;
    return std::max(1u, std::thread::hardware_concurrency());
}

std::uint16_t drawPicture(const PictureSpec& spec, RunHistory& history, const PictureSink& sink) {
    if (spec.widthPels == 0 || spec.rows == 0) return 0;
    PictureRun run(spec, pictureThreads(spec.threads) - 1);
    return run.draw(history, sink);
}

}  // namespace talven
