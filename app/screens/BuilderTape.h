#pragma once

#include <memory>

namespace tape {
class TapeContainer;
}

namespace layout {

// The tape container with the tape view inside and the side insets of a side tape.
class BuilderTape {
  public:
    // Not yet in a superview; the tape view is kept in Layout's tape reference.
    static std::shared_ptr<tape::TapeContainer> Build();
};

}  // namespace layout
