#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/controls/Themable.h"
#include "app/scribble/ScribblePadInfoButton.h"
#include "app/scribble/ScribblePageInfoViewDelegate.h"
#include "platform/core/Subscription.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace scribble {

// The header of a scribble page: the page name in a centred field (every change renames the
// page) over a strip of embossed dots with the page counter in the middle (a tap opens the
// page list). Dimmed on a placeholder page, where it previews the next new page's name.
class ScribblePageInfoView : public ui::View,
                             public controls::Themable,
                             public ui::TextFieldDelegate {
  public:
    static constexpr int64_t kRedraw = -1000;

    std::weak_ptr<ui::TextField> NameView;
    std::weak_ptr<ui::View> CounterView;
    std::weak_ptr<ScribblePadInfoButton> CounterButton;
    std::shared_ptr<ui::ShapeLayer> CounterLineLayer;
    std::shared_ptr<ui::Layer> CounterLineShadowLayer;
    std::shared_ptr<ui::Layer> CounterLineInnerShadowLayer;
    std::shared_ptr<ui::LayoutConstraint> NameViewConstraint;
    std::shared_ptr<ui::LayoutConstraint> CounterHeightConstraint;
    int64_t ShownForPos = -1;
    bool ShownCanRelease = false;
    std::weak_ptr<ScribblePageInfoViewDelegate> spiDelegate;

    // A real page: position, name and counter; a repeated position changes nothing until
    // ShownForPos is kRedraw.
    virtual void Show(int64_t position, const std::string& name, const std::string& counter);
    virtual void OnCounterTappedWithSender(ui::Control& sender);
    virtual void OnNameChangedWithSender(ui::Control& sender);
    virtual void BuildUI();
    virtual void ApplyNewSizes();
    virtual void BuildCounterLine();
    // A placeholder page: dimmed, with the name the next new page would get.
    void ShowProxy(int64_t position, bool release, const std::string& counter);

    void LayoutSubviews() override;
    void ApplyThemeSelf(const std::string& theme) override;
    bool ApplyThemeToChildren() const override { return false; }
    bool ShouldReturn(ui::TextField& field) override;

  protected:
    void DidMake() override;

  private:
    core::Subscription sizes_;
};

}  // namespace scribble
