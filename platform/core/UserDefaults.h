#pragma once

// Usage:
//   auto& defaults = core::UserDefaults::Standard();
//   defaults.RegisterDefaults({{"RoundTo", 2}, {"Theme", "default"}});   // never written
//   int64_t decimals = defaults.Integer("RoundTo");
//   defaults.Set("AlreadyRun", true);                                    // written at once
//   if (auto group = core::UserDefaults::Suite("group.com.brimloft.calculator"))
//       group->Set("last_lines", core::Value::FromBytes(bytes));
// Reads see what another process wrote (the file is re-read when it changed). Every write
// re-reads the file and rewrites it atomically under an advisory lock (flock on "<file>.lock"),
// so two processes writing different keys of one suite never lose each other's keys.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

struct stat;

namespace core {

class UserDefaults {
  public:
    // The standard store: <Paths::Config()>/defaults.plist. When that folder cannot be made, the
    // store lives in memory only and writes report false.
    static UserDefaults& Standard();
    // Forgets the standard store, so the next Standard() opens the file at the current location
    // (tests that switch TALLIVO_HOME). References to the old store stay valid.
    static void ReloadStandard();

    // A store file larger than this, or one that is no regular file (a FIFO, a device), reads
    // as broken: empty, and kept aside by the next write.
    static constexpr long long kMaxFileBytes = 16LL << 20;

    // A suite shared between processes: <Paths::Group(name)>/defaults.plist. nullptr when the
    // name is not a valid folder name or the folder cannot be made. Its writes do not wait for
    // the disk (each is still whole): what an app group holds is published again after every
    // change and rebuilt by the next run, and waiting cost the interface a frame.
    static std::shared_ptr<UserDefaults> Suite(std::string_view name);

    enum class Flush { kWait, kNoWait };
    // A store kept in `file` (an empty path: memory only).
    explicit UserDefaults(std::filesystem::path file, Flush flush = Flush::kWait);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Adds fallback values for keys that hold nothing; kept in memory only, merged with earlier
    // registrations (a later value for a key replaces the earlier one).
    void RegisterDefaults(const Value::Dictionary& values);

    // The stored value, else the registered one.
    std::optional<Value> Object(const std::string& key) const;

    // Typed reads. Missing or of a type that does not convert: false, 0, 0.0, nullopt.
    // Bool: booleans; numbers (non-zero is true).
    // Integer: integers; booleans (0/1); reals (toward zero, clamped to the int64 range).
    // Double/Float: reals; integers; booleans.
    // String: texts; numbers as their decimal text (2 → "2", 0.1 → "0.1", true → "1").
    // Data: data only.
    bool Bool(const std::string& key) const;
    std::int64_t Integer(const std::string& key) const;
    double Double(const std::string& key) const;
    float Float(const std::string& key) const;
    std::optional<std::string> String(const std::string& key) const;
    std::optional<std::string> Data(const std::string& key) const;

    // Stores a value and writes the file. The value is kept in memory even when the write fails
    // (false), and goes to disk with the next write that succeeds. A value the file could not
    // give back (see PropertyList::Encodable: too deep, a NUL in a text or key) is refused:
    // false, nothing stored.
    bool Set(const std::string& key, Value value);
    // Several keys in one write (one lock, one file replacement).
    bool SetValues(const Value::Dictionary& values);
    bool Remove(const std::string& key);

    const std::filesystem::path& File() const { return file_; }

  private:
    struct Stamp {
        unsigned long long dev = 0, ino = 0, size = 0;
        long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    struct Disk {
        Stamp stamp;
        Value::Dictionary values;
        bool broken = false;  // the file exists but is no property-list dictionary
    };

    static Stamp StampOf(const struct stat& st);
    static Stamp StampOf(const std::filesystem::path& file);
    bool Mutate(const std::map<std::string, std::optional<Value>>& changes);
    Disk ReadDisk() const;
    void RefreshLocked() const;
    void ApplyPendingLocked(Value::Dictionary& values) const;
    std::optional<Value> LookupLocked(const std::string& key) const;

    std::filesystem::path file_;
    Flush flush_;
    mutable std::mutex mutex_;
    mutable Value::Dictionary values_;  // disk content plus pending changes
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    Value::Dictionary registered_;
    std::map<std::string, std::optional<Value>> pending_;  // not yet on disk; nullopt: removal
};

}  // namespace core
