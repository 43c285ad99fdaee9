#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/CalcSwitchKnob.h"
#include "app/controls/Themable.h"
#include "platform/core/Subscription.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace controls {

// A vertical multi-position switch in the keypad's soft style: a sunk pill-shaped track at the
// left with a round knob level with the selected item, the items' labels to its right, the
// selected one highlighted. A tap anywhere selects the next item (wrapping), slides the knob,
// reports the new index and plays the basic haptic. The application builds one: the angle mode
// ("Deg", "Rad") in the scientific keypad.
class CalcSwitch : public ui::View, public Themable {
  public:
    using Callback = std::function<void(int index)>;

    // One row of the switch.
    struct Item {
        std::shared_ptr<ui::LayoutGuide> Guide;
        std::shared_ptr<ui::Label> Label;
        std::shared_ptr<ui::ImageView> Image;  // first and last item only
        std::shared_ptr<ui::LayoutConstraint> XOffsConstraint;

        // Adds the row's guide, label and image to `parent`.
        Item(const std::string& text, const std::optional<std::string>& imageName,
             CalcSwitch& parent);
    };

    // The items top to bottom from `labels`; `imageNames` give the first item's image and, when
    // there is a second, the last item's. Builds the switch at once.
    static std::shared_ptr<CalcSwitch> Make(const std::vector<std::string>& labels,
                                            const std::vector<std::string>& imageNames,
                                            bool fullWidth, Callback callback);

    std::vector<std::shared_ptr<Item>> Items;
    int CurrentItem = 0;
    // The knob spans the width (less 6 points) instead of 35 % of it.
    bool FullwidthTrack = false;
    std::shared_ptr<ui::TapGestureRecognizer> TapGR;
    std::shared_ptr<ui::LayoutGuide> ImgSpacerTopGuide;
    std::shared_ptr<ui::LayoutGuide> ImgSpacerBottomGuide;
    std::shared_ptr<ui::LayoutGuide> TrackGuide;
    std::shared_ptr<CalcSwitchKnob> Knob;
    std::shared_ptr<ui::LayoutConstraint> KnobYConstr;
    std::shared_ptr<ui::LayoutConstraint> KnobWidthConstr;
    std::shared_ptr<ui::ShapeLayer> KnobTrackShadowLight;  // also the visible track face
    std::shared_ptr<ui::Layer> KnobTrackShadowDark;
    std::shared_ptr<ui::Layer> KnobTrackShadowLightInner;
    std::shared_ptr<ui::Layer> KnobTrackShadowDarkInner;
    Callback OnTappedCallback;

    // Label fonts at "DegRadFont", label offsets at "DegRadLabelOffset".
    virtual void ApplySizes();
    // Selects `index` (at or past the end: 0) and moves the knob there: over 0.15 s when
    // animated, else at once, laid out now when asked.
    virtual void SelectItem(int index, bool animated, bool layoutNow);
    virtual void Build();
    virtual void MakeTrackShadows();
    virtual void UpdateTrackShadows();

    void OnTapped(ui::GestureRecognizer& recognizer);

    void LayoutSubviews() override;
    // The first and last items' images lie outside the bounds; taps on them count.
    bool PointInside(gfx::Point point, const ui::Event* event = nullptr) const override;
    bool ApplyThemeToChildren() const override { return false; }
    void ApplyThemeSelf(const std::string& theme) override;

  private:
    core::Subscription sizeChanged_;
};

}  // namespace controls
