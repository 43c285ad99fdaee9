#pragma once

// Usage: a MainQueue asks its Clock for Now() to decide which timers are due. The windowed host
// uses RealClock; tests and the headless host use VirtualClock and move time with Advance(dt).

namespace core {

class MainQueue;

// A monotonic time source in seconds from an arbitrary origin.
class Clock {
  public:
    virtual ~Clock() = default;

    virtual double Now() const = 0;

    // A queue that schedules against this clock registers itself, so a clock that drives time
    // itself (VirtualClock) can run what falls due. The real clock ignores this.
    virtual void Attach(MainQueue* /*queue*/) {}
    virtual void Detach(MainQueue* /*queue*/) {}
};

}  // namespace core
