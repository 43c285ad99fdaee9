#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace store {

// Copies a store's write-ahead log back into its file on a thread of its own, through a
// connection of its own, so that a save returns once its commit is on disk instead of also
// waiting for that copy and its flush. Requests made while a copy runs are coalesced into one
// more. A copy never waits for anyone (SQLite's passive checkpoint): the next writer restarts
// the log from its beginning once everything in it was copied.
class Checkpointer {
  public:
    explicit Checkpointer(std::filesystem::path path);
    // Lets a running copy finish, then closes the connection.
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Any thread.
    void Request();
    // Returns once no copy is requested or running.
    void Wait();

  private:
    void Run();

    std::filesystem::path path_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    bool requested_ = false, running_ = false, stopping_ = false;
    std::thread thread_;
};

}  // namespace store
