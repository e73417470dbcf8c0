#pragma once
// The converter's print sink: the printer stream written into a host file descriptor (an output
// file, standard output, or a device such as a printer's) in large blocks.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/print_sink.h"

namespace talven::app {

class PrintFileSink : public PrintSink {
public:
    // Writes to `fd`, which stays the caller's; `name` is for messages.
    PrintFileSink(int fd, std::string name);
    ~PrintFileSink() override;
    PrintFileSink(const PrintFileSink&) = delete;
    PrintFileSink& operator=(const PrintFileSink&) = delete;

    void send(std::uint8_t byte) override;
    void send(std::span<const std::uint8_t> bytes) override;
    // Writes what is held. A write that fails throws std::runtime_error with the host's reason,
    // as every send may: the sink cannot go on.
    void flush();
    // All bytes taken so far.
    std::uint64_t total() const { return total_; }

private:
    void write(std::span<const std::uint8_t> bytes);

    int fd_;
    std::string name_;
    std::vector<std::uint8_t> held_;
    std::uint64_t total_ = 0;
};

}  // namespace talven::app
