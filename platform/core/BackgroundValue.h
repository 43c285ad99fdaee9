#pragma once

#include <future>
#include <mutex>

namespace core {

// A value made once, on a thread of its own: Start begins making it (early in main, say, so it is
// ready when first needed), Get waits for it, starting it first if nothing did. Kept as a static
// for the life of the process.
template <typename T>
class BackgroundValue {
  public:
    explicit BackgroundValue(T (*make)()) : make_(make) {}

    void Start() {
        std::call_once(started_,
                       [this] { value_ = std::async(std::launch::async, make_).share(); });
    }

    const T& Get() {
        Start();
        return value_.get();
    }

  private:
    T (*make_)();
    std::once_flag started_;
    std::shared_future<T> value_;
};

}  // namespace core
