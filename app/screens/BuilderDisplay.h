#pragma once

#include <memory>

namespace controls {
class DisplayView;
}
namespace tape {
class PhysicsCtrlView;
}

namespace layout {

// The display area (number label, last-operation label, grip) and the invisible view that
// carries the display when it is thrown.
class BuilderDisplay {
  public:
    // Not yet in a superview; kept in Layout's display reference.
    static std::shared_ptr<controls::DisplayView> Build();
    // Not yet in a superview; as tall as the display.
    static std::shared_ptr<tape::PhysicsCtrlView> BuildPhysicsView(controls::DisplayView& display);
};

}  // namespace layout
