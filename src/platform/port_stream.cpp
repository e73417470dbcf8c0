#include "platform/port_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace talven::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long the end of the program waits for a command to finish its job.
constexpr std::chrono::milliseconds kCloseWait{5000};
// The step of the wait for a command that is finishing.
constexpr std::chrono::milliseconds kReapStep{5};

// A write that cannot raise SIGPIPE: a command that has ended makes it fail with EPIPE instead
// of ending the program. The signal is blocked for this thread only, and a SIGPIPE the write
// raised is taken back before it is unblocked.
ssize_t writeWithoutSigpipe(int fd, const std::uint8_t* data, std::size_t count) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool alreadyPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
    const ssize_t written = ::write(fd, data, count);
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        const timespec noWait{};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    errno = error;
    return written;
}

int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

bool PortTarget::parse(std::string_view text, PortTarget& target) {
    if (text.empty()) return false;
    if (text.front() == '|') {
        std::string_view command = text.substr(1);
        while (!command.empty() && command.front() == ' ') command.remove_prefix(1);
        if (command.empty()) return false;
        target = PortTarget{Kind::Command, std::string(command)};
        return true;
    }
    target = PortTarget{Kind::Path, std::string(text)};
    return true;
}

std::string PortTarget::text() const {
    return kind == Kind::Command ? "|" + where : where;
}

PortStream::PortStream(PortTarget target, std::string name, std::chrono::milliseconds timeout,
                       bool serial, HostReport report)
    : target_(std::move(target)),
      name_(std::move(name)),
      timeout_(timeout),
      serial_(serial),
      report_(std::move(report)) {}

PortStream::~PortStream() {
    close();
}

void PortStream::report(std::string_view what) {
    const std::string line = name_ + " (" + target_.text() + "): " + std::string(what);
    if (report_) {
        report_(line);
    } else {
        std::fprintf(stderr, "talven: %s\n", line.c_str());
    }
}

bool PortStream::open() {
    if (fd_ >= 0) return true;
    if (target_.kind == PortTarget::Kind::Command) return startCommand();
    const int flags = serial_ ? O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC
                              : O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    fd_ = ::open(target_.where.c_str(), flags, 0666);
    return fd_ >= 0;
}

bool PortStream::startCommand() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end becomes the command's standard input; both ends close at the exec.
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    std::string command = target_.where;
    char* argv[] = {shell.data(), dashC.data(), command.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, shell.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (spawned != 0) {
        ::close(ends[1]);
        return false;
    }
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    fd_ = ends[1];
    child_ = pid;
    return true;
}

bool PortStream::awaitFinished(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    while (finishing_ >= 0) {
        int status = 0;
        const pid_t done = ::waitpid(finishing_, &status, WNOHANG);
        if (done == finishing_ || (done < 0 && errno != EINTR)) {
            finishing_ = -1;
            break;
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kReapStep);
    }
    return true;
}

void PortStream::closeDescriptor() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void PortStream::dropCommand() {
    begin_ = end_ = 0;
    closeDescriptor();
    if (child_ >= 0) finishing_ = child_;
    child_ = -1;
    ended_ = true;
    awaitFinished(std::chrono::milliseconds{0});
}

