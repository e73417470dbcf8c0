#pragma once
// A program the test starts and leaves running, to signal it or kill it while its command
// runs, and a wait for a condition that gives up after a while instead of sleeping blindly.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tnems::testing {

// Looks at `condition` every few milliseconds until it holds (true) or `limit` has passed.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A file's whole text, or nothing when it cannot be read.
inline std::optional<std::string> fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The children of a process, as the host lists them.
inline std::vector<pid_t> childrenOf(pid_t pid) {
    const std::string self = std::to_string(pid);
    std::ifstream list("/proc/" + self + "/task/" + self + "/children");
    std::vector<pid_t> out;
    for (long child = 0; list >> child;) out.push_back(static_cast<pid_t>(child));
    return out;
}

// A process's state letter ('R', 'S', 'T' stopped, 'Z'...), or 0 when it is not there.
inline char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');  // the name in parentheses may hold blanks
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// The name of the program a process runs (what it was started or last exec'd as), or "" when
// it is not there.
inline std::string processName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

class StartedProgram {
public:
    // Starts `argv` with the test's environment and `extra` after it; what it prints on
    // standard output and standard error goes to the file `output`.
    StartedProgram(std::vector<std::string> argv, const std::vector<std::string>& extra,
                   const std::filesystem::path& output) {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
        environment.insert(environment.end(), extra.begin(), extra.end());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> args = pointers(argv);
        std::vector<char*> envp = pointers(environment);
        const int error =
            ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
    }
    // A program still running is killed, and with it the process groups its children lead
    // (a tnems's command).
    ~StartedProgram() {
        if (pid_ <= 0) return;
        for (pid_t child : childrenOf(pid_)) ::kill(-child, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t pid() const { return pid_; }
    // The wait status once the program has ended, or nothing when it has not within `limit`.
    std::optional<int> waitForEnd(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        int status = 0;
        const bool ended = eventually(
            [&] { return pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (!ended) return std::nullopt;
        if (pid_ > 0) {
            pid_ = -1;
            status_ = status;
        }
        return status_;
    }

private:
    static std::vector<char*> pointers(std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (std::string& s : strings) out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    }
    pid_t pid_ = -1;
    int status_ = 0;
};

// A process id that was just in use and is no longer: a child that has ended and been reaped.
inline pid_t endedProcessId() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    if (pid < 0) throw std::runtime_error("fork failed");
    ::waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace tnems::testing
