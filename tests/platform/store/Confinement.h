#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace store::testing {

// What a test's child process may not do that the test's own user may.
enum class Confinement {
    kNone,
    // A user other than root: nobody (65534) when the test runs as root, who owns the folder
    // first; the test's own user otherwise.
    kOtherUser,
    // The folder is mounted read-only (a mount namespace of the child's own: root or not).
    kReadOnlyMount,
};

namespace detail {

inline bool WriteFile(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

inline bool MountReadOnly(const std::filesystem::path& folder) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        // A user namespace of its own, in which this user may mount.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        WriteFile("/proc/self/setgroups", "deny");
        if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
}

inline bool BecomeOtherUser(const std::filesystem::path& folder) {
    if (::geteuid() != 0) return true;
    constexpr uid_t kNobody = 65534;
    return ::chown(folder.c_str(), kNobody, kNobody) == 0 && ::setgroups(0, nullptr) == 0 &&
           ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

}  // namespace detail

// Runs `body` in a child process confined so (`folder` is the one it works in) and returns what
// it returned; nullopt when the child could not be confined so (the caller skips). A body that
// dies is reported as such.
inline std::optional<std::string> RunConfined(Confinement confinement,
                                              const std::filesystem::path& folder,
                                              const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(fds[0]);
        bool confined = true;
        if (confinement == Confinement::kOtherUser) confined = detail::BecomeOtherUser(folder);
        if (confinement == Confinement::kReadOnlyMount) confined = detail::MountReadOnly(folder);
        if (!confined) ::_exit(77);
        const std::string out = body();
        size_t sent = 0;
        while (sent < out.size()) {
            ssize_t n = ::write(fds[1], out.data() + sent, out.size() - sent);
            if (n <= 0) ::_exit(3);
            sent += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child died (status " + std::to_string(status) + "): " + out;
    return out;
}

}  // namespace store::testing
