#pragma once

// Usage: auto clock = std::make_shared<core::RealClock>(); clock->Now() → seconds since creation.

#include <chrono>

#include "platform/core/Clock.h"

namespace core {

// Wall time from std::chrono::steady_clock (never jumps back when the system clock is set).
class RealClock : public Clock {
  public:
    RealClock() : origin_(std::chrono::steady_clock::now()) {}

    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
    }

  private:
    std::chrono::steady_clock::time_point origin_;
};

}  // namespace core
