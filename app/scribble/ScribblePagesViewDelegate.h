#pragma once

namespace scribble {

// Hears the start of every page drag or switch of the strip, and the end of every switch.
class ScribblePagesViewDelegate {
  public:
    virtual ~ScribblePagesViewDelegate() = default;
    virtual void PageSwitchWillBegin() {}
    virtual void PageSwitched() = 0;
};

}  // namespace scribble
