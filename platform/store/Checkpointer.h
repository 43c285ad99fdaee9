#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

typedef struct sqlite3 sqlite3;

namespace store {

// Copies a store's write-ahead log back into its file on a thread of its own, through a
// connection of its own, so that a save returns once its commit is on disk instead of also
// waiting for that copy and its flush. Requests made while a copy runs are coalesced into one
// more. A copy never waits for anyone (SQLite's passive checkpoint): the next writer restarts
// the log from its beginning once everything in it was copied.
class Checkpointer {
  public:
    // A copy is asked for once the log holds 4,096,000 bytes (SQLite's default of 1,000 pages of
    // 4 KB) ...
    static constexpr int kCheckpointBytes = 1000 * 4096;
    // ... and done by the save itself past four times that: the copies could not keep up (saves
    // back to back, each appending while the copy of the one before runs) or a reader holds
    // them back, and the log must not grow without end.
    static constexpr int kLogLimitBytes = 4 * kCheckpointBytes;

    Checkpointer(std::filesystem::path path, int pageSize);
    // Lets a running copy finish, then closes the connection.
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // The saving connection's part, after each commit (outside its write lock): `pages` is the
    // log's size.
    void Committed(sqlite3* db, const char* schema, int pages);

  private:
    void Request();
    // Returns once no copy is requested or running.
    void Wait();
    void Run();

    std::filesystem::path path_;
    int checkpointPages_, limitPages_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    bool requested_ = false, running_ = false, stopping_ = false;
    std::thread thread_;
};

}  // namespace store
