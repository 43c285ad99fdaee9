#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gfx {

// Threads that draw the parts of one picture at once (the bands of a frame): one per core, at
// most eight, the calling thread counted among them. Run hands out jobs and returns once every
// one has run; the workers sleep in between. A job that runs Run itself, or a second thread
// calling it meanwhile, runs its jobs in turn on the calling thread.
class WorkerPool {
  public:
    static constexpr int kMaxThreads = 8;

    static WorkerPool& Shared();

    // Threads that take jobs, the caller included (1: every job runs on the caller).
    int Threads() const { return threads_; }
    // Tests and benchmarks set it (clamped to 1..kMaxThreads); workers start when first needed.
    void SetThreads(int threads);

    // Runs job(0) … job(count - 1), each once, on the pool and the calling thread.
    void Run(int count, const std::function<void(int)>& job);

  private:
    WorkerPool();
    void Work(int index);
    // Takes and runs jobs of the current batch until none is left.
    void Drain();

    int threads_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // The batch being run: its jobs, the next one to take, those not finished, its number.
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int unfinished_ = 0;
    uint64_t batch_ = 0;
    bool running_ = false;
};

}  // namespace gfx
