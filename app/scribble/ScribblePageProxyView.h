#pragma once

#include <memory>
#include <string>

#include "app/controls/Themable.h"
#include "platform/core/Subscription.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace scribble {

// The pull-to-add placeholder beyond the first or the last page: while the user drags towards
// it, it says what releasing will do ("Pull To Add Note" with an arrow, then "Release To Add
// Note" with a thumbs-up) on the side facing the current page. It stores nothing.
class ScribblePageProxyView : public ui::View, public controls::Themable {
  public:
    std::weak_ptr<ui::Label> TextView;
    std::weak_ptr<ui::ImageView> SymbolL;
    std::weak_ptr<ui::ImageView> SymbolR;
    bool ShownCanRelease = false;
    bool ShownDirectionLeft = false;

    void BuildUI();
    // Shows the state; the state already shown changes nothing.
    void Show(bool release, bool leftDirection);
    void UpdateSymbol(bool release, bool leftDirection);
    void ApplyNewSizes();

    void ApplyThemeSelf(const std::string& theme) override;
    bool ApplyThemeToChildren() const override { return false; }

  private:
    core::Subscription sizes_;
};

}  // namespace scribble
