#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/KeptAside.h"
#include "platform/core/Utf8.h"

namespace core {

namespace fs = std::filesystem;

namespace {

std::atomic<AtomicFile::Step> g_failAt{AtomicFile::Step::kNone};

// Bounded: a folder holding this many files of one name is not one to fill further.
constexpr int kMaxNextFreeAttempts = 1000;

bool Injected(AtomicFile::Step step) {
    return g_failAt.load() == step;
}

bool Fail(std::error_code* error, int err) {
    if (error) *error = std::error_code(err, std::generic_category());
    return false;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The replaced file's last reference is dropped on a thread of its own (held across the rename
// through an O_PATH descriptor). Freeing the old file took milliseconds inside the rename, the
// writer waiting: for a file of megabytes its cached pages and blocks, for any file the journal
// while the disk is busy (a 1 KB file's release waited 2-3 ms).
void Release(int fd) {
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);  // no thread to be had: the writer frees it after all
    }
}

void SyncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves the finished temporary file to `path` without ever replacing what is there. Where the
// filesystem has no RENAME_NOREPLACE, a hard link (which fails on an existing name) does it.
int RenameNoReplace(const std::string& tmp, const fs::path& path) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(tmp.c_str(), path.c_str()) != 0) return errno;
    ::unlink(tmp.c_str());
    return 0;
}

// Temporaries are named "<prefix><writer's process id>-XXXXXX". One whose writer is gone (killed
// during a write) is removed; one of a live process, this one included, is left alone. A process
// id taken over by a new process only delays the removal.
void RemoveStaleTemporaries(const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        if (!leaf.starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(leaf).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == std::string_view::npos || rest.size() != dash + 7) continue;
        pid_t pid = 0;
        const auto [stop, err] = std::from_chars(rest.data(), rest.data() + dash, pid);
        if (err != std::errc() || stop != rest.data() + dash || pid <= 0) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlink(it->path().c_str());
    }
}

// Read, not set and restored: umask() would change it for every thread meanwhile. Where the
// process's status does not show it, the strictest.
mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) != 0) continue;
        return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
    }
    return 0077;
}

}  // namespace

bool AtomicFile::Write(const fs::path& path, std::string_view bytes, std::error_code* error,
                       NewFile newFile) {
    return WriteFile(path, bytes, error, true, true, newFile);
}

bool AtomicFile::WriteUnflushed(const fs::path& path, std::string_view bytes,
                                std::error_code* error) {
    return WriteFile(path, bytes, error, true, false, NewFile::kPrivate);
}

bool AtomicFile::WriteNew(const fs::path& path, std::string_view bytes, std::error_code* error,
                          NewFile newFile) {
    return WriteFile(path, bytes, error, false, true, newFile);
}

std::optional<fs::path> AtomicFile::WriteNextFree(const fs::path& path, std::string_view bytes,
                                                  std::error_code* error, NewFile newFile) {
    std::error_code ec;
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    for (int n = 1; n <= kMaxNextFreeAttempts; ++n) {
        fs::path target = path;
        if (n > 1) {
            const std::string counter = " (" + std::to_string(n) + ")";
            const std::size_t room =
                kMaxNameBytes - std::min(kMaxNameBytes, counter.size() + extension.size());
            target.replace_filename(std::string(Utf8::Prefix(stem, room)) + counter + extension);
        }
        if (WriteNew(target, bytes, &ec, newFile)) {
            if (error) error->clear();
            return target;
        }
        if (ec != std::errc::file_exists) break;
    }
    if (error) *error = ec;
    return std::nullopt;
}

bool AtomicFile::WriteFile(const fs::path& path, std::string_view bytes, std::error_code* error,
                           bool replace, bool flush, NewFile newFile) {
    Stream out(path, replace, flush, newFile);
    const bool ok = out.Append(bytes) && out.Commit();
    if (error) *error = out.Error();
    return ok;
}

