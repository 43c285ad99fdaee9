#pragma once

// The thread behind a UrlLoader: one libcurl multi handle driving every running task of that
// loader. UrlLoader and UrlTask are its only users.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/UrlError.h"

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

    // The URL policy: nullopt when the URL may be loaded, else the refusal (kSecureConnectionRequired
    // for plain http to a non-loopback host or user information, kUnknown for a URL libcurl
    // cannot parse or a scheme other than http and https).
    static std::optional<UrlError> CheckUrl(std::string_view url);
    // "localhost", 127.0.0.0/8 or ::1 (with or without brackets).
    static bool IsLoopbackHost(std::string_view host);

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
