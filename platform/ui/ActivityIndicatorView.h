#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace ui {

class DisplayLink;

// Twelve spokes around the centre, the brightest one stepping round once a second while
// animating. Whether it is hidden is the caller's: stopping does not hide it.
class ActivityIndicatorView : public View {
  public:
    static constexpr int kSpokes = 12;

    ActivityIndicatorView();
    ~ActivityIndicatorView() override;

    void StartAnimating();
    void StopAnimating();
    bool IsAnimating() const { return link_ != nullptr; }
    // The spoke drawn brightest (0 = straight up, clockwise).
    int LeadingSpoke() const { return step_; }

    void SetColor(Color color);
    gfx::Size IntrinsicContentSize() const override { return {37, 37}; }
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;

  private:
    Color color_ = Color::SecondaryLabel();
    std::unique_ptr<DisplayLink> link_;
    double started_ = 0;
    int step_ = 0;
};

}  // namespace ui
