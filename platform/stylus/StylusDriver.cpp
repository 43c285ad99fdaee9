/*
 * Turns pen events into manager state, notices and shortcut calls. Connecting or disconnecting
 * updates the shared manager first and then queues a status notice on the main queue. A button
 * press looks up its shortcut and runs the action on one dedicated thread, while the caller waits
 * for it to finish. Without a shared manager, these events do nothing.
 */
#include "platform/stylus/StylusDriver.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/stylus/StylusManager.h"

namespace stylus {

namespace {

// The pen's own thread: runs one job at a time for the caller waiting on it; callers on several
// threads take turns.
class ButtonThread {
  public:
    // Destroying a std::thread that is still joinable would end the program.
    ~ButtonThread() { Stop(); }
    void Run(std::function<void()> job) {
        // Held until the job is done, so a job must not call Run or Stop itself: it would wait for
        // its own end.
        std::lock_guard turn(callers_);
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) {
            // Run can start the thread again after Stop; a flag left true would end the new loop
            // after one job.
            stopping_ = false;
            thread_ = std::thread([this] { Loop(); });
        }
        job_ = std::move(job);
        done_ = false;
        wake_.notify_all();
        // One condition variable serves both directions, so each side waits on its own condition.
        wake_.wait(lock, [this] { return done_; });
    }
    void Stop() {
        std::lock_guard turn(callers_);
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

  private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || job_; });
            if (!job_) return;  // stopping with nothing left
            // Taking the job out empties `job_`, so the next wait does not run it again.
            auto job = std::move(*job_);
            job_.reset();
            // The job runs without `mutex_`, which guards only the hand-over.
            lock.unlock();
            job();
            lock.lock();
            done_ = true;
            wake_.notify_all();
        }
    }

    std::mutex callers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::optional<std::function<void()>> job_;
    bool done_ = true;
    bool stopping_ = false;
};

ButtonThread& PenThread() {
    static ButtonThread thread;
    return thread;
}

}  // namespace

void StylusDriver::Connect(PenFacts pen) {
    auto* manager = StylusManager::Shared();
    if (!manager) return;
    manager->SetPen(std::move(pen));
    PostStatus(StylusManager::kConnected);
}

void StylusDriver::Disconnect() {
    auto* manager = StylusManager::Shared();
    if (!manager) return;
    manager->SetPen(std::nullopt);
    PostStatus(StylusManager::kDisconnected);
}

void StylusDriver::PostStatus(unsigned status) {
    // Observers are interface code: they hear it on the main thread, whichever thread connected.
    core::MainQueue::Main().Async([status] {
        core::NotificationCenter::Default().Post(StylusManager::kConnectionStatusNotice, nullptr,
                                                 {{StylusManager::kStatusKey, status}});
    });
}

void StylusDriver::PressButton(int button) {
    auto* manager = StylusManager::Shared();
    if (!manager) return;
    // Any other button number gives no shortcut and is ignored.
    std::shared_ptr<Shortcut> shortcut = button == 1   ? manager->Button1Shortcut()
                                         : button == 2 ? manager->Button2Shortcut()
                                                       : nullptr;
    if (!shortcut || !shortcut->action) return;
    auto action = shortcut->action;
    // Returns only when the action has, so the action must not wait for the calling thread.
    PenThread().Run(action);
}

void StylusDriver::StopButtonThread() {
    // A later press starts the thread again.
    PenThread().Stop();
}

}  // namespace stylus
