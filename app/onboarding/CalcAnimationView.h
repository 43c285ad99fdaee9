#pragma once

#include <memory>
#include <string>

#include "app/controls/Themable.h"
#include "platform/ui/View.h"

namespace media {
class AnimationView;
}

namespace settings {

// A looping animation on an onboarding page, in the variant of the appearance it first shows
// in: animationBaseName + "_light" or "_dark", at half speed, filling the view. Theming stops
// here, so the animation keeps its own colours.
class CalcAnimationView : public ui::View, public controls::Themable {
  public:
    // What a screen definition makes: View::Make<CalcAnimationView>(baseName).
    explicit CalcAnimationView(std::string baseName) : animationBaseName(std::move(baseName)) {}

    std::string animationBaseName;
    std::weak_ptr<media::AnimationView> aniView;

    bool ApplyThemeToChildren() const override { return false; }
    void DidMoveToWindow() override;
    // Picks the variant for the style it shows in now and starts playing.
    void Setup();

  private:
    bool setUp_ = false;
};

}  // namespace settings
