#pragma once

// Usage:
//   core::UrlLoader loader;   // one worker thread, started with the first task
//   auto task = loader.DataTask(request, completion);
//   task->Resume();
// Destroying the loader cancels its tasks and calls none of their completions.
//
// The policy is fixed: https with verified certificates (TLS 1.2 or newer), plain http only to a
// loopback host, no user information in URLs, no redirects followed, capped answers, proxies from
// the environment except for loopback hosts, no cookies, cache or compression, nothing logged.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/UrlError.h"
#include "platform/core/UrlRequest.h"
#include "platform/core/UrlTask.h"

namespace core {

class UrlWorker;

class UrlLoader {
  public:
    UrlLoader();
    ~UrlLoader();
    UrlLoader(const UrlLoader&) = delete;
    UrlLoader& operator=(const UrlLoader&) = delete;

    // A suspended task; Resume starts it.
    std::shared_ptr<UrlTask> DataTask(UrlRequest request, UrlTask::Completion completion);

    // The URL policy: nullopt when the URL may be loaded, else the refusal:
    // kSecureConnectionRequired for plain http to a host off loopback or for user information,
    // kUnknown for a URL libcurl cannot parse or a scheme other than http and https.
    static std::optional<UrlError> CheckUrl(std::string_view url);
    // "localhost", 127.0.0.0/8 or ::1 (with or without brackets).
    static bool IsLoopbackHost(std::string_view host);

  private:
    std::shared_ptr<UrlWorker> worker_;
    std::uint64_t nextIdentifier_ = 1;
};

}  // namespace core
