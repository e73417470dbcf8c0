#pragma once
// Wakes the system thread when input arrives. The keyboard, the mouse and Ctrl-Break notify it;
// a blocking key read waits on it. Just before the system would block with nothing to do, the
// idle hook runs on the system thread: the headless front-end and the test engine use it to
// learn that everything given so far has been acted on. Before that, and before every wait
// with a timeout, the pause hook runs: the machine's ports write out what they hold while the
// system has nothing else to do.
//
// A cooperative machine (one with a host yield, in the browser) has no second thread to notify
// it: the system thread is the host's own, and input arrives while the wait has yielded to the
// host. Its waits yield in short slices until the generation moves or the timeout passes.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/clock.h"

namespace talven::platform {

class InputSignal {
public:
    // Called with the generation the system has seen and is about to wait past.
    using IdleHook = std::function<void(std::uint64_t seen)>;

    void notify() {
        {
            std::lock_guard lock(mutex_);
            ++generation_;
        }
        cv_.notify_all();
    }

    std::uint64_t generation() const {
        std::lock_guard lock(mutex_);
        return generation_;
    }

    // Set once by the machine, before the system thread starts; run on the system thread.
    void setPauseHook(std::function<void()> hook) { pauseHook_ = std::move(hook); }
    void pause() {
        if (pauseHook_) pauseHook_();
    }

    void setIdleHook(IdleHook hook) {
        std::lock_guard lock(mutex_);
        idleHook_ = std::move(hook);
    }

    // Set once by the machine, before the system starts.
    void setYield(HostYield yield) { yield_ = std::move(yield); }
    bool cooperative() const { return static_cast<bool>(yield_); }

    // Waits until the generation differs from `seen`. Without a timeout the idle hook runs
    // first. Returns false when the timeout passed with no new input.
    bool waitFor(std::uint64_t seen, std::optional<std::chrono::microseconds> timeout) {
        if (generation() != seen) return true;
        pause();
        if (!timeout) {
            IdleHook hook;
            {
                std::lock_guard lock(mutex_);
                if (generation_ != seen) return true;
                hook = idleHook_;
            }
            if (hook) hook(seen);
            if (yield_) {
                while (generation() == seen) yield_(kYieldSlice);
                return true;
            }
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return generation_ != seen; });
            return true;
        }
        if (yield_) return yieldFor(seen, *timeout);
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, *timeout, [&] { return generation_ != seen; });
    }

private:
    // Short enough that a key reaches the system within a frame of the page.
    static constexpr std::chrono::microseconds kYieldSlice{4000};

    bool yieldFor(std::uint64_t seen, std::chrono::microseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (generation() == seen) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            yield_(std::min(left, kYieldSlice));
        }
        return true;
    }

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::uint64_t generation_ = 0;
    IdleHook idleHook_;
    std::function<void()> pauseHook_;
    HostYield yield_;
};

}  // namespace talven::platform
