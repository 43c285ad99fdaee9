#pragma once

// The thread behind a UrlLoader: one libcurl multi handle driving every running task of that
// loader, started with the first task (which loads libcurl). UrlLoader and UrlTask are its only
// users.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

class UrlTask;

class UrlWorker {
  public:
    UrlWorker();
    // Stops the transfers, wakes and joins the thread; posts nothing.
    ~UrlWorker();
    UrlWorker(const UrlWorker&) = delete;
    UrlWorker& operator=(const UrlWorker&) = delete;

    void Start(std::shared_ptr<UrlTask> task);
    void Cancel(std::uint64_t identifier);

  private:
    struct Transfer;
    void Run();

    std::mutex mutex_;
    std::vector<std::shared_ptr<UrlTask>> incoming_;
    std::vector<std::uint64_t> cancels_;
    bool stop_ = false;
    void* multi_ = nullptr;  // CURLM*, made with the thread
    std::condition_variable started_;
    std::thread thread_;
};

}  // namespace core