StreamFault PortStream::writeOut(bool all) {
    auto deadline = Clock::now() + timeout_;
    while (begin_ < end_) {
        if (!all && end_ - begin_ < kBufferBytes) break;
        if (fd_ < 0) return StreamFault::Unavailable;
        const ssize_t written = writeWithoutSigpipe(fd_, buffer_.data() + begin_, end_ - begin_);
        ++hostWrites_;
        if (written > 0) {
            begin_ += static_cast<std::size_t>(written);
            deadline = Clock::now() + timeout_;
            continue;
        }
        const int error = written < 0 ? errno : EIO;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // Busy: wait for room, within the time-out. An error or a hang-up shows in the next
            // write.
            pollfd ready{fd_, POLLOUT, 0};
            const int left = millisecondsLeft(deadline);
            if (left == 0 || ::poll(&ready, 1, left) == 0) return StreamFault::TimedOut;
            continue;
        }
        if (error == EPIPE && target_.kind == PortTarget::Kind::Command) {
            dropCommand();
            return StreamFault::Unavailable;
        }
        if (error == ENOSPC || error == EDQUOT || error == EFBIG) return StreamFault::OutOfPaper;
        // An I/O error, a device that went away, a reader of a FIFO that left: the target is
        // opened again at the next try, and the bytes wait for it.
        closeDescriptor();
        return error == EPIPE ? StreamFault::Unavailable : StreamFault::Failed;
    }
    if (begin_ == end_) {
        begin_ = end_ = 0;
    } else if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    return StreamFault::None;
}

StreamFault PortStream::put(std::uint8_t byte) {
    const auto fail = [this](StreamFault fault) {
        faultSeen_ = true;
        return fault;
    };
    if (ended_) return fail(StreamFault::Unavailable);
    if (fd_ < 0 && finishing_ >= 0 && !awaitFinished(timeout_)) {
        // The command of the last job is still at work: a printer still busy with it.
        return fail(StreamFault::TimedOut);
    }
    if (!open()) return fail(StreamFault::Unavailable);
    if (lastFault_ != StreamFault::None || end_ - begin_ == kBufferBytes) {
        // A fault of an earlier write is tried again first, as the BIOS tries a busy printer.
        const StreamFault fault = writeOut(lastFault_ != StreamFault::None);
        lastFault_ = fault;
        if (fault != StreamFault::None) return fail(fault);
        reported_ = false;
        if (fd_ < 0 && !open()) return fail(StreamFault::Unavailable);
    }
    buffer_[end_++] = byte;
    return StreamFault::None;
}

void PortStream::pause() {
    if (ended_) {
        // The command that ended is done with once the system has been told, by a failed call.
        if (faultSeen_) ended_ = false;
        faultSeen_ = false;
        if (!ended_) lastFault_ = StreamFault::None;
        awaitFinished(std::chrono::milliseconds{0});
        return;
    }
    faultSeen_ = false;
    if (lastFault_ != StreamFault::None) return;  // the next call tries again
    if (end_ > begin_) {
        const std::size_t waiting = end_ - begin_;
        const StreamFault fault = writeOut(true);
        if (fault != StreamFault::None) {
            lastFault_ = fault;
            if (!reported_) {
                report(std::to_string(waiting) +
                       " bytes wait: the printer did not take them (the next print call tries "
                       "again)");
                reported_ = true;
            }
            return;
        }
    }
    if (target_.kind == PortTarget::Kind::Command && fd_ >= 0) {
        // The end of the job: the command sees the end of its input (a spooler such as lp
        // submits the job now), and the next byte starts it again.
        closeDescriptor();
        finishing_ = child_;
        child_ = -1;
        awaitFinished(std::chrono::milliseconds{0});
    }
}

StreamFault PortStream::drain() {
    if (end_ == begin_) return StreamFault::None;
    if (fd_ < 0) return StreamFault::Unavailable;
    return writeOut(true);
}

int PortStream::descriptor() {
    return open() ? fd_ : -1;
}

void PortStream::close() {
    if (end_ > begin_ && !ended_) {
        const std::size_t waiting = end_ - begin_;
        if (fd_ < 0 || writeOut(true) != StreamFault::None) {
            report(std::to_string(waiting) + " bytes could not be written at the end");
        }
    }
    begin_ = end_ = 0;
    closeDescriptor();
    if (child_ >= 0) finishing_ = child_;
    child_ = -1;
    if (finishing_ >= 0 && !awaitFinished(kCloseWait)) {
        report("the command is still running; it is left to finish on its own");
        finishing_ = -1;
    }
}

}  // namespace talven::platform