AtomicFile::Stream::Stream(const fs::path& path, bool replace, bool flush, NewFile newFile)
    : path_(path), replace_(replace), flush_(flush) {
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The temporary name is "." name ".tmp-" pid "-XXXXXX"; a long name is cut (on a character
    // boundary) so that the extra bytes never push it past the 255-byte name limit.
    const std::string pid = std::to_string(::getpid());
    const std::size_t room = kMaxNameBytes - (1 + 5 + pid.size() + 7);
    std::string name = path.filename().string();
    if (name.size() > room) {
        std::size_t end = room;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        name.resize(end);
    }
    std::string prefix = ".";  // appended, not "." + …, which trips a false -Wrestrict in GCC 12
    prefix += name;
    prefix += ".tmp-";
    RemoveStaleTemporaries(dir, prefix);
    std::string tmpl = (dir / (prefix + pid + "-XXXXXX")).string();
    std::vector<char> tmpName(tmpl.begin(), tmpl.end());
    tmpName.push_back('\0');

    if (Injected(Step::kCreateTemp)) {
        Fail(EACCES);
        return;
    }
    fd_ = ::mkostemp(tmpName.data(), O_CLOEXEC);
    if (fd_ < 0) {
        Fail(errno);
        return;
    }
    tmp_ = tmpName.data();
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd_, old.st_mode & 07777);
    } else if (newFile == NewFile::kUser) {
        ::fchmod(fd_, 0666 & ~ProcessUmask());
    }
}

AtomicFile::Stream::~Stream() {
    if (!done_) Fail(ECANCELED);
}

bool AtomicFile::Stream::Fail(int err) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tmp_.empty()) ::unlink(tmp_.c_str());
    tmp_.clear();
    error_ = std::error_code(err, std::generic_category());
    done_ = true;
    return false;
}

bool AtomicFile::Stream::Append(std::string_view bytes) {
    if (done_) return false;
    if (Injected(Step::kWrite)) return Fail(ENOSPC);
    if (!WriteAll(fd_, bytes)) return Fail(errno);
    // Starts the disk on this piece while the caller makes the next one. Only a start: its
    // errors, if any, come back from the flush in Commit, which decides.
    if (flush_ && !bytes.empty()) {
        ::sync_file_range(fd_, written_, static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
    }
    written_ += static_cast<long long>(bytes.size());
    return true;
}

bool AtomicFile::Stream::Commit() {
    if (done_) return false;
    if (Injected(Step::kSync)) return Fail(EIO);
    if (flush_ && ::fsync(fd_) != 0) return Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(errno);
    int err = 0;
    int old = -1;
    if (Injected(Step::kRename)) {
        err = EXDEV;
    } else if (replace_) {
        old = ::open(path_.c_str(), O_PATH | O_CLOEXEC);
        err = ::rename(tmp_.c_str(), path_.c_str()) == 0 ? 0 : errno;
    } else {
        err = RenameNoReplace(tmp_, path_);
    }
    if (err != 0) {
        if (old >= 0) ::close(old);
        return Fail(err);
    }
    done_ = true;
    if (flush_) SyncFolder(path_.has_parent_path() ? path_.parent_path() : fs::path("."));
    Release(old);
    return true;
}

std::optional<std::string> AtomicFile::Read(const fs::path& path, std::error_code* error,
                                            std::size_t maxBytes, struct stat* info) {
    if (error) error->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Fail(error, errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        Fail(error, errno);
        ::close(fd);
        return std::nullopt;
    }
    if (info) *info = st;
    auto refuse = [&](int err) -> std::optional<std::string> {
        Fail(error, err);
        ::close(fd);
        return std::nullopt;
    };
    if (!S_ISREG(st.st_mode)) return refuse(EINVAL);
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return refuse(EFBIG);
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refuse(errno);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > maxBytes) return refuse(EFBIG);  // grew while being read
    }
    ::close(fd);
    return out;
}

std::optional<fs::path> AtomicFile::KeepAside(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    const std::string base = path.filename().string() + ".broken-" + stamp;
    for (int i = 0; i < 1000; ++i) {
        fs::path target = path.parent_path() / (i == 0 ? base : base + "-" + std::to_string(i));
        if (fs::exists(target, ec)) continue;
        // Never overwrites an aside file that appeared meanwhile.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            KeptAside::Record(path, target);
            return target;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

AtomicFile::ScopedFailure::ScopedFailure(Step step) : previous_(g_failAt.exchange(step)) {}

AtomicFile::ScopedFailure::~ScopedFailure() {
    g_failAt.store(previous_);
}

}  // namespace core
