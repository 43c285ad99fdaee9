/*
 * Takes one request from suspended to completed. Resume checks the URL and hands the task to the
 * worker; a result, a refusal and a cancellation all go through PostOutcome to the main queue,
 * where Deliver lets the first one run the completion. mutex_ guards the state, the cancelled
 * flag, the completion and the work token, and is released before the worker or the completion is
 * called.
 */
#include "platform/core/UrlTask.h"

#include <utility>

#include "platform/core/MainQueue.h"
#include "platform/core/UrlLoader.h"
#include "platform/core/UrlWorker.h"

namespace core {

UrlTask::UrlTask(std::weak_ptr<UrlWorker> worker, std::uint64_t identifier, UrlRequest request,
                 Completion completion)
    : worker_(std::move(worker)),
      identifier_(identifier),
      request_(std::move(request)),
      completion_(std::move(completion)) {}

UrlTask::State UrlTask::GetState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void UrlTask::Resume() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::kSuspended) return;
        state_ = State::kRunning;
        work_ = MainQueue::Main().BeginBackgroundWork();
    }
    if (auto refusal = UrlLoader::CheckUrl(request_.url)) {
        PostOutcome({}, std::nullopt, std::move(refusal));
        return;
    }
    if (auto worker = worker_.lock()) worker->Start(shared_from_this());
}

void UrlTask::Cancel() {
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::kCompleted || cancelled_) return;
        cancelled_ = true;
        state_ = State::kCanceling;
    }
    // The worker drops the transfer without posting, so the outcome is posted here. If a result is
    // already queued, Deliver finds cancelled_ set and reports kCancelled for it.
    if (auto worker = worker_.lock()) worker->Cancel(identifier_);
    PostOutcome({}, std::nullopt, UrlError::FromCode(UrlError::kCancelled));
}

void UrlTask::PostOutcome(std::string body, std::optional<UrlResponse> response,
                          std::optional<UrlError> error) {
    std::shared_ptr<const void> work;
    {
        std::lock_guard lock(mutex_);
        work = std::move(work_);
    }
    // The worker is the loader's: once the loader is gone, nothing is called. The work token
    // rides along, so it is dropped only once the outcome is queued.
    MainQueue::Main().Async([self = shared_from_this(), worker = worker_, work = std::move(work),
                             body = std::move(body), response = std::move(response),
                             error = std::move(error)]() mutable {
        if (worker.expired()) return;
        self->Deliver(std::move(body), std::move(response), std::move(error));
    });
}

void UrlTask::Deliver(std::string body, std::optional<UrlResponse> response,
                      std::optional<UrlError> error) {
    Completion completion;
    bool cancelled;
    {
        std::lock_guard lock(mutex_);
        // A result and a cancellation may both be queued; the second one stops here.
        if (state_ == State::kCompleted) return;
        state_ = State::kCompleted;
        cancelled = cancelled_;
        // Moved out to run without the mutex: a completion that calls GetState or Cancel on this
        // task would otherwise deadlock.
        completion = std::move(completion_);
    }
    if (!completion) return;
    if (cancelled)
        completion({}, std::nullopt, UrlError::FromCode(UrlError::kCancelled));
    else
        completion(std::move(body), std::move(response), std::move(error));
}

}  // namespace core
