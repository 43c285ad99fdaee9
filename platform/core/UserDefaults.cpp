/*
 * Keeps settings in a property list file that several processes may share. Lookups reload the file
 * when its stamp has changed, then fall back to the registered defaults; the typed getters convert
 * what is found. Set, SetValues and Remove go through Mutate, which rereads the file under a lock
 * file, lays the pending changes over it and writes the result. Changes stay in pending_ until a
 * write succeeds, so after a failed write they still show in lookups and are tried again with the
 * next change. mutex_ guards this in-memory state.
 */
#include "platform/core/UserDefaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

namespace core {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "defaults.plist";

// Built on first use, so a call during static initialization already finds it.
std::mutex& StandardMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<UserDefaults>& StandardSlot() {
    static std::shared_ptr<UserDefaults> slot;
    return slot;
}

// Holds an exclusive flock on "<file>.lock" for the lifetime of the object.
class FileLock {
  public:
    explicit FileLock(const fs::path& file) {
        const std::string lockName = file.string() + ".lock";
        // Without O_CLOEXEC a program started meanwhile would inherit the descriptor and keep the
        // lock after this object closed its own.
        fd_ = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        // A wait interrupted by a signal is resumed. Any other error leaves the lock unheld, and
        // Mutate then does not write the file.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// The shortest text that reads back as the same double, whatever the locale: 0.1 gives "0.1" and
// 2.0 gives "2".
std::string DecimalText(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

}  // namespace

// A replaced file normally shows in the inode and an edit in place in the size or times, so an
// equal stamp is taken as unchanged content.
UserDefaults::Stamp UserDefaults::StampOf(const struct stat& st) {
    return Stamp{static_cast<unsigned long long>(st.st_dev),
                 static_cast<unsigned long long>(st.st_ino),
                 static_cast<unsigned long long>(st.st_size),
                 st.st_mtim.tv_sec,
                 st.st_mtim.tv_nsec,
                 st.st_ctim.tv_sec,
                 st.st_ctim.tv_nsec,
                 true};
}

UserDefaults::Stamp UserDefaults::StampOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return Stamp{};
    return StampOf(st);
}

// Without a config directory the path is empty: the store then works in memory only and its
// setters return false.
UserDefaults& UserDefaults::Standard() {
    std::lock_guard lock(StandardMutex());
    auto& slot = StandardSlot();
    if (!slot) {
        auto dir = Paths::Config();
        slot = std::make_shared<UserDefaults>(dir ? *dir / kFileName : fs::path());
    }
    return *slot;
}

void UserDefaults::ReloadStandard() {
    std::lock_guard lock(StandardMutex());
    // Kept alive on purpose: code may still hold a reference to the old store.
    static std::vector<std::shared_ptr<UserDefaults>> retired;
    if (StandardSlot()) retired.push_back(std::move(StandardSlot()));
    StandardSlot().reset();
}

// Each call makes a separate store, so two stores of one name share only the file. Their writes do
// not wait for the disk.
std::shared_ptr<UserDefaults> UserDefaults::Suite(std::string_view name) {
    auto dir = Paths::Group(name);
    if (!dir) return nullptr;
    return std::make_shared<UserDefaults>(*dir / kFileName, Flush::kNoWait);
}

UserDefaults::UserDefaults(fs::path file, Flush flush) : file_(std::move(file)), flush_(flush) {}

// Merged key by key, the later registration winning. These values are never written to the file.
void UserDefaults::RegisterDefaults(const Value::Dictionary& values) {
    std::lock_guard lock(mutex_);
    for (const auto& [k, v] : values) registered_[k] = v;
}

UserDefaults::Disk UserDefaults::ReadDisk() const {
    Disk disk;
    if (file_.empty()) return disk;
    // Only a regular file of a sane size is read (without blocking on a FIFO in its place);
    // anything else opened is a broken store. A file that cannot be opened is an empty store.
    struct stat st {};
    auto read = AtomicFile::Read(file_, nullptr, kMaxFileBytes, &st);
    // An opened file has type bits in st_mode, so zero means it was not opened.
    const bool opened = st.st_mode != 0;
    // Taken from the opened file rather than a second stat, so the stamp belongs to the bytes read
    // even if the file is replaced meanwhile.
    if (opened) disk.stamp = StampOf(st);
    if (!read) {
        disk.broken = opened;
        return disk;
    }
    const std::string& bytes = *read;
    auto value = PropertyList::Decode(bytes);
    // A readable list whose root is not a dictionary counts as broken too.
    if (value && value->AsDictionary()) {
        disk.values = std::move(*value->AsDictionary());
    } else {
        disk.broken = true;
    }
    return disk;
}

void UserDefaults::ApplyPendingLocked(Value::Dictionary& values) const {
    // An entry without a value marks a removal; without it the key would come back from the disk.
    for (const auto& [k, v] : pending_) {
        if (v) {
            values[k] = *v;
        } else {
            values.erase(k);
        }
    }
}

void UserDefaults::RefreshLocked() const {
    if (file_.empty()) {
        loaded_ = true;
        return;
    }
    // An unchanged file costs one stat per lookup and is not parsed again.
    if (loaded_ && StampOf(file_) == stamp_) return;
    // A broken file reads as empty here and is left in place; Mutate is what moves it aside.
    Disk disk = ReadDisk();
    values_ = std::move(disk.values);
    ApplyPendingLocked(values_);
    stamp_ = disk.stamp;
    loaded_ = true;
}

// Stored and pending values hide registered ones, so a removed key shows its registered value
// again.
std::optional<Value> UserDefaults::LookupLocked(const std::string& key) const {
    RefreshLocked();
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return std::nullopt;
}

std::optional<Value> UserDefaults::Object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return LookupLocked(key);
}

bool UserDefaults::Bool(const std::string& key) const {
    auto v = Object(key);
    if (!v) return false;
    if (auto b = v->AsBool()) return *b;
    if (auto i = v->AsInteger()) return *i != 0;
    // NaN compares unequal to 0.0 and would otherwise count as true.
    if (auto d = v->AsReal()) return *d != 0.0 && !std::isnan(*d);
    return false;
}

std::int64_t UserDefaults::Integer(const std::string& key) const {
    auto v = Object(key);
    if (!v) return 0;
    if (auto i = v->AsInteger()) return *i;
    if (auto b = v->AsBool()) return *b ? 1 : 0;
    if (auto d = v->AsReal()) {
        if (std::isnan(*d)) return 0;
        // The largest int64 has no exact double, so this is one above it. Values at or past either
        // bound are clamped, because casting an out-of-range double is undefined; the rest
        // truncate toward zero, -2.7 giving -2.
        constexpr double kMax = 9223372036854775807.0;  // rounds to 2^63
        if (*d >= kMax) return std::numeric_limits<std::int64_t>::max();
        if (*d <= -kMax) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(*d);
    }
    return 0;
}

double UserDefaults::Double(const std::string& key) const {
    auto v = Object(key);
    if (!v) return 0.0;
    if (auto d = v->AsReal()) return *d;
    // Integers beyond 2^53 may be rounded here.
    if (auto i = v->AsInteger()) return static_cast<double>(*i);
    if (auto b = v->AsBool()) return *b ? 1.0 : 0.0;
    return 0.0;
}

float UserDefaults::Float(const std::string& key) const {
    return static_cast<float>(Double(key));
}

std::optional<std::string> UserDefaults::String(const std::string& key) const {
    auto v = Object(key);
    if (!v) return std::nullopt;
    if (auto s = v->AsString()) return *s;
    if (auto i = v->AsInteger()) return std::to_string(*i);
    if (auto d = v->AsReal()) return DecimalText(*d);
    if (auto b = v->AsBool()) return std::string(*b ? "1" : "0");
    return std::nullopt;
}

std::optional<std::string> UserDefaults::Data(const std::string& key) const {
    auto v = Object(key);
    if (!v) return std::nullopt;
    if (auto d = v->AsData()) return d->bytes;
    return std::nullopt;
}

bool UserDefaults::Set(const std::string& key, Value value) {
    return Mutate({{key, std::move(value)}});
}

// One Mutate call for the whole set: the file is written once, and one value that cannot be
// encoded turns down all of them.
bool UserDefaults::SetValues(const Value::Dictionary& values) {
    return Mutate(std::map<std::string, std::optional<Value>>(values.begin(), values.end()));
}

bool UserDefaults::Remove(const std::string& key) {
    return Mutate({{key, std::nullopt}});
}

// Returns true only when the file was written. After a refusal by Encodable nothing has been
// taken; after any other false the changes remain in pending_ and lookups see them.
bool UserDefaults::Mutate(const std::map<std::string, std::optional<Value>>& changes) {
    // What the reader would turn down is never taken: one such value would make the whole file
    // unreadable, and the next write would then start an empty store.
    Value::Dictionary added;
    for (const auto& [key, value] : changes) {
        if (value) added.emplace(key, *value);
    }
    if (!PropertyList::Encodable(Value(std::move(added)))) return false;

    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : changes) pending_[key] = value;
    if (file_.empty()) {
        RefreshLocked();
        ApplyPendingLocked(values_);
        return false;
    }

