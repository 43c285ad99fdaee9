#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace store::testing {

// While alive, every SQLite connection opened in this process goes through the system's own file
// layer with one thing less: no shared memory, as on a file system that offers none. The
// write-ahead log is then refused and a store keeps the rollback journal, whose commit locks the
// whole file. It can also tell when a thread's commit begins to flush, with the write lock taken,
// or hold it there (WatchCommits), and counts the waits for a lock of the thread that made it.
class JournalOnlyVfs {
  public:
    JournalOnlyVfs() : main_(std::this_thread::get_id()) {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "journal-only";
        vfs_.pNext = nullptr;
        vfs_.xOpen = &Open;
        vfs_.xDelete = [](sqlite3_vfs*, const char* name, int dirSync) {
            return Self().real_->xDelete(Self().real_, name, dirSync);
        };
        vfs_.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return Self().real_->xAccess(Self().real_, name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
            return Self().real_->xFullPathname(Self().real_, name, n, out);
        };
        vfs_.xRandomness = [](sqlite3_vfs*, int n, char* out) {
            return Self().real_->xRandomness(Self().real_, n, out);
        };
        vfs_.xSleep = [](sqlite3_vfs*, int micros) {
            if (std::this_thread::get_id() == Self().main_) ++Self().mainSleeps_;
            return Self().real_->xSleep(Self().real_, micros);
        };
        vfs_.xCurrentTime = [](sqlite3_vfs*, double* out) {
            return Self().real_->xCurrentTime(Self().real_, out);
        };
        vfs_.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
            return Self().real_->xGetLastError(Self().real_, n, out);
        };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
            return Self().real_->xCurrentTimeInt64(Self().real_, out);
        };
        vfs_.xSetSystemCall = nullptr;
        vfs_.xGetSystemCall = nullptr;
        vfs_.xNextSystemCall = nullptr;
        vfs_.iVersion = 2;
        instance_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~JournalOnlyVfs() {
        ReleaseCommits();
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
        instance_ = nullptr;
    }
    JournalOnlyVfs(const JournalOnlyVfs&) = delete;
    JournalOnlyVfs& operator=(const JournalOnlyVfs&) = delete;

    // From now on, a flush asked for by a thread other than the one that made this is counted
    // (a commit in the rollback journal's mode flushes its journal first, once it holds the
    // file's exclusive lock) and, with `hold`, waits until ReleaseCommits.
    void WatchCommits(bool hold) {
        std::lock_guard lock(mutex_);
        holding_ = hold;
        flushes_ = 0;
    }
    // Waits until a flush watched for has begun (at most a minute); false when none came.
    bool WaitForCommit() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return flushes_ > 0; });
    }
    void ReleaseCommits() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        changed_.notify_all();
    }
    // How many times the thread that made this slept waiting for a lock.
    int MainThreadSleeps() const { return mainSleeps_; }

  private:
    static JournalOnlyVfs& Self() { return *instance_; }

    // The methods of a file of the system's layer, without shared memory or memory mapping, and
    // with the flush that can be held.
    const sqlite3_io_methods* Without(const sqlite3_io_methods* methods) {
        std::lock_guard lock(mutex_);
        for (auto& [from, to] : methods_) {
            if (from == methods) return &to;
        }
        sqlite3_io_methods copy = *methods;
        copy.iVersion = 1;
        copy.xShmMap = nullptr;
        copy.xShmLock = nullptr;
        copy.xShmBarrier = nullptr;
        copy.xShmUnmap = nullptr;
        copy.xFetch = nullptr;
        copy.xUnfetch = nullptr;
        copy.xSync = &Sync;
        methods_.emplace_back(methods, copy);
        return &methods_.back().second;
    }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        JournalOnlyVfs& self = Self();
        int rc = self.real_->xOpen(self.real_, name, file, flags, outFlags);
        if (file->pMethods) file->pMethods = self.Without(file->pMethods);
        return rc;
    }

    static int Sync(sqlite3_file* file, int flags) {
        JournalOnlyVfs& self = Self();
        const sqlite3_io_methods* real = nullptr;
        {
            std::unique_lock lock(self.mutex_);
            for (auto& [from, to] : self.methods_) {
                if (&to == file->pMethods) real = from;
            }
            if (std::this_thread::get_id() != self.main_) {
                ++self.flushes_;
                self.changed_.notify_all();
                self.changed_.wait(lock, [&] { return !self.holding_; });
            }
        }
        return real->xSync(file, flags);
    }

    static inline JournalOnlyVfs* instance_ = nullptr;
    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
    std::thread::id main_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    int flushes_ = 0;
    std::atomic<int> mainSleeps_{0};
    // The system's methods and their copy handed out (a deque: never moved once handed out).
    std::deque<std::pair<const sqlite3_io_methods*, sqlite3_io_methods>> methods_;
};

}  // namespace store::testing
