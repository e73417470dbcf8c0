// tnems: installs a disk-based EMS driver for one command, runs that command through the
// command processor, and removes itself when the command ends.

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tnems/command_line.h"
#include "tnems/command_process.h"
#include "tnems/device_hook.h"
#include "tnems/ems_emulator.h"
#include "tnems/previous_driver.h"
#include "tnems/server.h"
#include "tnems/swap_file.h"
#include "tnems/wire.h"

extern char** environ;

namespace tnems {
namespace {

// What the console shows, exactly so.
constexpr std::string_view kInstalling = "\r\nTNEMS Disk based EMS emulator installing\r\n";
constexpr std::string_view kMemoryError = "Memory allocations error\r\n";
constexpr std::string_view kDiskSpaceError = "Insufficient Disk Space\r\n";
constexpr std::string_view kCommandLineError =
    "Command line error\r\nPlease refer to documentation for proper use\r\n";
constexpr std::string_view kNoProcessor = "Command processor not found\r\n";
constexpr std::string_view kDeinstalling = "\r\nTNEMS DE-INSTALLING\r\n\r\n";

constexpr int kFailure = 255;
constexpr int kOptionError = 2;
constexpr const char* kDefaultProcessor = "/bin/sh";

void console(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The page frame: 64 KB of shared memory, which the programs served map as well.
struct Frame {
    int fd = -1;
    std::uint8_t* bytes = nullptr;
    ~Frame() {
        if (bytes != nullptr) ::munmap(bytes, kFrameBytes);
        if (fd >= 0) ::close(fd);
    }
    bool obtain() {
        fd = ::memfd_create("tnems-frame", MFD_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, kFrameBytes) != 0) return false;
        void* mapped = ::mmap(nullptr, kFrameBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) return false;
        bytes = static_cast<std::uint8_t*>(mapped);
        return true;
    }
};

// The signals tnems waits for while the command runs. All but SIGCHLD are passed on to the
// command's process group (Ctrl-C and Ctrl-\ at the terminal reach that group directly): the
// command ends if it wants, and tnems lives until it has.
const int kWatchedSignals[] = {SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP};
// What tnems ignores and the command must not: ignored signals stay ignored across exec.
const int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ, SIGTTOU};

class SignalWatch {
public:
    SignalWatch() {
        sigemptyset(&set_);
        for (int s : kWatchedSignals) sigaddset(&set_, s);
        sigprocmask(SIG_BLOCK, &set_, &previous_);
        fd_ = ::signalfd(-1, &set_, SFD_CLOEXEC);
    }
    ~SignalWatch() {
        if (fd_ >= 0) ::close(fd_);
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;
    int fd() const { return fd_; }
    const sigset_t& previousMask() const { return previous_; }
    int next() {
        signalfd_siginfo info{};
        const ssize_t n = ::read(fd_, &info, sizeof info);
        return n == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
    }

private:
    sigset_t set_{};
    sigset_t previous_{};
    int fd_ = -1;
};

// The command's environment: ours, with the driver variable naming this tnems.
std::vector<std::string> commandEnvironment(const std::string& address) {
    const std::string prefix = std::string(wire::kDriverVariable) + "=";
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).substr(0, prefix.size()) != prefix) out.emplace_back(*e);
    }
    out.push_back(prefix + address);
    return out;
}

// The signals the command starts with at their default action.
sigset_t commandDefaults() {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : kWatchedSignals) sigaddset(&defaults, s);
    for (int s : kIgnoredSignals) sigaddset(&defaults, s);
    return defaults;
}

// Serves the driver until the command ends; its exit status does not matter to tnems.
void serveCommand(Server& server, SignalWatch& signals, CommandProcess& command) {
    for (;;) {
        if (!server.serveUntil(signals.fd())) break;
        const int signal = signals.next();
        if (signal == SIGCHLD) {
            if (command.ended()) return;
        } else if (signal != 0) {
            command.signal(signal);
        }
    }
    command.waitForEnd();
}

// A line for standard error saying what the host refused, beside the console's message.
void hostReason(const std::string& text) {
    std::fprintf(stderr, "tnems: %s\n", text.c_str());
}

