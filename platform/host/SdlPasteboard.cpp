/*
 * Passes clipboard text to SDL and images to a spawned copy tool over a pipe. CopyImageWith starts
 * the tool, records the image under a new generation number and hands the pipe to a thread, which
 * writes the bytes, closes the pipe and waits for the exit. The mutex guards the image and its
 * generation, which these threads share with the callers. A failed copy is logged from its thread
 * and withdraws the image only if no later change has replaced it.
 */
#include "platform/host/SdlPasteboard.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/core/ChildEnvironment.h"
#include "platform/core/Log.h"

namespace host {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

// Writes all of `data` to the non-blocking `fd` before `deadline`. A tool that exits early must
// not take this process with it: SIGPIPE is blocked on this thread and a pending one is taken
// off before the thread ends.
bool WriteAll(int fd, const std::vector<std::uint8_t>& data, Deadline deadline) {
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    size_t off = 0;
    bool ok = true;
    while (off < data.size()) {
        ssize_t n = write(fd, data.data() + off, data.size() - off);
        if (n > 0) {
            off += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The cast drops fractions, so 0.4 ms left counts as 0 and ends the write.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ok = false;
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            // The result is not needed: after a timeout or a closed reader the loop writes again,
            // and that write or the deadline check decides.
            poll(&p, 1, static_cast<int>(left.count()));
            continue;
        }
        ok = false;
        break;
    }
    // The pending signal must be taken off before the old mask returns, or it would be delivered
    // then. The zero timeout keeps this from blocking when none is pending.
    if (!ok && errno == EPIPE) {
        timespec zero{};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

// The tool's exit status before `deadline`; -1 when it had to be stopped.
int WaitForExit(pid_t pid, Deadline deadline) {
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        // Exit code 3 gives 3; death by signal 9 gives 128 + 9 = 137.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Without a status to collect, polling on would only run into the deadline, so -2 keeps
        // this apart from a timeout.
        if (r < 0 && errno != EINTR) return -2;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    // Reaps the killed child so that no zombie stays; SIGKILL cannot be ignored, so this wait may
    // block.
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

// The threads use this object's mutex and image, and destroying a joinable std::thread would end
// the process.
SdlPasteboard::~SdlPasteboard() {
    WaitForWriters();
}

std::optional<std::string> SdlPasteboard::String() const {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string s(text);
    SDL_free(text);
    return s;
}

void SdlPasteboard::SetString(std::optional<std::string> text) {
    {
        std::lock_guard lock(mutex_);
        image_.reset();
        ++imageGeneration_;
    }
    SDL_SetClipboardText(text ? text->c_str() : "");
}

std::optional<std::vector<std::uint8_t>> SdlPasteboard::ImagePng() const {
    if (SDL_HasClipboardText()) return std::nullopt;
    std::lock_guard lock(mutex_);
    return image_;
}

SdlPasteboard::ImageCopier SdlPasteboard::ImageCopierFor(std::string_view driver) {
    if (driver == "wayland") return {{"wl-copy", "--type", "image/png"}, "wl-clipboard"};
    if (driver == "x11")
        return {{"xclip", "-selection", "clipboard", "-t", "image/png", "-i"}, "xclip"};
    return {};
}

void SdlPasteboard::SetImagePng(std::vector<std::uint8_t> png) {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    ImageCopier copier = ImageCopierFor(name);
    if (copier.argv.empty()) {
        core::Log::Warning("Image not copied: the video driver \"" + name +
                           "\" has no image clipboard (install xclip for X11 or wl-clipboard "
                           "for Wayland)");
        return;
    }
    CopyImageWith(copier, std::move(png));
}

void SdlPasteboard::CopyImageWith(const ImageCopier& copier, std::vector<std::uint8_t> png) {
    JoinFinishedWriters();
    const std::string& tool = copier.argv.at(0);
    // Holds its own copies of both names, because the thread may call it after `copier` is gone.
    auto warn = [tool, package = copier.package](const std::string& why) {
        core::Log::Warning("Image not copied: " + tool + " " + why + " (install the package " +
                           package + ")");
    };
    int fds[2];
    // Close-on-exec keeps the write end out of the tool, which would otherwise never see the end
    // of its input. The dup2 below clears the flag on the tool's descriptor 0.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        warn(std::string("could not be started: ") + std::strerror(errno));
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    // The tool stays in the background after this program: it must not hold our output open.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers borrow the strings in `copier`, which outlive the spawn call; the list must end
    // with a null.
    for (const auto& a : copier.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The same environment as every other child: no credentials of ours.
    core::ChildEnvironment environment;
    int rc =
        posix_spawnp(&pid, tool.c_str(), &actions, nullptr, argv.data(), environment.Pointers());
    posix_spawn_file_actions_destroy(&actions);
    // With the read end still open here, a tool that exits early would leave the writer waiting
    // for room instead of getting EPIPE.
    close(fds[0]);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        close(fds[1]);
        warn(rc == ENOENT ? std::string("was not found")
                          : "could not be started: " + std::string(std::strerror(rc)));
        return;
    }
    std::uint64_t generation;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(png));
    {
        std::lock_guard lock(mutex_);
        image_ = *bytes;
        // Set before the thread starts, so a quick failure cannot clear the image before it is
        // stored.
        generation = ++imageGeneration_;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    int fd = fds[1];
    // A full pipe then gives EAGAIN instead of blocking, which lets WriteAll keep to its deadline.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::thread thread([this, pid, fd, bytes, generation, warn, done] {
        // Reading the image and going to the background must both happen within the timeout.
        Deadline deadline = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(kToolTimeout));
        bool written = WriteAll(fd, *bytes, deadline);
        // Closing marks the end of the image; it must precede the wait, since a tool reading to
        // the end would not exit before it.
        close(fd);
        int status = WaitForExit(pid, deadline);
        if (!written || status != 0) {
            {
                std::lock_guard lock(mutex_);
                // If copy 1 fails after copy 2 has raised the generation to 2, the second image
                // stays.
                if (imageGeneration_ == generation) image_.reset();
            }
            warn(status == -1  ? std::string("did not finish within 2 s and was stopped")
                 : status != 0 ? "failed (exit status " + std::to_string(status) + ")"
                               : std::string("did not read the whole image"));
        }
        // Stored last, so a join after seeing it set hardly waits.
        done->store(true);
    });
    writers_.push_back({std::move(thread), done});
}

void SdlPasteboard::JoinFinishedWriters() {
    for (auto it = writers_.begin(); it != writers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = writers_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlPasteboard::WaitForWriters() {
    for (auto& w : writers_) w.thread.join();
    writers_.clear();
}

}  // namespace host
