#pragma once

namespace scribble {

// Hears the end of every page switch of the strip.
class ScribblePagesViewDelegate {
  public:
    virtual ~ScribblePagesViewDelegate() = default;
    virtual void PageSwitched() = 0;
};

}  // namespace scribble
