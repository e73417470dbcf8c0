// The end of the tnems program when it is signalled or killed: a signal reaches every process
// of its command, tnems cleans up only after the command has ended, and what a killed tnems
// leaves in the temporary directory is removed by the next one. At a terminal, the command's
// process group has the keyboard and the job stops and goes on as a whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "support/run_program.h"
#include "tnems/started_program.h"
#include "tnems/tnems_test_support.h"

namespace tnems::testing {
namespace {

namespace fs = std::filesystem;
using talven::test::ProgramResult;
using talven::test::runProgram;

const std::string kTnems = TALVEN_BINARY_DIR "/tnems";
const std::string kProbe = TALVEN_BINARY_DIR "/tests/tnems_probe";
const std::string kInstalling = "\r\nTNEMS Disk based EMS emulator installing\r\n";
const std::string kDeinstalling = "\r\nTNEMS DE-INSTALLING\r\n\r\n";
constexpr const char* kSwapName = "$$$EMS@@.QZT";

// A shell command that writes the value of `expression` to `path` all at once (through a
// name beside it), so that whoever waits for the file reads all of it.
std::string publish(const std::string& expression, const fs::path& path) {
    const std::string p = path.string();
    return "echo " + expression + " > " + p + ".part && mv " + p + ".part " + p;
}

// The process id the command wrote to `path`, once it is there; 0 when it never came.
pid_t publishedPid(const fs::path& path) {
    std::optional<std::string> text;
    if (!eventually([&] { return (text = fileText(path)).has_value(); })) return 0;
    return static_cast<pid_t>(std::stol(*text));
}

// tnems with drive C and the temporary directory of its socket in directories of the test.
StartedProgram startTnems(const TempDirectory& drive, const TempDirectory& temporary,
                          const std::string& command) {
    return StartedProgram({kTnems, "--drive", "C=" + drive.path().string(), "/4", "/c:", command},
                          {"TMPDIR=" + temporary.path().string()}, drive.path() / "output");
}

TEST(TnemsLifetime, ASignalToTnemsReachesEveryProcessOfTheCommandAndThenTnemsCleansUp) {
    // Processes the command's shell leaves behind become this test's children, so that it can
    // tell how they ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Case {
        int signal;
        // Starts a grandchild and writes its process id to the file given.
        std::function<std::string(const fs::path&)> command;
        bool stopped;  // the shell has stopped itself when tnems gets the signal
    };
    auto inTheBackground = [](const fs::path& pid) {
        return "sleep 60 & " + publish("$!", pid) + "; wait";
    };
    // A shell without job control starts background commands with SIGINT ignored, so that one
    // is tried on a grandchild in the foreground.
    auto inTheForeground = [](const fs::path& pid) {
        return "sh -c '" + publish("$$", pid) + " && exec sleep 60'; echo not reached";
    };
    auto stoppedItself = [](const fs::path& pid) {
        return "sleep 60 & " + publish("$!", pid) + "; kill -STOP $$; wait";
    };
    const std::vector<Case> cases = {
        {SIGTERM, inTheBackground, false},
        {SIGHUP, inTheBackground, false},
        {SIGINT, inTheForeground, false},
        {SIGTERM, stoppedItself, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.stopped ? ", stopped" : ""));
        TempDirectory drive;
        TempDirectory temporary;
        const fs::path pidFile = drive.path() / "grandchild";
        StartedProgram tnems = startTnems(drive, temporary, c.command(pidFile));
        const pid_t grandchild = publishedPid(pidFile);
        ASSERT_GT(grandchild, 0);
        if (c.stopped) {
            ASSERT_TRUE(eventually([&] {
                const std::vector<pid_t> shell = childrenOf(tnems.pid());
                return shell.size() == 1 && processState(shell[0]) == 'T';
            }));
        }
        ASSERT_EQ(::kill(tnems.pid(), c.signal), 0);

        const std::optional<int> status = tnems.waitForEnd();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_EQ(fileText(drive.path() / "output"), kInstalling + kDeinstalling);
        EXPECT_FALSE(fs::exists(drive.path() / kSwapName));
        EXPECT_TRUE(fs::is_empty(temporary.path()));  // the socket and its directory

        // Gone: reaped here, when the shell ended before it, or already by the shell.
        int grandchildStatus = 0;
        bool reapedHere = false;
        const bool gone = eventually([&] {
            reapedHere = ::waitpid(grandchild, &grandchildStatus, WNOHANG) == grandchild;
            return reapedHere || (::kill(grandchild, 0) != 0 && errno == ESRCH);
        });
        if (!gone) {
            ::kill(grandchild, SIGKILL);
            ::waitpid(grandchild, nullptr, 0);
        }
        ASSERT_TRUE(gone) << "the grandchild outlived tnems";
        if (reapedHere) {
            EXPECT_TRUE(WIFSIGNALED(grandchildStatus));
            EXPECT_EQ(WTERMSIG(grandchildStatus), c.signal);
        }
    }
}

