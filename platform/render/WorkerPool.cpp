/*
 * Splits a counted batch of jobs between the calling thread and workers started on demand. Run
 * publishes the batch under the mutex and wakes the workers; they and the caller take indices in
 * Drain, and Run returns when the unfinished count reaches zero. Jobs run with the mutex released.
 */
#include "platform/render/WorkerPool.h"

#include <algorithm>

namespace gfx {

namespace {
// Set on the pool's own threads: a job that runs Run again runs it in turn.
thread_local bool inWorker = false;
}  // namespace

WorkerPool& WorkerPool::Shared() {
    // Never destroyed: its threads sleep through the exit.
    static WorkerPool* pool = new WorkerPool();
    return *pool;
}

WorkerPool::WorkerPool()
    : threads_(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads)) {}

void WorkerPool::SetThreads(int threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    threads_ = std::clamp(threads, 1, kMaxThreads);
}

void WorkerPool::Run(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (count == 1 || threads_ <= 1 || running_ || inWorker) {
        lock.unlock();
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    // The caller works too, so with threads_ at 4 this starts three workers.
    while (static_cast<int>(workers_.size()) < threads_ - 1) {
        int index = static_cast<int>(workers_.size());
        workers_.emplace_back([this, index] { Work(index); });
    }
    job_ = &job;
    count_ = count;
    next_ = 0;
    unfinished_ = count;
    ++batch_;
    running_ = true;
    wake_.notify_all();
    lock.unlock();
    Drain();
    lock.lock();
    // The caller may run out of indices while workers still run theirs; job must outlive them,
    // since job_ only points at it.
    done_.wait(lock, [this] { return unfinished_ == 0; });
    running_ = false;
    job_ = nullptr;
}

void WorkerPool::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::function<void(int)>* job = job_;
    while (job && next_ < count_) {
        int i = next_++;
        lock.unlock();
        (*job)(i);
        lock.lock();
        // The count drops and the loop tests next_ under one hold of the lock, so the batch cannot
        // be replaced in between.
        if (--unfinished_ == 0) done_.notify_all();
    }
}

void WorkerPool::Work(int index) {
    inWorker = true;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Workers past the number asked for (SetThreads lowered it) sit out.
        wake_.wait(
            lock, [&] { return batch_ != seen && job_ && next_ < count_ && index < threads_ - 1; });
        seen = batch_;
        lock.unlock();
        Drain();
        lock.lock();
    }
}

}  // namespace gfx
