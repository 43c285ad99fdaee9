#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/Point.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Touch.h"

namespace ui {

class TouchDispatcher;
class View;

// Recognizes a gesture from the touches of its view and its subviews. Subclasses feed touches
// into a state machine with SetState; the window's TouchDispatcher decides between competing
// recognizers (require-to-fail, delegate hooks, one recognizer per touch unless simultaneous).
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
  public:
    enum class State { kPossible, kBegan, kChanged, kEnded, kCancelled, kFailed };
    static constexpr State kRecognized = State::kEnded;
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer();
    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer();

    // Called in registration order on each reported state (discrete gestures: once, kEnded).
    void AddTarget(Action action) { actions_.push_back(std::move(action)); }
    State GetState() const { return state_; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Once recognized, touches already delivered to the view are cancelled there (default on).
    bool CancelsTouchesInView() const { return cancelsTouches_; }
    void SetCancelsTouchesInView(bool cancels) { cancelsTouches_ = cancels; }
    // This recognizer waits until `other` has failed; it fails when `other` recognizes.
    void RequireToFail(const std::shared_ptr<GestureRecognizer>& other) {
        requires_.push_back(other);
    }
    const std::vector<std::weak_ptr<GestureRecognizer>>& RequiredToFail() const {
        return requires_;
    }
    // The kinds of touch it takes part in (default: all); others pass it by.
    bool AllowsTouchType(Touch::Type type) const {
        return std::find(allowedTypes_.begin(), allowedTypes_.end(), type) != allowedTypes_.end();
    }
    void SetAllowedTouchTypes(std::vector<Touch::Type> types) { allowedTypes_ = std::move(types); }
    void SetDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GestureRecognizerDelegate> Delegate() const { return delegate_.lock(); }

    std::shared_ptr<View> GetView() const { return view_.lock(); }
    // Centroid of the tracked touches in `view`'s coordinates (window for null); the last known
    // location once they ended.
    gfx::Point LocationIn(const View* view) const;
    int NumberOfTouches() const { return static_cast<int>(touches_.size()); }
    const TouchSet& Touches() const { return touches_; }
    virtual bool IsContinuous() const { return false; }

    // Touch delivery and time, driven by the dispatcher.
    virtual void TouchesBegan(const TouchSet& touches, const Event& event);
    virtual void TouchesMoved(const TouchSet& touches, const Event& event);
    virtual void TouchesEnded(const TouchSet& touches, const Event& event);
    virtual void TouchesCancelled(const TouchSet& touches, const Event& event);
    virtual void Tick(double /*now*/) {}
    // Back to kPossible after the gesture is over.
    virtual void Reset();

  protected:
    // Requests a transition; the dispatcher may defer or refuse it.
    void SetState(State state);
    // A transition of a gesture driven by something other than touches (scrolling): no
    // dispatcher takes part.
    void ApplyWithoutTouches(State state) { Apply(state); }
    // Makes sure a loop turn happens after `seconds` so Tick runs on time.
    static void WakeAfter(double seconds);
    static double Now();

  private:
    friend class TouchDispatcher;
    friend class View;
    void Apply(State state);  // performs a transition and calls the actions

    std::vector<Action> actions_;
    State state_ = State::kPossible;
    std::optional<State> pending_;
    bool enabled_ = true;
    bool cancelsTouches_ = true;
    std::vector<std::weak_ptr<GestureRecognizer>> requires_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::weak_ptr<View> view_;
    std::weak_ptr<TouchDispatcher> dispatcher_;
    std::vector<Touch::Type> allowedTypes_{Touch::Type::kDirect, Touch::Type::kPencil,
                                           Touch::Type::kMouse};
    TouchSet touches_;
    gfx::Point lastLocation_;  // window coordinates
};

}  // namespace ui
