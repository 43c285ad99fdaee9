#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/Themable.h"
#include "platform/core/Subscription.h"
#include "platform/number/BigFloat.h"
#include "platform/render/Size.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ShapeLayer;
}  // namespace ui

namespace tape {

class MemoryPopoverController;

// The memory panel's content: the memorized numbers newest first with "Clear Memory" under
// them, or one message when there are none.
class MemoryPopoverView : public ui::View, public controls::Themable {
  public:
    enum class Variant { kEmpty, kFilled };

    std::shared_ptr<ui::Button> Button;
    std::shared_ptr<ui::View> Container;
    std::shared_ptr<ui::View> Sep;
    std::shared_ptr<ui::ShapeLayer> SepLayer;
    std::weak_ptr<MemoryPopoverController> Controller;
    Variant variant = Variant::kEmpty;

    explicit MemoryPopoverView(std::weak_ptr<MemoryPopoverController> controller);

    void Build(Variant v);
    void ShowEmpty();
    void ShowNumbers();
    gfx::Size PreferredSize();
    // The number row `tag` shows, as it was when the row was built.
    std::optional<num::BigFloat> RowNumber(int tag) const;
    void ApplyThemeSelf(const std::string& theme) override;
    bool ApplyThemeToChildren() const override { return false; }
    void RecolorChildren(ui::View& view, const std::string& theme);
    void TraitCollectionDidChange(const ui::TraitCollection& previous) override;
    void ApplyNewSizes();

  private:
    std::vector<num::BigFloat> shown_;  // by tag
    core::Subscription sizes_;
};

}  // namespace tape