TEST(TnemsLifetime, ACommandEndingOnASignalStillHasTheDriverAndTheSwapFile) {
    TempDirectory drive;
    TempDirectory temporary;
    const fs::path pidFile = drive.path() / "ready";
    const std::string onTerm =
        kProbe + " ems:4300:0001:0000; cd " + drive.path().string() + " && ls *.QZT; exit 3";
    StartedProgram tnems =
        startTnems(drive, temporary,
                   "trap '" + onTerm + "' TERM; " + publish("$$", pidFile) + "; sleep 60 & wait");
    ASSERT_GT(publishedPid(pidFile), 0);
    ASSERT_EQ(::kill(tnems.pid(), SIGTERM), 0);
    const std::optional<int> status = tnems.waitForEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(fileText(drive.path() / "output"),
              kInstalling + "0000 0001 006B\n" + kSwapName + "\n" + kDeinstalling);
    EXPECT_TRUE(fs::is_empty(temporary.path()));
}

TEST(TnemsLifetime, WhatAKilledTnemsLeftIsRemovedByTheNextOne) {
    TempDirectory drive;
    TempDirectory temporary;
    const fs::path pidFile = drive.path() / "command";
    StartedProgram killed =
        startTnems(drive, temporary, publish("$$", pidFile) + " && exec sleep 60");
    const pid_t killedPid = killed.pid();
    const pid_t command = publishedPid(pidFile);
    ASSERT_GT(command, 0);
    ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
    const std::optional<int> status = killed.waitForEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    ::kill(command, SIGKILL);

    // Its socket's directory is named for it, and it is left with the socket in it; so is
    // the swap file.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(temporary.path())) left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].filename().string().rfind("tnems-" + std::to_string(killedPid) + "-", 0), 0u)
        << left[0];
    EXPECT_TRUE(fs::is_socket(left[0] / "ems"));
    EXPECT_TRUE(fs::exists(drive.path() / kSwapName));

    const ProgramResult next = runProgram({kTnems, "--drive", "C=" + drive.path().string(), "/4",
                                           "/c:", "ls " + temporary.path().string()},
                                          {"TMPDIR=" + temporary.path().string()});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    // The next one sees only its own directory, and leaves nothing behind.
    ASSERT_GT(next.out.size(), kInstalling.size() + kDeinstalling.size());
    ASSERT_EQ(next.out.substr(0, kInstalling.size()), kInstalling);
    ASSERT_EQ(next.out.substr(next.out.size() - kDeinstalling.size()), kDeinstalling);
    const std::string listed = next.out.substr(
        kInstalling.size(), next.out.size() - kInstalling.size() - kDeinstalling.size());
    EXPECT_EQ(listed.rfind("tnems-", 0), 0u) << listed;
    EXPECT_EQ(listed.find(left[0].filename().string()), std::string::npos) << listed;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1) << listed;
    EXPECT_TRUE(fs::is_empty(temporary.path()));
    EXPECT_FALSE(fs::exists(drive.path() / kSwapName));
}

// A terminal (a pseudo-terminal the test types into and reads) whose session leader does what a
// shell with job control does for one job: it starts the program in a process group of its
// own in the foreground, tells its process id, and reports on a pipe when the job stops ('S', after
// which it takes the terminal back and waits for a byte on the other pipe to put the job in the
// foreground again and continue it) and when it ends ('E' and the exit code, or 'K' when killed).
class JobAtTerminal {
public:
    explicit JobAtTerminal(std::vector<std::string> argv) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        const std::string slave = ::ptsname(master_);
        int report[2];
        int resume[2];
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(resume, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipe");
        }
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        leader_ = ::fork();
        if (leader_ < 0) throw std::runtime_error("fork failed");
        if (leader_ == 0) lead(slave, args.data(), report[1], resume[0]);
        ::close(report[1]);
        ::close(resume[0]);
        report_ = report[0];
        resume_ = resume[1];
        if (::read(report_, &job_, sizeof job_) != sizeof job_) {
            throw std::runtime_error("the session leader did not start the job");
        }
    }
    ~JobAtTerminal() {
        // After a failure, nothing of the job is left running: tnems, and its command's group.
        if (job_ > 0) {
            for (pid_t child : childrenOf(job_)) ::kill(-child, SIGKILL);
            ::kill(job_, SIGKILL);
        }
        if (leader_ > 0) {
            ::kill(leader_, SIGKILL);
            ::waitpid(leader_, nullptr, 0);
        }
        for (int fd : {master_, report_, resume_}) {
            if (fd >= 0) ::close(fd);
        }
    }
    JobAtTerminal(const JobAtTerminal&) = delete;
    JobAtTerminal& operator=(const JobAtTerminal&) = delete;

    void type(std::string_view keys) {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Waits for `text` on the screen, reading what the terminal shows.
    bool shows(const std::string& text) {
        return eventually([&] {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
                char buffer[512];
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
            }
            return screen_.find(text) != std::string::npos;
        });
    }
    const std::string& screen() const { return screen_; }
    // The next report of the leader: "S", "E0"..., or "" when none came in time.
    std::string nextReport() {
        std::string out;
        eventually([&] {
            pollfd p{report_, POLLIN, 0};
            if (::poll(&p, 1, 0) != 1) return false;
            char buffer[2];
            const ssize_t n = ::read(report_, buffer, sizeof buffer);
            if (n > 0) out.assign(buffer, static_cast<std::size_t>(n));
            return true;
        });
        return out;
    }
    void continueInForeground() { ASSERT_EQ(::write(resume_, "f", 1), 1); }
    // The job's process: tnems.
    pid_t pid() const { return job_; }
    // The process group in the terminal's foreground, as its master side sees it.
    pid_t foreground() const { return ::tcgetpgrp(master_); }

