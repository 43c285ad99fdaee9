/*
 * Starts a program with posix_spawnp and watches it from a worker thread made for that run. Run
 * sets up arguments, pipes, signals and process group on the calling thread, then gives the child
 * to the worker. An attached child goes to Supervise, which collects its output and enforces the
 * timeout; a detached one is polled during the grace period and afterwards only waited for. Each
 * path, a failed start included, goes through Post once, so a caller gets one answer per run.
 */
#include "platform/share/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/ChildEnvironment.h"
#include "platform/core/MainQueue.h"

namespace share {

namespace {

using Clock = std::chrono::steady_clock;

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
int StatusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return raw;
}

// Reads what is there into `into` (up to the cap; the rest is dropped). False at end of file.
bool Drain(int fd, std::string& into) {
    // The descriptor must be non-blocking, or the loop would hang in read once the pipe is empty
    // instead of returning.
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // With 60000 bytes held and 16384 read, 5536 are kept. Reading goes on past the cap so
            // the child does not block on a full pipe. The inner min keeps the unsigned
            // subtraction from wrapping.
            std::size_t room =
                ChildProcess::kMaxCapture - std::min(ChildProcess::kMaxCapture, into.size());
            into.append(buffer, std::min(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        // An empty pipe is still open; any other error is treated like end of file.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

void Post(ChildProcess::Completion completion, ChildProcess::Result result,
          core::MainQueue::WorkToken token) {
    if (completion) {
        core::MainQueue::Main().Async([completion = std::move(completion),
                                       result = std::move(result)] { completion(result); });
    }
    // Given up only after the completion is queued, so there is no gap in which the work seems
    // finished but nothing has been posted.
    token.reset();
}

// Waits for an attached child, reading its output, until it exits or the timeout passes.
ChildProcess::Result Supervise(pid_t pid, int outFd, int errFd, double timeout) {
    ChildProcess::Result r;
    r.pid = pid;
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout);
    bool outOpen = true, errOpen = true;
    int raw = 0;
    bool exited = false;
    while (!exited) {
        pollfd fds[2];
        nfds_t n = 0;
        // A pipe at end of file is left out, since poll would return for it at once and the loop
        // would spin.
        if (outOpen) fds[n++] = {outFd, POLLIN, 0};
        if (errOpen) fds[n++] = {errFd, POLLIN, 0};
        // A short poll: the child's exit is checked between reads, since a program it started
        // may keep the pipes open after it is gone.
        if (n > 0) {
            ::poll(fds, n, 20);
        } else {
            // Both pipes can close while the child still runs, so its exit is then checked at
            // short intervals.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (outOpen) outOpen = Drain(outFd, r.output);
        if (errOpen) errOpen = Drain(errFd, r.errorOutput);
        pid_t w = ::waitpid(pid, &raw, WNOHANG);
        if (w == pid) {
            exited = true;
            break;
        }
        // Tested after waitpid, so a child found to have ended right at the deadline counts as
        // exited.
        if (Clock::now() >= deadline) break;
    }
    if (exited) {
        // What the child wrote between the last read and its exit is still in the pipes.
        if (outOpen) Drain(outFd, r.output);
        if (errOpen) Drain(errFd, r.errorOutput);
        r.outcome = ChildProcess::Outcome::kExited;
        r.status = StatusOf(raw);
        return r;
    }
    // Timed out: the whole group is asked to end, then made to.
    ::kill(-pid, SIGTERM);
    const auto hard = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < hard) {
        // The child is reaped before the group is tested, because an unreaped child still counts
        // as a member of it.
        if (!exited && ::waitpid(pid, &raw, WNOHANG) == pid) exited = true;
        // Signal 0 delivers nothing; a failure means no process of the group is left to signal,
        // and the wait ends early.
        if (exited && ::kill(-pid, 0) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so a blocking wait is acceptable here.
    if (!exited) ::waitpid(pid, &raw, 0);
    // Output read before the timeout stays in the result; status keeps its 0 and says nothing.
    r.outcome = ChildProcess::Outcome::kTimedOut;
    return r;
}

}  // namespace

std::optional<std::filesystem::path> ChildProcess::Find(const std::string& program) {
    if (program.empty()) return std::nullopt;
    // A name with a slash is taken as a path and not looked up on PATH.
    if (program.find('/') != std::string::npos) {
        if (::access(program.c_str(), X_OK) == 0) return std::filesystem::path(program);
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // An empty entry stands for the current directory: "/usr/bin::/bin" tries /usr/bin, then
        // ".", then /bin.
        std::filesystem::path candidate =
            std::filesystem::path(dir.empty() ? "." : std::string(dir)) / program;
        std::error_code ec;
        // Directories pass the X_OK test too, so the file type is checked as well.
        if (std::filesystem::is_regular_file(candidate, ec) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

void ChildProcess::Run(const std::string& program, const std::vector<std::string>& arguments,
                       Options options, Completion completion) {
    // Taken before anything can fail, so each early return has a token to hand to Post.
    auto token = core::MainQueue::Main().BeginBackgroundWork();

    std::vector<std::string> argStore;
    argStore.reserve(arguments.size() + 1);
    argStore.push_back(program);
    argStore.insert(argStore.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of argStore, so argStore must be complete by now and stay
    // unchanged until the spawn.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    core::ChildEnvironment environment(options.environment);

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    // O_CLOEXEC keeps these pipes out of children started by other threads; a write end left open
    // there would hold back end of file.
    if (!options.detached &&
        (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)) {
        Result r;
        // errno is saved before the closes below, which may overwrite it.
        r.error = errno;
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0) ::close(fd);
        Post(std::move(completion), r, std::move(token));
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.detached) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    }
    // File actions run in the order they were added, so this stays last: closing first would take
    // away the pipe ends that the dup2 actions copy.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals carry over into a new program. Clearing both lets the child
    // react to SIGTERM by default, whatever this process has set.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.detached) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means a new group whose id is the child's own pid, which is why Supervise can
        // signal -pid.
        posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = 0;
    // posix_spawnp returns the error number; it is not read from errno.
    int err =
        ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environment.Pointers());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // As long as this process holds the write ends, its reads cannot reach end of file.
    if (!options.detached) {
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        // Only our ends read without waiting; the child writes as usual.
        ::fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
        ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    }
    if (err != 0) {
        if (!options.detached) {
            ::close(outPipe[0]);
            ::close(errPipe[0]);
        }
        Result r;
        r.outcome = err == ENOENT ? Outcome::kNotFound : Outcome::kFailedToStart;
        r.error = err;
        Post(std::move(completion), r, std::move(token));
        return;
    }

    // The worker now owns the read ends, the completion and the token. Nothing joins the thread.
    std::thread([pid, options, outFd = outPipe[0], errFd = errPipe[0],
                 completion = std::move(completion), token = std::move(token)]() mutable {
        if (!options.detached) {
            Result r = Supervise(pid, outFd, errFd, options.timeoutSeconds);
            ::close(outFd);
            ::close(errFd);
            Post(std::move(completion), std::move(r), std::move(token));
            return;
        }
        Result r;
        r.pid = pid;
        const auto grace = Clock::now() + std::chrono::duration<double>(options.graceSeconds);
        int raw = 0;
        for (;;) {
            // Checked before the grace period is tested, so even a grace of 0 looks at the child
            // once.
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                r.outcome = Outcome::kExited;
                r.status = StatusOf(raw);
                Post(std::move(completion), std::move(r), std::move(token));
                return;
            }
            if (Clock::now() >= grace) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        r.outcome = Outcome::kStillRunning;
        // The token is passed on before the open-ended wait below, so a long-running child does
        // not hold it.
        Post(std::move(completion), std::move(r), std::move(token));
        // Reaped when it ends, so no zombie stays behind; never killed.
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace share
