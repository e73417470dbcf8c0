#pragma once
// Wakes the system thread when input arrives. The keyboard, the mouse and Ctrl-Break notify it;
// a blocking key read waits on it. Just before the system would block with nothing to do, the
// idle hook runs on the system thread: the headless front-end and the test engine use it to
// learn that everything given so far has been acted on. Before that, and before every wait
// with a timeout, the pause hook runs: the machine's ports write out what they hold while the
// system has nothing else to do.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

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
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return generation_ != seen; });
            return true;
        }
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, *timeout, [&] { return generation_ != seen; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::uint64_t generation_ = 0;
    IdleHook idleHook_;
    std::function<void()> pauseHook_;
};

}  // namespace talven::platform
