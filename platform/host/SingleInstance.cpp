/*
 * Makes the first process on a socket path the listener and turns later ones into senders that
 * pass it their URLs. Start takes a lock file and runs Claim, which tries Forward first and calls
 * Listen only when the failed connect shows that nobody is there. Listen starts a thread running
 * Serve, which gives accepted connections to Answer one at a time; Answer decodes the message,
 * replies with one byte and queues the URLs on the main queue. Encode and Decode are two ends of
 * one format and must change together.
 */
#include "platform/host/SingleInstance.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/Utf8.h"
#include "platform/ui/Application.h"

namespace host {

namespace {

// Applied to connecting, and then afresh to sending plus waiting for the reply, so a start can
// spend about 4 s here. The connect timeout is built from whole seconds: 2500 would still give it
// 2 s.
constexpr int kTimeoutMs = 2000;
// The largest message Decode can accept: 4 + 16 * (4 + 65536) = 1048644 bytes.
constexpr std::size_t kMaxMessage =
    4 + SingleInstance::kMaxUrls * (4 + SingleInstance::kMaxUrlBytes);

void Warn(const std::string& what) {
    core::Log::Warning("Single instance: " + what);
}

std::string ErrnoText(int e) {
    return std::strerror(e);
}

// Big-endian, the cast keeping the low 8 bits of each shift: 65536 goes out as 00 01 00 00.
void PutU32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// The caller makes sure that four bytes exist at `at`. Without the unsigned cast a byte such as
// 0x80 could be sign-extended and overwrite the higher bits.
std::uint32_t GetU32(std::string_view in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}

// The single URL "a:b" gives 11 bytes: 00 00 00 01, 00 00 00 03, then the three characters. An
// empty list still gives four zero bytes, which is a valid message. The limits are not checked
// here but by the receiver's Decode.
std::string Encode(const std::vector<std::string>& urls) {
    std::string out;
    PutU32(out, static_cast<std::uint32_t>(urls.size()));
    for (const auto& u : urls) {
        PutU32(out, static_cast<std::uint32_t>(u.size()));
        out += u;
    }
    return out;
}

// The whole message or nothing; `why` says what was wrong.
std::optional<std::vector<std::string>> Decode(std::string_view in, std::string* why) {
    if (in.size() < 4) {
        *why = "message too short";
        return std::nullopt;
    }
    const std::uint32_t count = GetU32(in, 0);
    if (count > SingleInstance::kMaxUrls) {
        *why = "too many URLs";
        return std::nullopt;
    }
    std::vector<std::string> urls;
    std::size_t at = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        // `at` never passes in.size(), so this subtraction cannot wrap. Comparing what is left,
        // rather than at + len with the size, keeps that true for a length sent by the peer.
        if (in.size() - at < 4) {
            *why = "bad length";
            return std::nullopt;
        }
        const std::uint32_t len = GetU32(in, at);
        at += 4;
        if (len > SingleInstance::kMaxUrlBytes) {
            *why = "URL too long";
            return std::nullopt;
        }
        if (in.size() - at < len) {
            *why = "bad length";
            return std::nullopt;
        }
        std::string_view url = in.substr(at, len);
        if (!core::Utf8::IsValid(url)) {
            *why = "URL is not UTF-8";
            return std::nullopt;
        }
        urls.emplace_back(url);
        at += len;
    }
    // Bytes after the last URL mean that count and content disagree, so the URLs already read are
    // discarded too.
    if (at != in.size()) {
        *why = "bad length";
        return std::nullopt;
    }
    return urls;
}

// Waits up to the deadline for `events` on `fd`; false on timeout or error.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The time left is recomputed on every round, so interrupted polls cannot extend the wait.
        // Less than 1 ms rounds down to 0 and counts as expired.
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        // A hang-up or socket error also ends the poll with r > 0; the caller's next send or recv
        // then reports it.
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    const std::string& p = path.native();
    // The >= leaves room for the terminating zero, which the memset above has already put there.
    // Too long a path is refused, not cut, since a cut one would name another socket.
    if (p.empty() || p.size() >= sizeof(addr->sun_path)) return false;
    std::memcpy(addr->sun_path, p.data(), p.size());
    return true;
}

}  // namespace

