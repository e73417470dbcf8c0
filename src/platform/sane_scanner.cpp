/*
 * Drives a SANE scanner from a worker thread and maps SANE statuses to the scanner service's
 * result codes. reset opens the device and setParameters sets its options, each as a queued job
 * whose answer the caller waits for; they must succeed in that order before readLine delivers
 * anything. The first readLine then queues a scan, whose bytes pass from sane_read through
 * SaneLineAssembler into a bounded queue of lines that readLine empties one at a time. Jobs, lines
 * and the final result share one mutex and one condition variable. Built without SANE, the factory
 * only gives an error text.
 */
#include "platform/sane_scanner.h"

namespace talven::platform {

// Takes a plain int so that it also compiles without the SANE headers. It is meant for failures:
// 0, the good status, would come out as kBadDataLength like other unlisted codes, so callers test
// for success first.
std::int16_t saneStatusResult(int status) {
    // The SANE standard's status codes (sane.h).
    constexpr int kDeviceBusy = 3;
    constexpr int kEof = 5;
    constexpr int kJammed = 6;
    constexpr int kNoDocs = 7;
    constexpr int kCoverOpen = 8;
    constexpr int kIoError = 9;
    constexpr int kAccessDenied = 11;
    switch (status) {
        case kEof:
        case kNoDocs:
            return scanner_result::kEndOfPaper;
        case kIoError:
        case kDeviceBusy:
            return scanner_result::kTimeOut;
        case kJammed:
            return scanner_result::kPaperTooLong;
        case kCoverOpen:
        case kAccessDenied:
            return scanner_result::kNoBoard;
        default:
            return scanner_result::kBadDataLength;
    }
}

}  // namespace talven::platform

#if TALVEN_HAVE_SANE

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/sane_lines.h"

namespace talven::platform {

namespace {

namespace result = scanner_result;

// Lines the reading thread may hold before the system takes them.
constexpr std::size_t kLinesAhead = 64;
// Ctrl-Break does not notify the condition variable, so a waiting system thread wakes at least
// this often to look for it.
constexpr auto kBreakPoll = std::chrono::milliseconds(20);
constexpr double kMmPerInch = 25.4;

std::int16_t driverResult(SANE_Status status) {
    return saneStatusResult(static_cast<int>(status));
}

// Ties the numbers written out in saneStatusResult to the installed header, so a mismatch stops
// the build.
static_assert(SANE_STATUS_DEVICE_BUSY == 3 && SANE_STATUS_EOF == 5 && SANE_STATUS_JAMMED == 6 &&
                  SANE_STATUS_NO_DOCS == 7 && SANE_STATUS_COVER_OPEN == 8 &&
                  SANE_STATUS_IO_ERROR == 9 && SANE_STATUS_ACCESS_DENIED == 11,
              "the status codes of the SANE standard");

// One option of the open device, found by its name each time (setting an option may reload
// the others).
struct Option {
    SANE_Int index = -1;
    const SANE_Option_Descriptor* descriptor = nullptr;
};

// Option 0 holds the number of options, so the search starts at 1 and ends at the first null
// descriptor. An inactive or read-only option counts as absent; the result then has a null
// descriptor, which the helpers below test for.
Option findOption(SANE_Handle handle, const char* name) {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (d == nullptr) return {};
        if (d->name != nullptr && std::strcmp(d->name, name) == 0 &&
            SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap)) {
            return {i, d};
        }
    }
}

bool offersString(const Option& o, const char* value) {
    if (o.descriptor == nullptr || o.descriptor->type != SANE_TYPE_STRING ||
        o.descriptor->constraint_type != SANE_CONSTRAINT_STRING_LIST) {
        return false;
    }
    // The list has no count; a null pointer ends it.
    for (const SANE_String_Const* s = o.descriptor->constraint.string_list; *s != nullptr; ++s) {
        if (std::strcmp(*s, value) == 0) return true;
    }
    return false;
}

