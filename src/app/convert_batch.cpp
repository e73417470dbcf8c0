/*
 * Converts many files by starting this same program once for each, a limited number at a time, so
 * that one failure leaves the others running. Output names are settled first, and a clash is
 * recorded as a failure before anything starts. Each child's standard error comes back through a
 * pipe, whose end is the sign to collect the exit status. Results are stored under the input's
 * index, and the done count must rise once for each of them, or the main loop would not end.
 */
#include "app/convert_batch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "app/convert.h"
#include "app/convert_formats.h"
#include "files/format_registry.h"

extern char** environ;

namespace talven::app {

namespace {

namespace fs = std::filesystem;

// The descriptor is a plain number that nothing closes by itself; the main loop closes it before
// it erases the entry.
struct Child {
    pid_t pid = -1;
    int errFd = -1;  // the read end of its standard error
    std::size_t input = 0;
    std::string err;
};

struct Outcome {
    int status = 0;  // the child's exit status, or 128 + its signal
    std::string err;
};

// The last line a conversion wrote, without the program's prefix.
std::string reasonOf(const std::string& err) {
    // The trailing line ends go first, since otherwise the search for the last one would cut away
    // the whole text. "talven-convert: a\ntalven-convert: b\n" becomes "b".
    std::string text = err;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t cut = text.rfind('\n');
    if (cut != std::string::npos) text.erase(0, cut + 1);
    constexpr std::string_view kPrefix = "talven-convert: ";
    if (text.rfind(kPrefix, 0) == 0) text.erase(0, kPrefix.size());
    // A child killed by a signal may have written nothing, and the summary still needs a word for
    // it.
    return text.empty() ? std::string("failed") : text;
}

std::string selfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("talven-convert") : self.string();
}

}  // namespace

std::optional<std::string> outputExtension(const std::string& label, std::string& error) {
    const std::optional<PictureFormat> format =
        resolveFormat(label, fs::path("out"), Direction::Write, error);
    if (!format) return std::nullopt;
    switch (format->kind) {
        case PictureKind::Pbm:
            return "pbm";
        case PictureKind::Png:
            return "png";
        case PictureKind::TiffG4:
        case PictureKind::TiffG3:
            return "tif";
        case PictureKind::Registry:
            break;
    }
    std::string tag(formatEntry(formatList()[format->choice].formatIndex).tag);
    // A numbered tag ("0??") gives the first number.
    std::replace(tag.begin(), tag.end(), '?', '0');
    if (tag.find_first_not_of('0') == std::string::npos) tag.back() = '1';
    tag.erase(std::remove(tag.begin(), tag.end(), ' '), tag.end());
    for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tag.empty()) {
        error = label + " has no extension of its own";
        return std::nullopt;
    }
    return tag;
}