SingleInstance::SingleInstance(std::filesystem::path socketPath) : path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    // The thread polls both descriptors, so it is woken and joined before either is closed. A
    // connection being answered at that moment is finished first.
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        (void)!::write(stopFd_, &one, sizeof(one));
        thread_.join();
    }
    if (stopFd_ >= 0) ::close(stopFd_);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        // Remove the socket file only while it is still ours (a later first instance may have
        // replaced a file it found dead).
        struct stat st {};
        if (::lstat(path_.c_str(), &st) == 0 && st.st_ino == socketInode_) ::unlink(path_.c_str());
    }
}

std::optional<std::filesystem::path> SingleInstance::DefaultPath() {
    if (auto dir = core::Paths::Runtime()) return *dir / "tallivo.sock";
    // No session folder (a login without one, a shell with XDG_RUNTIME_DIR unset): a folder of
    // our own in the data folder, which every start on this home finds alike.
    auto data = core::Paths::Data();
    if (!data) return std::nullopt;
    const std::filesystem::path dir = *data / "run";
    std::error_code ec;
    std::filesystem::create_directory(dir, ec);
    // A folder that already exists is fine, and a failed creation shows up here. The link itself
    // is examined, not its target, so a symlink named "run" is refused.
    const auto status = std::filesystem::symlink_status(dir, ec);
    if (ec || !std::filesystem::is_directory(status)) return std::nullopt;
    // A new folder gets its mode from the umask, for example 0755, and is narrowed to 0700 here.
    if (status.permissions() != std::filesystem::perms::owner_all) {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        if (ec) return std::nullopt;
    }
    return dir / "tallivo.sock";
}

void SingleInstance::SetRaiseWindow(std::function<void()> raise) {
    // The main queue reads this function without a lock, so set it on the main thread.
    hooks_->raise = std::move(raise);
}

SingleInstance::Role SingleInstance::Start(const std::vector<std::string>& urls) {
    if (IsListening()) return Role::kFirst;
    sockaddr_un addr;
    // Forward and Listen ignore FillAddress's result because this check has already passed for the
    // same path.
    if (!FillAddress(path_, &addr)) {
        Warn("no usable socket path \"" + path_.string() + "\"");
        return Role::kAlone;
    }
    // Starts that race (a double click) take turns: otherwise two could both find the old
    // socket dead, and the second would remove the first one's new socket.
    const std::string lockPath = path_.native() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        Warn("cannot lock " + lockPath + ": " + ErrnoText(errno));
        if (lock >= 0) ::close(lock);
        return Role::kAlone;
    }
    // The lock is held until the role is settled, so the next start in line finds a winner that
    // already listens. Closing the descriptor releases it; the lock file stays.
    const Role role = Claim(urls);
    ::close(lock);
    return role;
}

SingleInstance::Role SingleInstance::Claim(const std::vector<std::string>& urls) {
    int error = 0;
    // A role here means a listener exists, even if it did not take the URLs, so its socket must
    // not be replaced.
    if (auto role = Forward(Encode(urls), &error)) return *role;
    if (error == ECONNREFUSED) {
        // A socket file with nobody listening: left by a process that died.
        struct stat st {};
        // Connecting to an ordinary file is refused as well, so the type is checked before
        // anything is deleted.
        if (::lstat(path_.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
            Warn(path_.string() + " is in the way and not a socket");
            return Role::kAlone;
        }
        ::unlink(path_.c_str());
    } else if (error != ENOENT) {
        Warn("cannot connect to " + path_.string() + ": " + ErrnoText(error));
        return Role::kAlone;
    }
    if (!Listen(&error)) {
        Warn("cannot listen on " + path_.string() + ": " + ErrnoText(error));
        return Role::kAlone;
    }
    return Role::kFirst;
}

std::optional<SingleInstance::Role> SingleInstance::Forward(const std::string& message,
                                                            int* connectError) {
    sockaddr_un addr;
    FillAddress(path_, &addr);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *connectError = errno;
        return std::nullopt;
    }
    // A listener that stops accepting must not hang this start: connecting gives up after the
    // same 2 s (the send timeout bounds a Unix-socket connect).
    const timeval timeout{kTimeoutMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        const int e = errno;
        ::close(fd);
        // EAGAIN is what a full accept queue gives once the send timeout runs out: someone is
        // listening, just not accepting.
        if (e == EAGAIN || e == ETIMEDOUT) {
            Warn("the running instance does not answer");
            return Role::kNotDelivered;
        }
        *connectError = e;
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    std::size_t sent = 0;
    bool ok = true;
    while (ok && sent < message.size()) {
        const ssize_t n =
            ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            ok = WaitFor(fd, POLLOUT, deadline);
        } else {
            ok = false;
        }
    }
    ::shutdown(fd, SHUT_WR);
    unsigned char answer = 0;
    ssize_t got = 0;
    while (ok) {
        // A listener that closes without replying makes recv return 0, which ends the loop and
        // counts as not delivered.
        if (!WaitFor(fd, POLLIN, deadline)) break;
        got = ::recv(fd, &answer, 1, MSG_DONTWAIT);
        if (got >= 0 || (errno != EAGAIN && errno != EINTR)) break;
    }
    ::close(fd);
    if (ok && got == 1 && answer == 1) return Role::kForwarded;
    Warn("the running instance did not take the URLs");
    return Role::kNotDelivered;
}