bool setString(SANE_Handle handle, const char* name, const char* value) {
    const Option o = findOption(handle, name);
    // A value the device does not list is not tried, so the option keeps its setting and the
    // caller can fall back to another.
    if (!offersString(o, value)) return false;
    // The backend may write the value it really set back into the buffer, up to the option's size,
    // so the buffer has at least that size. For "Gray" it is 5 bytes when the option's size is 3,
    // and 20 when it is 20.
    std::vector<char> text(std::max<std::size_t>(o.descriptor->size, std::strlen(value) + 1), 0);
    std::strcpy(text.data(), value);
    return sane_control_option(handle, o.index, SANE_ACTION_SET_VALUE, text.data(), nullptr) ==
           SANE_STATUS_GOOD;
}

// The values a numeric option takes, as doubles: its range (min, max) or its word list.
bool numericChoices(const Option& o, std::vector<double>& words, double& low, double& high) {
    const SANE_Option_Descriptor* d = o.descriptor;
    // Also covers an option that was not found, so callers need no null test of their own before
    // using the descriptor.
    if (d == nullptr || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return false;
    auto value = [d](SANE_Word w) {
        return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
    };
    // Without a constraint these wide limits stay, and an ordinary value passes through the clamp
    // in setNearest unchanged.
    low = -1e9;
    high = 1e9;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        low = value(d->constraint.range->min);
        high = value(d->constraint.range->max);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = d->constraint.word_list;
        // Word 0 is the count: the list 3, 100, 200, 300 gives three choices.
        for (SANE_Word i = 1; i <= list[0]; ++i) words.push_back(value(list[i]));
    }
    return true;
}

