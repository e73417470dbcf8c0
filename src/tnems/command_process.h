#pragma once
// The command tnems runs: the command processor, started in a process group of its own, so
// that a signal meant for the command (SIGTERM, SIGHUP, SIGINT, SIGQUIT sent to tnems) reaches
// every process it started and not the processor alone, which would leave its children running
// after the swap file and the socket are gone.
//
// When tnems is in the foreground of its terminal, the command's group takes the terminal for
// as long as it runs: it reads the keyboard, and gets Ctrl-C, Ctrl-\ and Ctrl-Z, as it would
// without tnems in between. A command stopped from the keyboard stops tnems as well, so that
// the shell sees the job stop; when the shell continues tnems, the command goes on with it
// (and gets the terminal back when the job is in the foreground again).

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tnems {

class CommandProcess {
public:
    // Starts `arguments` (found in PATH) with `environment`, the signal mask `mask` and the
    // signals of `defaults` at their default action; nothing when it could not be started.
    static std::optional<CommandProcess> start(std::vector<std::string> arguments,
                                               std::vector<std::string> environment,
                                               const sigset_t& mask, const sigset_t& defaults);
    CommandProcess(CommandProcess&& other) noexcept;
    CommandProcess& operator=(CommandProcess&&) = delete;
    CommandProcess(const CommandProcess&) = delete;
    CommandProcess& operator=(const CommandProcess&) = delete;
    // Takes the terminal back if the command still has it.
    ~CommandProcess();

    pid_t pid() const { return pid_; }
    // Passes `signal` on to every process of the command's group, and SIGCONT behind a
    // SIGTERM or SIGHUP so that a stopped command ends as well.
    void signal(int signal) const;
    // Looks at the command after a SIGCHLD: true once it has ended (and has been reaped).
    bool ended();
    // Waits until the command has ended.
    void waitForEnd();

private:
    CommandProcess(pid_t pid, int terminal, bool lent)
        : pid_(pid), terminal_(terminal), lent_(lent) {}
    // A change of the command's state, as waitpid tells it.
    void changed(int status);
    // The command stopped on `signal`: when the terminal stopped it, tnems stops too and goes
    // on with it.
    void stopped(int signal);
    void lendTerminal();
    void takeTerminalBack();

    pid_t pid_ = -1;     // the command processor, and the number of its process group
    int terminal_ = -1;  // tnems's controlling terminal, when tnems had its foreground
    bool lent_ = false;  // the command's group has the terminal's foreground
    bool ended_ = false;
};

}  // namespace tnems
