#pragma once
// A pseudo-terminal pair standing in for a serial printer: the program's port writes to the
// slave (set raw, as a printer line is), the test reads what arrives at the master.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <string>

namespace talven::test {

class PseudoTerminal {
public:
    PseudoTerminal() {
        std::array<char, 128> name{};
        if (::openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        slaveName_ = name.data();
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
    }
    ~PseudoTerminal() {
        ::close(master_);
        ::close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slaveName() const { return slaveName_; }
    termios line() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    // Reads until `count` bytes came, or for `patience` (bounded polling; a test that expects
    // no more bytes reads with a short patience).
    std::string receive(std::size_t count,
                        std::chrono::milliseconds patience = std::chrono::seconds(10)) const {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            std::array<char, 4096> buffer{};
            const ssize_t n = ::read(master_, buffer.data(), buffer.size());
            if (n > 0) got.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

}  // namespace talven::test