// Sets a numeric option to the value it offers nearest to `wanted`; the value set.
std::optional<double> setNearest(SANE_Handle handle, const char* name, double wanted) {
    const Option o = findOption(handle, name);
    std::vector<double> words;
    double low = 0;
    double high = 0;
    if (!numericChoices(o, words, low, high)) return std::nullopt;
    double chosen = std::clamp(wanted, low, high);
    // A word list overrides the clamp. For 200 wanted, the list 150, 300 gives 150 (50 away
    // against 100); on a tie, such as 225, the earlier entry wins.
    if (!words.empty()) {
        chosen = *std::min_element(words.begin(), words.end(), [wanted](double a, double b) {
            return std::abs(a - wanted) < std::abs(b - wanted);
        });
    }
    // Only one word is passed below. An option holding an array of words would make the backend
    // read past it.
    if (o.descriptor->size != static_cast<SANE_Int>(sizeof(SANE_Word))) return std::nullopt;
    SANE_Word word = o.descriptor->type == SANE_TYPE_FIXED
                         ? SANE_FIX(chosen)
                         : static_cast<SANE_Word>(std::lround(chosen));
    if (sane_control_option(handle, o.index, SANE_ACTION_SET_VALUE, &word, nullptr) !=
        SANE_STATUS_GOOD) {
        return std::nullopt;
    }
    // The word is read back after the call because the backend may have rounded it; configure
    // bases its geometry on the resolution really set.
    return o.descriptor->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

bool offersWord(SANE_Handle handle, const char* name, double value) {
    const Option o = findOption(handle, name);
    std::vector<double> words;
    double low = 0;
    double high = 0;
    if (!numericChoices(o, words, low, high)) return false;
    if (words.empty()) return value >= low && value <= high;
    // The match must be exact: a depth list of 8 and 16 does not offer 1, although setNearest
    // would settle for 8.
    return std::find(words.begin(), words.end(), value) != words.end();
}

// Nothing comes back when the option is missing or not numeric, and configure then leaves that
// edge of the scan area as it is.
std::optional<double> rangeEnd(SANE_Handle handle, const char* name, bool top) {
    const Option o = findOption(handle, name);
    std::vector<double> words;
    double low = 0;
    double high = 0;
    if (!numericChoices(o, words, low, high)) return std::nullopt;
    if (!words.empty())
        return top ? *std::max_element(words.begin(), words.end())
                   : *std::min_element(words.begin(), words.end());
    return top ? high : low;
}

// The public methods belong to the system thread. The SANE calls are made on worker_, which runs
// the jobs one after another in the order posted, so two of them do not overlap.
class SaneScanner final : public ScannerBackEnd {
public:
    explicit SaneScanner(std::optional<std::string> device)
        : device_(std::move(device)), worker_([this] { work(); }) {}

    ~SaneScanner() override {
        // The scan must be cancelled before the join: a scan waiting for room in lines_ would
        // otherwise wait forever, since nobody reads any more.
        cancelScan();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;

    std::int16_t reset() override {
        // Cancelled first because the new job queues behind a running scan, which could be waiting
        // for this very thread to take lines.
        cancelScan();
        return ask([this] { return openDevice(); });
    }

    std::int16_t setParameters(const ScanParameters& parameters) override {
        cancelScan();
        // The parameters are captured by value: Ctrl-Break can end this call while the job is
        // still queued.
        return ask([this, parameters] { return configure(parameters); });
    }

    void skipLine() override {
        // Reads a real line and drops it, so it moves the paper on like readLine and starts the
        // scan if none is running.
        std::vector<std::uint8_t> discard(asked_.lineBytes());
        readLine(discard);
    }

    std::int16_t readLine(std::span<std::uint8_t> line) override {
        if (!configured_) return result::kNoBoard;
        // The scan starts with the first line asked for, not with setParameters. After pause the
        // next read starts a new one.
        if (!started_) {
            started_ = true;
            {
                std::lock_guard lock(mutex_);
                lines_.clear();
                finalResult_.reset();
                cancel_ = false;
            }
            post([this] { scan(); });
        }
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!lines_.empty()) {
                const DeliveredLine taken = std::move(lines_.front());
                lines_.pop_front();
                lock.unlock();
                cv_.notify_all();
                // The result is the number of bytes copied. A delivered line of 200 bytes in a
                // buffer of 216 returns 200 and leaves the last 16 untouched.
                const std::size_t n = std::min(taken.bytes.size(), line.size());
                std::copy_n(taken.bytes.begin(), n, line.begin());
                return static_cast<std::int16_t>(n);
            }
            // Looked at only when lines_ is empty, so lines queued before the scan ended are
            // delivered first. The code stays set, and further reads repeat it until the scan is
            // cancelled.
            if (finalResult_) return *finalResult_;
            waitWithBreak(lock);
        }
    }

    void pause() override { cancelScan(); }

private:
    // Runs `job` on the SANE thread and waits for its result.
    std::int16_t ask(std::function<std::int16_t()> job) {
        // Shared with the job, which may finish after Ctrl-Break has ended this call and still
        // needs a place to write its answer.
        auto answer = std::make_shared<std::optional<std::int16_t>>();
        post([job = std::move(job), answer, this] {
            const std::int16_t r = job();
            {
                std::lock_guard lock(mutex_);
                *answer = r;
            }
            cv_.notify_all();
        });
        std::unique_lock lock(mutex_);
        while (!answer->has_value()) waitWithBreak(lock);
        return **answer;
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_all();
    }

    // A wait of the system thread: Ctrl-Break unwinds it (the job goes on, its answer unused).
    void waitWithBreak(std::unique_lock<std::mutex>& lock) {
        // May return early or for another waiter's news, so callers test their condition again in
        // a loop.
        cv_.wait_for(lock, kBreakPoll);
        if (BreakSignal* signal = breakSignal(); signal != nullptr && signal->pending()) {
            // cancelScan locks mutex_ itself, and the mutex is not recursive. If check returns,
            // the lock is taken again because the caller expects to hold it.
            lock.unlock();
            cancelScan();
            signal->check();
            lock.lock();
        }
    }

    void cancelScan() {
        // started_ belongs to the system thread and needs no lock. The call only sets the request
        // and does not wait for the scan to end.
        if (!started_) return;
        started_ = false;
        {
            std::lock_guard lock(mutex_);
            cancel_ = true;
        }
        cv_.notify_all();
        // The SANE thread cancels the scan itself once the read in progress returns: the
        // standard allows sane_cancel from another thread, but backends are not all safe
        // against it while they start or read.
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Leaves only with an empty queue, so jobs posted before stopping_ was set still run.
            if (jobs_.empty()) break;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // The job runs unlocked: it takes the mutex itself, and the system thread must be able
            // to take lines meanwhile.
            lock.unlock();
            job();
            lock.lock();
        }
        lock.unlock();
        // The device is closed before sane_exit, and on the thread that opened it.
        if (SANE_Handle h = handle_.exchange(nullptr)) sane_close(h);
        if (initialised_) sane_exit();
    }

    // ---- On the SANE thread.
    std::int16_t openDevice() {
        if (!initialised_) {
            SANE_Int version = 0;
            if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return result::kNoBoard;
            initialised_ = true;
        }
        // A further reset keeps the open device and succeeds at once. After a failed open only the
        // opening is tried again, not sane_init.
        if (handle_.load() != nullptr) return 0;
        std::string name;
        if (device_) {
            name = *device_;
        } else {
            const SANE_Device** devices = nullptr;
            if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || devices == nullptr ||
                devices[0] == nullptr) {
                return result::kNoBoard;
            }
            // Without a configured name the first device listed is used. The name is copied
            // because the list belongs to SANE.
            name = devices[0]->name;
        }
        SANE_Handle h = nullptr;
        if (sane_open(name.c_str(), &h) != SANE_STATUS_GOOD || h == nullptr)
            return result::kNoBoard;
        handle_ = h;
        return 0;
    }

    std::int16_t configure(const ScanParameters& p) {
        // Cleared first, so that after a failure below readLine answers kNoBoard instead of
        // scanning with old settings.
        configured_ = false;
        SANE_Handle h = handle_.load();
        if (h == nullptr) return result::kNoBoard;
        // 1-bit data if the device gives it, else 8-bit grey made black and white here.
        if (!setString(h, SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_LINEART) &&
            setString(h, SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY)) {
            // Reached only when Lineart was refused and Gray was accepted.
            if (offersWord(h, SANE_NAME_BIT_DEPTH, 1)) {
                setNearest(h, SANE_NAME_BIT_DEPTH, 1);
            } else {
                setNearest(h, SANE_NAME_BIT_DEPTH, 8);
            }
        }
        // The device may set another resolution than asked; the assembler later resamples from it.
        // Without such an option the asked value is assumed.
        const double dpi = setNearest(h, SANE_NAME_SCAN_RESOLUTION, p.dpi()).value_or(p.dpi());
        // The scan area: from the left offset, as wide as the line and the reduction ask, from
        // the top of the paper to its end.
        const Option tlx = findOption(h, SANE_NAME_SCAN_TL_X);
        const bool pixels = tlx.descriptor != nullptr && tlx.descriptor->unit == SANE_UNIT_PIXEL;
        // At 200 dpi asked, a pel is 25.4 / 200 = 0.127 mm, or 1.5 pixels on a device set to 300
        // dpi. A line of 1728 pels at reduction 1 is then 219.456 mm wide.
        const double unitsPerPel = pixels ? dpi / p.dpi() : kMmPerInch / p.dpi();
        const double left = p.leftPels * unitsPerPel;
        const double right = left + static_cast<double>(p.widthPels) * p.reduction() * unitsPerPel;
        setNearest(h, SANE_NAME_SCAN_TL_X, left);
        setNearest(h, SANE_NAME_SCAN_BR_X, right);
        if (const std::optional<double> top = rangeEnd(h, SANE_NAME_SCAN_TL_Y, false))
            setNearest(h, SANE_NAME_SCAN_TL_Y, *top);
        if (const std::optional<double> bottom = rangeEnd(h, SANE_NAME_SCAN_BR_Y, true))
            setNearest(h, SANE_NAME_SCAN_BR_Y, *bottom);
        asked_ = p;
        deviceDpi_ = static_cast<int>(std::lround(dpi));
        configured_ = true;
        return 0;
    }

    void finish(std::int16_t code) {
        {
            std::lock_guard lock(mutex_);
            // The first code of a scan is kept; a later one does not replace it.
            if (!finalResult_) finalResult_ = code;
        }
        cv_.notify_all();
    }

    void scan() {
        SANE_Handle h = handle_.load();
        if (h == nullptr) return finish(result::kNoBoard);
        {
            std::lock_guard lock(mutex_);
            if (cancel_) return finish(result::kEndOfPaper);
        }
        const SANE_Status started = sane_start(h);
        if (started != SANE_STATUS_GOOD) return finish(driverResult(started));
        SANE_Parameters parameters{};
        if (sane_get_parameters(h, &parameters) != SANE_STATUS_GOOD) {
            // Once sane_start has succeeded, each way out of this function calls sane_cancel,
            // which SANE needs before the device can be set up or started again.
            sane_cancel(h);
            return finish(result::kBadDataLength);
        }
        SaneFrameShape shape;
        shape.kind = parameters.format == SANE_FRAME_RGB ? SaneFrameShape::Kind::Colour
                                                         : SaneFrameShape::Kind::Grey;
        shape.depth = parameters.depth;
        shape.bytesPerLine = parameters.bytes_per_line;
        shape.pixelsPerLine = parameters.pixels_per_line;
        // A device that does not know its length gives -1; complete() then stays false and the
        // end-of-file status ends the scan.
        shape.lines = parameters.lines;
        shape.deviceDpi = deviceDpi_;
        // Separate red, green and blue frames were given the kind Grey above, so they have to be
        // refused here by format.
        const bool handled =
            parameters.format == SANE_FRAME_GRAY || parameters.format == SANE_FRAME_RGB;
        SaneLineAssembler assembler(shape, asked_);
        if (!handled || !assembler.usable()) {
            sane_cancel(h);
            return finish(result::kBadDataLength);
        }
        std::array<SANE_Byte, 32768> chunk{};
        std::deque<DeliveredLine> made;
        for (;;) {
            SANE_Int length = 0;
            const SANE_Status status =
                sane_read(h, chunk.data(), static_cast<SANE_Int>(chunk.size()), &length);
            // The normal end of a page also comes this way: end of file maps to kEndOfPaper.
            if (status != SANE_STATUS_GOOD) {
                sane_cancel(h);
                return finish(status == SANE_STATUS_CANCELLED ? result::kEndOfPaper
                                                              : driverResult(status));
            }
            assembler.feed(
                std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(length)),
                made);
            std::unique_lock lock(mutex_);
            while (!made.empty()) {
                // Holds the reading back while the system is slow. A full chunk has 151 whole
                // lines of 216 bytes, so with none taken 64 are queued and the rest wait in made.
                cv_.wait(lock, [this] { return cancel_ || lines_.size() < kLinesAhead; });
                if (cancel_) break;
                lines_.push_back(std::move(made.front()));
                made.pop_front();
                cv_.notify_all();
            }
            // The break above leaves only the inner loop, so cancel_ is tested again; this also
            // catches a cancel when the chunk completed no line.
            if (cancel_ || assembler.complete()) {
                // finish takes the mutex itself, and sane_cancel may be slow, so the lock is given
                // up first.
                lock.unlock();
                sane_cancel(h);
                return finish(result::kEndOfPaper);
            }
        }
    }

    std::optional<std::string> device_;
    // System thread only.
    bool started_ = false;
    // SANE thread only (configured_ is read by the system thread after an answer).
    bool initialised_ = false;
    std::atomic<bool> configured_{false};
    ScanParameters asked_;
    int deviceDpi_ = 300;
    std::atomic<SANE_Handle> handle_{nullptr};
    // Shared, under mutex_.
    std::mutex mutex_;
    // Serves the worker's waits and the system thread's alike, hence notify_all: waking a single
    // waiter could pick the wrong one.
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::deque<DeliveredLine> lines_;
    std::optional<std::int16_t> finalResult_;
    bool cancel_ = false;
    bool stopping_ = false;
    // Declared last because members are initialised in this order: the thread starts at once and
    // uses the mutex, the condition variable and the queue.
    std::thread worker_;
};

}  // namespace

bool saneBuiltIn() {
    return true;
}

std::shared_ptr<ScannerBackEnd> makeSaneScanner(std::optional<std::string> device,
                                                std::string& error) {
    // No device is touched here; a missing or busy scanner shows only when reset is called.
    error.clear();
    return std::make_shared<SaneScanner>(std::move(device));
}

}  // namespace talven::platform

#else

namespace talven::platform {

bool saneBuiltIn() {
    return false;
}

std::shared_ptr<ScannerBackEnd> makeSaneScanner(std::optional<std::string>, std::string& error) {
    // The caller gets null with this text and has to test for it.
    error = "this talven was built without SANE (libsane-dev was missing)";
    return nullptr;
}

}  // namespace talven::platform

#endif
