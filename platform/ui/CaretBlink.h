#pragma once

#include <cstdint>
#include <functional>

namespace ui {

// A text caret's blink on the main queue's clock: shown for kHalfPeriod, hidden for as long,
// shown again at once after each Restart (every edit or move). `redraw` runs at each switch.
// Main thread only.
class CaretBlink {
  public:
    static constexpr double kHalfPeriod = 0.5;

    explicit CaretBlink(std::function<void()> redraw) : redraw_(std::move(redraw)) {}
    ~CaretBlink() { Stop(); }
    CaretBlink(const CaretBlink&) = delete;
    CaretBlink& operator=(const CaretBlink&) = delete;

    void Restart();
    void Stop();
    // Running and in a shown half.
    bool IsOn() const;

  private:
    void Schedule();

    std::function<void()> redraw_;
    bool running_ = false;
    double start_ = 0;
    std::uint64_t timer_ = 0;
};

}  // namespace ui
