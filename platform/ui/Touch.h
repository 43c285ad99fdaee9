#pragma once

#include <memory>
#include <vector>

#include "platform/render/Point.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;

// One finger, pen or mouse button on the screen, from touch down to touch up. The same object
// is delivered with every phase.
class Touch {
  public:
    enum class Phase { kBegan, kMoved, kStationary, kEnded, kCancelled };
    enum class Type { kDirect, kPencil, kMouse };

    Phase GetPhase() const { return phase; }
    Type GetType() const { return type; }
    double Timestamp() const { return timestamp; }
    int TapCount() const { return tapCount; }
    double Force() const { return force; }
    double AltitudeAngle() const { return altitude; }
    double AzimuthAngle() const { return azimuth; }
    std::shared_ptr<View> GetView() const { return view.lock(); }
    std::shared_ptr<Window> GetWindow() const { return window.lock(); }

    // Location in `inView`'s bounds coordinates; in window coordinates for null.
    gfx::Point LocationIn(const View* inView) const;
    gfx::Point PreviousLocationIn(const View* inView) const;

    // Filled in by the host and the window's dispatcher.
    long id = 0;
    Phase phase = Phase::kBegan;
    Type type = Type::kDirect;
    double timestamp = 0;
    int tapCount = 1;
    double force = 1.0;
    double altitude = 1.5707963267948966;
    double azimuth = 0;
    gfx::Point location;          // window coordinates
    gfx::Point previousLocation;  // window coordinates
    std::weak_ptr<View> view;
    std::weak_ptr<Window> window;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
    bool deliveredToView = true;  // false once a recognizer cancelled the view's touches
    bool secondary = false;       // the right mouse button: a long press at once
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

}  // namespace ui
