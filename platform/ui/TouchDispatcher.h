#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/render/Point.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace ui {

class Window;

// Delivers a window's touches to gesture recognizers and views and settles which recognizer
// wins: a recognizer waits for those it requires to fail; once one recognizes, the others on the
// same touches fail (or are cancelled) unless a delegate allows simultaneous recognition; a
// recognizer that cancels touches in view makes the view see TouchesCancelled.
//
// A secondary touch (right click) is a long press decided at once: only the long-press
// recognizers of the hit view and its ancestors take part, and views see none of it.
class TouchDispatcher : public std::enable_shared_from_this<TouchDispatcher> {
  public:
    explicit TouchDispatcher(Window* window) : window_(window) {}

    void HandleTouch(long id, Touch::Phase phase, gfx::Point location, double timestamp,
                     Touch::Type type, double force = 1.0, double altitude = 1.5707963267948966,
                     double azimuth = 0, bool secondary = false);
    // Runs recognizer timers; called every loop turn.
    void Tick(double now);
    // Cancels every touch in progress (focus lost, window closed).
    void CancelAll(double timestamp);
    bool HasActiveTouches() const { return !touches_.empty(); }
    const std::map<long, std::shared_ptr<Touch>>& ActiveTouches() const { return touches_; }

    // Called by GestureRecognizer::SetState.
    void RequestTransition(GestureRecognizer& g, GestureRecognizer::State state);
    void Disabled(GestureRecognizer& g);

  private:
    void Arbitrate(GestureRecognizer& g, GestureRecognizer::State state);
    bool Simultaneous(GestureRecognizer& a, GestureRecognizer& b) const;
    std::vector<GestureRecognizer*> BlockersOf(GestureRecognizer& g) const;
    void Fail(GestureRecognizer& g);
    void Recognized(GestureRecognizer& g);
    void RetryPending();
    void ResetFinished();
    Event MakeEvent(double timestamp) const;

    Window* window_;
    // Where and when the last touch ended, for tap counts.
    gfx::Point lastUpLocation_;
    double lastUpTime_ = -1e9;
    int lastTapCount_ = 0;
    std::map<long, std::shared_ptr<Touch>> touches_;
    std::vector<std::shared_ptr<GestureRecognizer>> active_;
};

}  // namespace ui
