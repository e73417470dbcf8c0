#pragma once
// Ctrl-Break on the virtual PC. The front-end raises the signal from its own thread; the next
// platform call made by the system thread sees it and runs the handler installed on the
// Ctrl-Break vector (interrupt 1Bh). The handler of the system never returns: it throws the
// system's restart unwind, so every platform call that checks the signal must be exception safe.

#include <atomic>
#include <functional>
#include <utility>

namespace talven::platform {

class BreakSignal {
public:
    using Handler = std::function<void()>;

    // Front-end side: Ctrl-Break was pressed. Thread safe.
    void raise() { raised_.store(true, std::memory_order_release); }
    bool pending() const { return raised_.load(std::memory_order_acquire); }

    // The interrupt 1Bh vector. An empty handler means the break is swallowed.
    Handler exchangeHandler(Handler handler) { return std::exchange(handler_, std::move(handler)); }
    bool hasHandler() const { return static_cast<bool>(handler_); }

    // Called by the devices on every service call from the system thread (for a print job,
    // several times a byte): a plain load first, the exchange only once the signal is raised.
    void check() {
        if (raised_.load(std::memory_order_relaxed) &&
            raised_.exchange(false, std::memory_order_acq_rel) && handler_) {
            handler_();
        }
    }

private:
    std::atomic<bool> raised_{false};
    Handler handler_;
};

}  // namespace talven::platform
