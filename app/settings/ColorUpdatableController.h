#pragma once

namespace settings {

// A settings screen that can take the current theme's colours again at once.
class ColorUpdatableController {
  public:
    virtual ~ColorUpdatableController() = default;
    virtual void ApplyColors() = 0;
};

}  // namespace settings