// The swap file in the root of the command line's drive (whose letter DOS takes in either
// case), under the first of its names no other tnems holds; nothing when the drive is not
// there or the file cannot get its length, and the host's reason is on standard error.
std::optional<SwapFile> createSwapFile(const HostOptions& options, const ParsedTail& tail) {
    const char letter = (tail.drive >= 'a' && tail.drive <= 'z')
                            ? static_cast<char>(tail.drive - 'a' + 'A')
                            : tail.drive;
    const auto drive = options.drives.find(letter);
    if (drive == options.drives.end()) {
        const std::string l(1, letter);
        hostReason("drive " + l + ": is not mapped (--drive " + l + "=DIRECTORY maps it)");
        return std::nullopt;
    }
    SwapFileResult created = SwapFile::createInRoot(drive->second, tail.pages);
    if (const SwapFileError* error = std::get_if<SwapFileError>(&created)) {
        hostReason(error->text());
        return std::nullopt;
    }
    return std::move(std::get<SwapFile>(created));
}

int run(const HostOptions& options) {
    // From here on a SIGTERM waits for tnems to read it: before the command starts, it is
    // passed on to the command as soon as it does.
    SignalWatch signals;
    console(kInstalling);

    Frame frame;
    if (!frame.obtain()) {
        console(kMemoryError);
        return kFailure;
    }

    const std::variant<ParsedTail, TailError> parsed = parseTail(commandTail(options.dos));
    if (const TailError* error = std::get_if<TailError>(&parsed)) {
        if (*error == TailError::Malformed) console(kCommandLineError);
        return kFailure;
    }
    const ParsedTail& tail = std::get<ParsedTail>(parsed);

    std::optional<SwapFile> swap = createSwapFile(options, tail);
    if (!swap) {
        console(kDiskSpaceError);
        return kFailure;
    }

    // The vectors: the driver found in our environment becomes the previous one, and the
    // command's environment names ours.
    std::unique_ptr<PreviousDriver> previous;
    if (std::optional<std::string> outer = processEnvironment(wire::kDriverVariable)) {
        previous = PreviousDriver::connect(*outer);
    }
    PreviousHandler passOn;
    if (previous) passOn = [&previous](const Registers& in) { return previous->ems(in); };
    auto ems = std::make_unique<EmsEmulator>(
        tail.pages, std::span<std::uint8_t, kFrameBytes>(frame.bytes, kFrameBytes), *swap, passOn);
    DeviceHook hook;
    std::unique_ptr<Server> server = Server::listen(*ems, hook, frame.fd, previous.get());
    if (!server) {
        std::fputs("tnems: cannot listen for the driver's calls\n", stderr);
        return kFailure;
    }

    const char* comspec = std::getenv("COMSPEC");
    std::optional<CommandProcess> command = CommandProcess::start(
        processorArguments(comspec != nullptr ? comspec : kDefaultProcessor, tail.processorTail),
        commandEnvironment(server->address()), signals.previousMask(), commandDefaults());
    if (!command) {
        console(kNoProcessor);
        server.reset();
        swap->remove();
        return kFailure;
    }
    serveCommand(*server, signals, *command);
    command.reset();  // the terminal is tnems's again

    console(kDeinstalling);
    server.reset();
    swap->remove();
    return 0;
}

}  // namespace
}  // namespace tnems

int main(int argc, char** argv) {
    // A swap file that cannot grow is a failed write here, not the end of the program; a
    // client gone is a failed send; and taking the terminal back from the command's group,
    // or writing to it after the command has had it, needs no permission from the job's shell.
    for (int s : tnems::kIgnoredSignals) ::signal(s, SIG_IGN);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const tnems::HostOptions options = tnems::parseHostOptions(arguments);
    if (!options.error.empty()) {
        std::fprintf(stderr, "tnems: %s\n", options.error.c_str());
        return tnems::kOptionError;
    }
    if (options.help) {
        std::fputs(tnems::usageText().c_str(), stdout);
        return 0;
    }
    try {
        return tnems::run(options);
    } catch (const std::exception& e) {
        // Out of memory, or a host call that failed where nothing could go on: a message and
        // the code of a tnems that could not run, never an abort.
        std::fprintf(stderr, "tnems: %s\n", e.what());
        return tnems::kFailure;
    }
}
