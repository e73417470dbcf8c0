#pragma once
// A tnems driver served from a thread of the test: the same emulator, hook and socket server
// the program runs, over a swap file in a temporary directory.

#include <sys/eventfd.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <thread>

#include "tnems/device_hook.h"
#include "tnems/ems_emulator.h"
#include "tnems/previous_driver.h"
#include "tnems/server.h"
#include "tnems/swap_file.h"
#include "tnems/tnems_test_support.h"

namespace tnems::testing {

class LiveTnems {
public:
    // `previous`: the handler behind this driver (an answer for low handles), if any.
    explicit LiveTnems(std::uint16_t pages, PreviousHandler previous = {},
                       PreviousDriver* previousDos = nullptr)
        : swap_(madeSwapFile(SwapFile::create(dir_.path() / "$$$EMS@@.QZT", pages))) {
        if (!swap_) throw std::runtime_error("no swap file");
        ems_ = std::make_unique<EmsEmulator>(pages, frame_.span(), *swap_, std::move(previous));
        server_ = Server::listen(*ems_, hook_, frame_.fd(), previousDos);
        if (!server_) throw std::runtime_error("no server");
        address_ = server_->address();
        wake_ = ::eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { server_->serveUntil(wake_); });
    }
    ~LiveTnems() {
        stop();
        ::close(wake_);
    }
    LiveTnems(const LiveTnems&) = delete;
    LiveTnems& operator=(const LiveTnems&) = delete;

    const std::string& address() const { return address_; }
    // Ends the driver: its connections close and its address goes away. Its state may be
    // looked at from then on.
    void stop() {
        if (!thread_.joinable()) return;
        const std::uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) != sizeof one) std::abort();
        thread_.join();
        server_.reset();
    }
    EmsEmulator& emulator() { return *ems_; }
    SharedFrame& frame() { return frame_; }

private:
    TempDirectory dir_;
    SharedFrame frame_;
    std::optional<SwapFile> swap_;
    std::unique_ptr<EmsEmulator> ems_;
    DeviceHook hook_;
    std::unique_ptr<Server> server_;
    std::string address_;
    int wake_ = -1;
    std::thread thread_;
};

}  // namespace tnems::testing
