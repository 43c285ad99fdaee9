#pragma once

#include <functional>
#include <memory>

namespace ui {

// A callback once per displayed frame (60 Hz in the loop), with the frame's clock time, while it
// is running. Keep the DisplayLink object alive as long as it should run; destroying it stops it.
class DisplayLink {
  public:
    using Callback = std::function<void(double timestamp)>;
    explicit DisplayLink(Callback callback);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Resuming wakes the main loop, which then makes frames while any link runs.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_; }

    static constexpr double kFrameInterval = 1.0 / 60;
    // Calls every running link; the main loop does this once per frame.
    static void FireAll(double timestamp);
    static bool AnyRunning();

  private:
    static void WakeLoop();
    Callback callback_;
    bool paused_ = false;
};

}  // namespace ui