private:
    // The session leader, after fork: only calls that are safe there.
    [[noreturn]] static void lead(const std::string& slave, char** argv, int report, int resume) {
        ::setsid();
        const int terminal = ::open(slave.c_str(), O_RDWR);  // becomes the session's terminal
        if (terminal < 0) ::_exit(120);
        for (int fd = 0; fd < 3; ++fd) ::dup2(terminal, fd);
        for (int s : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(s, SIG_IGN);
        const pid_t job = ::fork();
        if (job < 0) ::_exit(126);
        if (job == 0) {
            ::setpgid(0, 0);
            ::tcsetpgrp(0, ::getpid());
            for (int s : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(s, SIG_DFL);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::setpgid(job, job);
        ::tcsetpgrp(0, job);
        if (::write(report, &job, sizeof job) != sizeof job) ::_exit(125);
        for (;;) {
            int status = 0;
            if (::waitpid(job, &status, WUNTRACED) != job) ::_exit(121);
            if (WIFSTOPPED(status)) {
                ::tcsetpgrp(0, ::getpgrp());
                if (::write(report, "S", 1) != 1) ::_exit(122);
                char c = 0;
                if (::read(resume, &c, 1) != 1) ::_exit(123);
                ::tcsetpgrp(0, job);
                ::kill(-job, SIGCONT);
                continue;
            }
            const char end[2] = {
                WIFEXITED(status) ? 'E' : 'K',
                static_cast<char>('0' + (WIFEXITED(status) ? WEXITSTATUS(status) % 10 : 0))};
            if (::write(report, end, 2) != 2) ::_exit(124);
            ::_exit(0);
        }
    }

    int master_ = -1;
    int report_ = -1;
    int resume_ = -1;
    pid_t leader_ = -1;
    pid_t job_ = -1;
    std::string screen_;
};

TEST(TnemsLifetime, AtATerminalTheCommandHasTheKeyboardAndStopsAndGoesOnWithTnems) {
    TempDirectory drive;
    TempDirectory temporary;
    JobAtTerminal job({"/usr/bin/env", "TMPDIR=" + temporary.path().string(), kTnems, "--drive",
                       "C=" + drive.path().string(), "/4", "/c:",
                       "echo ready; read line; echo \"got $line\"; sleep 60; echo not reached"});
    ASSERT_TRUE(job.shows("ready")) << job.screen();
    // Ctrl-Z stops the command, and tnems with it: the shell sees its job stop.
    job.type("\x1a");
    ASSERT_EQ(job.nextReport(), "S") << job.screen();
    // Back in the foreground, the command reads the keyboard.
    job.continueInForeground();
    job.type("hello\n");
    ASSERT_TRUE(job.shows("got hello")) << job.screen();
    // The shell shows "got hello" a moment before its sleep runs. A Ctrl-C typed while it is
    // still starting the sleep reaches the shell, which puts it off until its child has ended,
    // and the child while it still runs the shell's code, which drops it: the shell waits the
    // minute out. It does so at a terminal of its own as well; what this tries is tnems's part,
    // so the keys wait until the sleep runs in the command's group and that group has the
    // terminal.
    ASSERT_TRUE(eventually([&] {
        const std::vector<pid_t> command = childrenOf(job.pid());
        if (command.size() != 1 || job.foreground() != command[0]) return false;
        const std::vector<pid_t> started = childrenOf(command[0]);
        return started.size() == 1 && processName(started[0]) == "sleep" &&
               ::getpgid(started[0]) == command[0];
    })) << "the command's sleep never ran in the terminal's foreground\n"
        << job.screen();
    // Ctrl-C ends it (and its sleep), and tnems after it.
    job.type("\x03");
    EXPECT_EQ(job.nextReport(), "E0") << job.screen();
    EXPECT_TRUE(job.shows("TNEMS DE-INSTALLING")) << job.screen();
    EXPECT_EQ(job.screen().find("not reached"), std::string::npos) << job.screen();
    EXPECT_TRUE(fs::is_empty(temporary.path()));
    EXPECT_FALSE(fs::exists(drive.path() / kSwapName));
}

}  // namespace
}  // namespace tnems::testing
