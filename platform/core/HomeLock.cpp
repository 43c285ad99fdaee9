/*
 * Takes an exclusive flock on a folder, polling until it succeeds or the patience runs out. The
 * constructor settles the status for good. The descriptor then stays open just while the lock is
 * held, since closing it is what releases the lock.
 */
#include "platform/core/HomeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace core {

namespace {

constexpr std::chrono::milliseconds kRetryEvery{50};

}  // namespace

HomeLock::HomeLock(const std::filesystem::path& folder, std::chrono::milliseconds patience) {
    // Closed on exec: a program we start never holds the home.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        problem_ = "cannot open " + folder.string() + ": " + std::strerror(errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Tried before the deadline is looked at, so a patience of zero still makes one attempt.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            status_ = Status::kHeld;
            return;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kRetryEvery);
            continue;
        }
        if (error == EWOULDBLOCK) {
            status_ = Status::kInUse;
        } else {
            problem_ = "cannot lock " + folder.string() + ": " + std::strerror(error);
        }
        ::close(fd_);
        // Keeps the destructor from closing a number that may by then belong to another file.
        fd_ = -1;
        return;
    }
}

HomeLock::~HomeLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace core
