#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace core {

// One writer per home: the process that holds the lock on a data folder is the only one that
// writes under it. The lock is an flock on the folder itself, so there is no file to make (a
// read-only home locks as well) and none left behind: it goes with the process, however that
// ends.
//
//   core::HomeLock home(*core::Paths::Data(), std::chrono::seconds(3));
//   if (home.GetStatus() == core::HomeLock::Status::kInUse) return Refuse();
class HomeLock {
  public:
    enum class Status {
        kHeld,         // this process writes the home
        kInUse,        // another process holds it
        kUnavailable,  // the folder cannot be locked (Problem says why)
    };

    // Tries for up to `patience`: a process that has just quit may still be closing its files.
    HomeLock(const std::filesystem::path& folder, std::chrono::milliseconds patience);
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    Status GetStatus() const { return status_; }
    const std::string& Problem() const { return problem_; }

  private:
    int fd_ = -1;
    Status status_ = Status::kUnavailable;
    std::string problem_;
};

}  // namespace core
