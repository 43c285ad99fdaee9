#pragma once

#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace ui {

// An on/off control, 51 × 31 pt: a rounded track in the off colour or the on-tint, and a white
// thumb with a soft shadow that slides over 0.2 s. A tap, or a drag released on the other half,
// flips it and sends kValueChanged once; SetOn from code never sends anything.
// Create with View::Make<Switch>().
class Switch : public Control {
  public:
    static constexpr double kWidth = 51, kHeight = 31;
    static constexpr double kAnimationDuration = 0.2;

    Switch();
    ~Switch() override;

    bool IsOn() const { return on_; }
    void SetOn(bool on, bool animated = false);
    // A change made by the user (a key on its row): animated, and kValueChanged when it changed.
    void SetOnByUser(bool on);
    // Default: the system green.
    Color OnTintColor() const;
    void SetOnTintColor(std::optional<Color> color);

    gfx::Size IntrinsicContentSize() const override { return {kWidth, kHeight}; }
    void LayoutSubviews() override;
    void TraitCollectionDidChange(const TraitCollection& previous) override;

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;

  protected:
    void DidMake() override;

  private:
    gfx::Rect ThumbFrame(bool on) const;
    void ApplyState();

    bool on_ = false;
    std::optional<Color> onTint_;
    std::shared_ptr<View> thumb_;
    gfx::Point touchStart_;
};

}  // namespace ui