int runBatch(const BatchArguments& batch, const ConvertOptions& options) {
    std::string error;
    // Resolved before the directory is made, so a bad label leaves nothing behind.
    const std::optional<std::string> extension = outputExtension(options.to.value_or(""), error);
    if (!extension) {
        std::fprintf(stderr, "talven-convert: %s\n", error.c_str());
        return kExitFailed;
    }
    std::error_code ec;
    fs::create_directories(batch.outDir, ec);
    // This test decides, not the result of the creation, so a directory that already exists is
    // fine.
    if (!fs::is_directory(batch.outDir, ec)) {
        std::fprintf(stderr, "talven-convert: %s: not a directory that can be made\n",
                     batch.outDir.string().c_str());
        return kExitFailed;
    }
    // hardware_concurrency may return 0 when it cannot tell; at least one job is needed, or the
    // loop below would start nothing and spin.
    const unsigned jobs =
        batch.jobs != 0 ? batch.jobs : std::max(1u, std::thread::hardware_concurrency());
    const std::size_t total = batch.inputs.size();

    // The outputs; two inputs that would give the same output fail the later one.
    std::vector<fs::path> outputs(total);
    std::map<std::size_t, Outcome> outcomes;
    std::set<fs::path> taken;
    for (std::size_t i = 0; i < total; ++i) {
        // Only the file name is kept, so a/x.pcx and b/x.gif both become x.png under --to PNG, and
        // the second is refused.
        fs::path name = batch.inputs[i].filename();
        name.replace_extension(*extension);
        outputs[i] = batch.outDir / name;
        if (!taken.insert(outputs[i]).second) {
            outcomes[i] = {kExitFailed, "talven-convert: " + outputs[i].string() +
                                            ": another input gives the same output\n"};
        }
    }

    const std::string self = selfPath();
    std::vector<Child> running;
    std::size_t next = 0;
    std::size_t done = outcomes.size();
    auto lastProgress = std::chrono::steady_clock::now();
    // Either adds a running child or records a failure and counts it as done; there is no third
    // way out.
    auto start = [&](std::size_t input) {
        int ends[2];
        // Close-on-exec keeps both ends out of the children. The copy that adddup2 puts on
        // standard error does not carry the flag and stays open.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            outcomes[input] = {kExitFailed, std::string("talven-convert: ") + std::strerror(errno)};
            ++done;
            return;
        }
        std::vector<std::string> args = {self};
        args.insert(args.end(), batch.perFile.begin(), batch.perFile.end());
        args.emplace_back("--");
        args.push_back(batch.inputs[input].string());
        args.push_back(outputs[input].string());
        // These pointers lead into the strings of args, which must not change until the spawn has
        // returned.
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Children run side by side and must not compete for the parent's standard input.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        pid_t pid = -1;
        const int spawned =
            posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        // posix_spawn returns the error number itself, so strerror gets that and not errno.
        if (spawned != 0) {
            ::close(ends[0]);
            outcomes[input] = {kExitFailed,
                               std::string("talven-convert: ") + std::strerror(spawned)};
            ++done;
            return;
        }
        running.push_back({pid, ends[0], input, {}});
    };

    while (done < total) {
        while (running.size() < jobs && next < total) {
            if (outcomes.count(next) == 0) start(next);
            ++next;
        }
        // With at least one job allowed, nothing running means that every input has been started
        // or settled, and the loop condition then ends the loop.
        if (running.empty()) continue;
        // Collect what the children write until one of them ends.
        std::vector<pollfd> fds;
        fds.reserve(running.size());
        for (const Child& c : running) fds.push_back({c.errFd, POLLIN, 0});
        // The one-second limit lets the progress line appear while the children are silent. An
        // interrupted call leaves revents at 0, so the round below does nothing.
        if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
        // Runs from back to front because erase moves the later entries down, and fds[k] must go
        // on matching running[k] for those still to be visited.
        for (std::size_t k = running.size(); k-- > 0;) {
            // A pipe closed with no data left may report only POLLHUP, so testing POLLIN alone
            // could miss the end of a child.
            if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            Child& c = running[k];
            char buffer[4096];
            const ssize_t got = ::read(c.errFd, buffer, sizeof buffer);
            if (got > 0) {
                c.err.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            // Zero is the end of the pipe. It can arrive because start closed the parent's own
            // write end after the spawn.
            if (got < 0 && errno == EINTR) continue;
            ::close(c.errFd);
            int status = 0;
            while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
            }
            // Signal 9 gives 137, which cannot be mistaken for success or for the incomplete
            // status.
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            outcomes[c.input] = {code, std::move(c.err)};
            ++done;
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastProgress >= std::chrono::seconds(1)) {
            lastProgress = now;
            std::fprintf(stderr, "talven-convert: %zu of %zu files done\n", done, total);
        }
    }

    std::size_t converted = 0;
    std::size_t incomplete = 0;
    std::vector<std::string> failures;
    // The map is ordered by input index, so failures are listed in command-line order, whichever
    // child ended first.
    for (const auto& [input, outcome] : outcomes) {
        if (outcome.status == 0) {
            ++converted;
        } else if (outcome.status == kExitIncomplete) {
            ++converted;
            ++incomplete;
        } else {
            failures.push_back(batch.inputs[input].string() + ": " + reasonOf(outcome.err));
        }
    }
    std::fprintf(stderr, "talven-convert: %zu of %zu converted (%zu incomplete), %zu failed\n",
                 converted, total, incomplete, failures.size());
    for (const std::string& f : failures) std::fprintf(stderr, "  %s\n", f.c_str());
    // A failure outranks an incomplete picture in the exit status.
    if (!failures.empty()) return kExitFailed;
    return incomplete > 0 ? kExitIncomplete : 0;
}

}  // namespace talven::app
