#include "platform/store/Checkpointer.h"

#include <sqlite3.h>

#include <string>

#include "platform/core/Log.h"

namespace store {

Checkpointer::Checkpointer(std::filesystem::path path, int pageSize)
    : path_(std::move(path)),
      checkpointPages_(kCheckpointBytes / pageSize),
      limitPages_(kLogLimitBytes / pageSize) {
    thread_ = std::thread([this] { Run(); });
}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Checkpointer::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_one();
}

void Checkpointer::Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !requested_ && !running_; });
}

void Checkpointer::Committed(sqlite3* db, const char* schema, int pages) {
    if (pages >= limitPages_) {
        // Once the running copy is done, this one takes the rest; the next save then starts the
        // log over.
        Wait();
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= checkpointPages_) {
        Request();
    }
}

void Checkpointer::Run() {
    sqlite3* db = nullptr;
    bool warned = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        if (stopping_) break;
        requested_ = false;
        running_ = true;
        lock.unlock();
        std::string why;
        if (!db) {
            // Opened on first use, off the main thread. The read makes the connection find the
            // file's log (a checkpoint alone would see none).
            if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                sqlite3_busy_timeout(db, 2000) != SQLITE_OK ||
                sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
                why = db ? sqlite3_errmsg(db) : "out of memory";
                sqlite3_close_v2(db);
                db = nullptr;
            }
        }
        if (db) {
            int rc =
                sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            // Busy: another connection is copying.
            if (rc != SQLITE_OK && rc != SQLITE_BUSY) why = sqlite3_errmsg(db);
        }
        // The saves then copy the log themselves once it grows past its limit.
        if (!why.empty() && !warned) {
            warned = true;
            core::Log::Warning("store " + path_.string() + ": background checkpoint failed (" +
                               why + ")");
        }
        lock.lock();
        running_ = false;
        idle_.notify_all();
    }
    lock.unlock();
    if (db) sqlite3_close_v2(db);
}

}  // namespace store
