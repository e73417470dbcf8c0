#pragma once
// The host end of a printer or serial port: a file appended to, a device, or the standard input
// of a command run by /bin/sh. The BIOS services hand it one byte per call; it keeps them in a
// buffer of its own and writes them to the host in blocks, when the buffer is full and whenever
// the system pauses (waits for input), so that a print job does not cost one host call a byte.
//
// A byte the stream cannot take comes back as a fault, which the port turns into its status
// bits: the byte is not taken, the bytes already in the buffer stay there for the next try
// (the printer's own buffer behaves the same way), and nothing is lost without a fault being
// reported. The exception is a command that has ended: what it did not read can never reach it,
// so those bytes are dropped and every call fails until the next pause, which ends the job;
// the next byte after it starts the command again.
//
// Writes that make no progress within the stream's time-out fail with TimedOut, so a printer
// that is busy, or a command that stops reading, holds the system up no longer than that per
// call.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace talven::platform {

// Where a port's bytes go. `|command` runs the command through /bin/sh -c with the bytes on its
// standard input; anything else is a host path: a file (created when missing, appended to) or a
// device such as /dev/usb/lp0 or /dev/ttyUSB0.
struct PortTarget {
    enum class Kind : std::uint8_t { Path, Command };
    Kind kind = Kind::Path;
    std::string where;  // the path, or the command line

    // "|lp -o raw" is a command, anything else a path; nothing for an empty text or "|" alone.
    static bool parse(std::string_view text, PortTarget& target);
    // The form parse takes, for messages.
    std::string text() const;
};

enum class StreamFault : std::uint8_t {
    None,
    Unavailable,  // cannot be opened, or the command has ended
    OutOfPaper,   // no space left on the host (a full disk, a printer out of paper)
    TimedOut,     // the host took nothing within the time-out
    Failed,       // the host refused the write (an I/O error, a device that went away)
};

// What a stream says about faults the system cannot be told of at once (a pause that could not
// write the rest of a job, the end of the program): one line. Nothing: the host's standard
// error.
using HostReport = std::function<void(std::string_view line)>;

class PortStream {
public:
    static constexpr std::size_t kBufferBytes = 512;

    // `serial` opens an existing device for reading and writing (its line settings are the
    // serial port's); otherwise a path is opened for appending and created when missing.
    PortStream(PortTarget target, std::string name, std::chrono::milliseconds timeout, bool serial,
               HostReport report);
    ~PortStream();
    PortStream(const PortStream&) = delete;
    PortStream& operator=(const PortStream&) = delete;

    // One byte from the BIOS service. None when it was taken.
    StreamFault put(std::uint8_t byte);
    // The system waits for input: everything buffered goes out (within the time-out of no
    // progress), and a command's standard input is closed, so that it sees the end of the job.
    void pause();
    // Writes what is buffered and closes the host end; a command is waited for (a few seconds
    // at most) so that its output is complete when the program ends.
    void close();

    // The open descriptor, opening the target first (-1 when it cannot be opened). The serial
    // port sets its line on it.
    int descriptor();
    // Writes everything buffered (the serial port does so before it changes the line).
    StreamFault drain();

    // The fault the next call meets first, as far as is known without trying: None, or the
    // fault that an earlier call or the last pause met.
    StreamFault knownFault() const { return ended_ ? StreamFault::Unavailable : lastFault_; }

    // For tests and diagnostics: host write calls made, bytes still buffered.
    std::uint64_t hostWrites() const { return hostWrites_; }
    std::size_t buffered() const { return end_ - begin_; }

private:
    bool open();
    bool startCommand();
    // Waits up to the time-out for a command that was told its job ended; true once it is gone.
    bool awaitFinished(std::chrono::milliseconds wait);
    // Writes buffered bytes: all of them, or until there is room for one more.
    StreamFault writeOut(bool all);
    void closeDescriptor();
    void dropCommand();
    void report(std::string_view what);

    PortTarget target_;
    std::string name_;
    std::chrono::milliseconds timeout_;
    bool serial_ = false;
    HostReport report_;

    int fd_ = -1;
    pid_t child_ = -1;        // the command reading fd_
    pid_t finishing_ = -1;    // a command whose input was closed, not yet reaped
    bool ended_ = false;      // the command ended during this job: calls fail until the pause
    bool faultSeen_ = false;  // a call since the last pause was refused
    StreamFault lastFault_ = StreamFault::None;
    bool reported_ = false;  // the last fault has been reported on the host
    std::array<std::uint8_t, kBufferBytes> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t hostWrites_ = 0;
};

}  // namespace talven::platform
