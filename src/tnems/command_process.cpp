#include "tnems/command_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace tnems {

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// tnems's controlling terminal when tnems's process group has its foreground, else -1.
int foregroundTerminal() {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (::tcgetpgrp(fd) != ::getpgrp()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The child hands the terminal to its new group itself, before it runs anything that could
// read it; glibc can do that since 2.35. Elsewhere tnems does it just after the start.
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 35)
constexpr bool kChildTakesTerminal = true;
#else
constexpr bool kChildTakesTerminal = false;
#endif

// Starts the command in a group of its own; with `terminal` >= 0 the child makes its group the
// terminal's foreground first. Its process id, or -1.
pid_t spawnInOwnGroup(std::vector<char*>& argv, std::vector<char*>& envp, const sigset_t& mask,
                      const sigset_t& defaults, int terminal) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);  // numbered as the command's process
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 35)
    if (terminal >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal);
#else
    static_cast<void>(terminal);
#endif
    pid_t pid = -1;
    const int error =
        ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

}  // namespace

std::optional<CommandProcess> CommandProcess::start(std::vector<std::string> arguments,
                                                    std::vector<std::string> environment,
                                                    const sigset_t& mask,
                                                    const sigset_t& defaults) {
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    int terminal = foregroundTerminal();
    pid_t pid = spawnInOwnGroup(argv, envp, mask, defaults, kChildTakesTerminal ? terminal : -1);
    if (pid < 0 && terminal >= 0) {
        // The terminal would not take the new group; the command runs without it.
        ::close(terminal);
        terminal = -1;
        pid = spawnInOwnGroup(argv, envp, mask, defaults, -1);
    }
    if (pid < 0) return std::nullopt;
    CommandProcess command(pid, terminal, terminal >= 0 && kChildTakesTerminal);
    if (terminal >= 0 && !kChildTakesTerminal) command.lendTerminal();
    return command;
}

CommandProcess::CommandProcess(CommandProcess&& other) noexcept
    : pid_(other.pid_), terminal_(other.terminal_), lent_(other.lent_), ended_(other.ended_) {
    other.pid_ = -1;
    other.terminal_ = -1;
    other.lent_ = false;
}

CommandProcess::~CommandProcess() {
    takeTerminalBack();
    if (terminal_ >= 0) ::close(terminal_);
}

void CommandProcess::signal(int signal) const {
    if (pid_ <= 0 || ended_) return;
    ::kill(-pid_, signal);
    // A stopped process takes no signal but SIGKILL until it goes on; one that is to end goes
    // on, as a shell's kill does it for a stopped job.
    if (signal == SIGTERM || signal == SIGHUP) ::kill(-pid_, SIGCONT);
}

bool CommandProcess::ended() {
    while (!ended_) {
        int status = 0;
        const pid_t changedPid = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
        if (changedPid == 0) return false;
        if (changedPid < 0) {
            if (errno == EINTR) continue;
            ended_ = true;  // no such child any more
            break;
        }
        changed(status);
    }
    takeTerminalBack();
    return true;
}

void CommandProcess::waitForEnd() {
    while (!ended_) {
        int status = 0;
        const pid_t changedPid = ::waitpid(pid_, &status, WUNTRACED);
        if (changedPid < 0) {
            if (errno == EINTR) continue;
            ended_ = true;
            break;
        }
        changed(status);
    }
    takeTerminalBack();
}

void CommandProcess::changed(int status) {
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
        ended_ = true;
    } else if (WIFSTOPPED(status)) {
        stopped(WSTOPSIG(status));
    }
}

void CommandProcess::stopped(int signal) {
    // A command stopped by someone else (SIGSTOP from another process) is theirs to go on
    // with; only a job stopped at the keyboard (or on touching the terminal in the
    // background) has a shell to tell.
    const bool fromTerminal = signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU;
    if (terminal_ < 0 || !fromTerminal) return;
    takeTerminalBack();
    // Stops tnems until the shell continues it; the kernel discards this in an orphaned
    // process group, where nobody could continue it, and tnems goes straight on.
    ::kill(::getpid(), SIGTSTP);
    if (::tcgetpgrp(terminal_) == ::getpgrp()) lendTerminal();
    ::kill(-pid_, SIGCONT);
}

void CommandProcess::lendTerminal() {
    if (terminal_ >= 0 && ::tcsetpgrp(terminal_, pid_) == 0) lent_ = true;
}

void CommandProcess::takeTerminalBack() {
    if (!lent_) return;
    lent_ = false;
    // Only from the command's group: it may have passed the foreground on itself.
    if (::tcgetpgrp(terminal_) == pid_) ::tcsetpgrp(terminal_, ::getpgrp());
}

}  // namespace tnems