    // Held until return, so that reading, merging and writing are one step for other processes
    // using this lock.
    FileLock fileLock(file_);
    // Under the lock: start from what is on disk now, so another process's keys survive.
    Disk disk = ReadDisk();
    if (disk.broken) {
        if (auto aside = AtomicFile::KeepAside(file_)) {
            Log::Warning("user defaults: " + file_.string() + " could not be read; kept as " +
                         aside->string());
        } else {
            // Never replace a file we could not read and could not move away.
            values_ = std::move(disk.values);
            ApplyPendingLocked(values_);
            // The stamp of the broken file is kept, so lookups show the pending changes alone
            // until that file changes.
            stamp_ = disk.stamp;
            loaded_ = true;
            return false;
        }
        disk.values.clear();
    }
    Value::Dictionary merged = std::move(disk.values);
    ApplyPendingLocked(merged);

    const std::string bytes = PropertyList::EncodeXml(Value(merged));
    // Without the lock nothing is written: a change made by another process after ReadDisk could
    // be lost.
    bool written =
        fileLock.Held() && (flush_ == Flush::kWait ? AtomicFile::Write(file_, bytes)
                                                   : AtomicFile::WriteUnflushed(file_, bytes));
    values_ = std::move(merged);
    loaded_ = true;
    if (written) {
        pending_.clear();
        stamp_ = StampOf(file_);  // no other writer can come between: we hold the lock
    } else {
        // Keeps the stamp of what was read, so a later change by another process is noticed and
        // reloaded with pending_ on top.
        stamp_ = disk.stamp;
    }
    return written;
}

}  // namespace core