bool SingleInstance::Listen(int* error) {
    sockaddr_un addr;
    FillAddress(path_, &addr);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        *error = errno;
        ::close(fd);
        return false;
    }
    struct stat st {};
    const int stop = ::eventfd(0, EFD_CLOEXEC);
    // The mode is narrowed before listen, as connects are refused until then. The inode is noted
    // for the destructor, which compares it before removing the file.
    if (::chmod(path_.c_str(), 0600) != 0 || ::lstat(path_.c_str(), &st) != 0 ||
        ::listen(fd, 8) != 0 || stop < 0) {
        *error = errno;
        ::unlink(path_.c_str());
        ::close(fd);
        if (stop >= 0) ::close(stop);
        return false;
    }
    // The descriptors must be stored before the thread starts, because Serve reads them at once.
    listenFd_ = fd;
    stopFd_ = stop;
    socketInode_ = st.st_ino;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void SingleInstance::Serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            Warn("stopped listening: " + ErrnoText(errno));
            return;
        }
        // Stopping goes before a waiting connection. The eventfd is never read, so it stays
        // signalled.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        // Non-blocking, so that a silent peer makes recv return EAGAIN in Answer and the wait
        // falls to WaitFor with its deadline.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        Answer(fd);
        ::close(fd);
    }
}

// One connection: check the peer, read its whole message, answer, hand the URLs over.
void SingleInstance::Answer(int fd) {
    ucred peer{};
    socklen_t len = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
        Warn("dropped a message from another user");
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    std::string in;
    char buf[16384];
    bool complete = false;
    while (in.size() <= kMaxMessage) {
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        // The sender shuts down its writing side after the last byte, and that end of stream is
        // the only sign of a complete message.
        if (n == 0) {
            complete = true;
            break;
        }
        if (n > 0) {
            in.append(buf, static_cast<std::size_t>(n));
        } else if (errno == EINTR || (errno == EAGAIN && WaitFor(fd, POLLIN, deadline))) {
            continue;
        } else {
            break;
        }
    }
    std::string why = complete                  ? ""
                      : in.size() > kMaxMessage ? "message too long"
                                                : "message incomplete";
    std::optional<std::vector<std::string>> urls;
    if (complete) urls = Decode(in, &why);
    if (!urls) Warn("dropped a message: " + why);
    const unsigned char answer = urls ? 1 : 0;
    (void)::send(fd, &answer, 1, MSG_NOSIGNAL);
    if (!urls) return;
    // Runs after the reply, so 1 means decoded and queued, not opened. The weak pointer lets a
    // block that outlives this object do nothing.
    core::MainQueue::Main().Async([hooks = std::weak_ptr<Hooks>(hooks_), urls = std::move(*urls)] {
        auto h = hooks.lock();
        if (!h) return;
        if (ui::Application* app = ui::Application::Shared()) {
            for (const auto& u : urls) app->OpenUrl(u);
        }
        if (h->raise) h->raise();
    });
}

}  // namespace host
