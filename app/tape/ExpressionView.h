#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/Themable.h"
#include "platform/core/Subscription.h"
#include "platform/render/Point.h"
#include "platform/render/Size.h"
#include "platform/ui/View.h"

namespace tape {

class ExpressionLabel;

// The token labels of one tape line, in rows aligned to the right edge; a label that no longer
// fits starts the next row below. Its intrinsic height is the height of its rows. New labels
// wait off-screen to the right, so a layout pass inside an animation flies them into place.
class ExpressionView : public ui::View, public controls::Themable {
  public:
    struct Flow {
        std::vector<gfx::Point> origins;  // one per label
        float contentHeight = 0;
    };

    std::vector<std::shared_ptr<ExpressionLabel>> Labels;
    float hSpacing = 0;
    float vSpacing = 0;
    float contentHeight = 0;

    ExpressionView() = default;

    // The flow of labels of these sizes in a view of this width, in single precision.
    static Flow FlowLayout(float width, const std::vector<gfx::Size>& sizes, float hSpacing,
                           float vSpacing);

    // label null: the last label.
    void PlaceOffscreen(ExpressionLabel* label);
    void PlaceAllOffscreen();
    // index < 0: at the end.
    void Insert(std::shared_ptr<ExpressionLabel> label, int64_t index);
    void Remove(int64_t index);
    void ApplyNewSizes();
    // Clear; the view has no other colours.
    void ApplyThemeSelf(const std::string& theme) override;

    gfx::Size IntrinsicContentSize() const override;
    void LayoutSubviews() override;

  protected:
    void DidMake() override;

  private:
    void FlowLabels();
    core::Subscription sizes_;
};

}  // namespace tape
