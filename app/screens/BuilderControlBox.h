#pragma once

#include <memory>

namespace controls {
class ControlBoxView;
}

namespace layout {

// The control box: one row of three buttons (clear the tape, settings, export) under the tape.
class BuilderControlBox {
  public:
    // Not yet in a superview; kept in Layout's control box reference.
    static std::shared_ptr<controls::ControlBoxView> Build();
};

}  // namespace layout
