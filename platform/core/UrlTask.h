#pragma once

// Usage:
//   auto task = loader.DataTask(request, [](std::string body, std::optional<core::UrlResponse>
//   response,
//                                            std::optional<core::UrlError> error) { ... });
//   task->Resume();   // the completion runs later, on the main queue
//   task->Cancel();   // it then completes once with UrlError::kCancelled

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/UrlError.h"
#include "platform/core/UrlRequest.h"
#include "platform/core/UrlResponse.h"

namespace core {

class UrlWorker;

// One request of a UrlLoader. Its completion runs exactly once, on the main queue, unless the
// loader is destroyed first (then never).
class UrlTask : public std::enable_shared_from_this<UrlTask> {
  public:
    enum class State { kSuspended, kRunning, kCanceling, kCompleted };
    using Completion = std::function<void(std::string body, std::optional<UrlResponse> response,
                                          std::optional<UrlError> error)>;

    UrlTask(std::weak_ptr<UrlWorker> worker, std::uint64_t identifier, UrlRequest request,
            Completion completion);
    UrlTask(const UrlTask&) = delete;
    UrlTask& operator=(const UrlTask&) = delete;

    // Starts the transfer (once; later calls do nothing).
    void Resume();
    // Stops the transfer wherever it is; the completion then reports kCancelled, even when the
    // answer had already arrived. Does nothing once completed. Any thread.
    void Cancel();

    State GetState() const;
    std::uint64_t Identifier() const { return identifier_; }
    const UrlRequest& Request() const { return request_; }

    // The worker's side: hands the outcome to the main queue, where Deliver runs.
    void PostOutcome(std::string body, std::optional<UrlResponse> response,
                     std::optional<UrlError> error);

  private:
    // Main thread: runs the completion unless it already ran; a cancelled task reports
    // kCancelled whatever arrived.
    void Deliver(std::string body, std::optional<UrlResponse> response,
                 std::optional<UrlError> error);

    std::weak_ptr<UrlWorker> worker_;
    const std::uint64_t identifier_;
    const UrlRequest request_;
    mutable std::mutex mutex_;
    State state_ = State::kSuspended;
    bool cancelled_ = false;
    Completion completion_;
    // Held from Resume until the outcome is posted.
    std::shared_ptr<const void> work_;
};

}  // namespace core
