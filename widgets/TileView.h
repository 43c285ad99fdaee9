#pragma once

#include <functional>
#include <memory>

#include "platform/render/Bitmap.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/View.h"

namespace widgets {

// One tile of the widget window: draws its widget's picture, cross-fading a new picture in, and
// reports a click (the mouse acts as a one-finger touch).
class TileView : public ui::View {
  public:
    static constexpr double kFadeSeconds = 0.35;

    void SetPicture(std::shared_ptr<gfx::Bitmap> picture, bool fade);
    void SetOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    const gfx::Bitmap* Picture() const { return picture_.get(); }
    bool Fading() const { return link_ && !link_->IsPaused(); }

    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    void TouchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  private:
    double FadeProgress() const;

    std::shared_ptr<gfx::Bitmap> picture_, previous_;
    double fadeStart_ = 0;
    std::unique_ptr<ui::DisplayLink> link_;
    std::function<void()> onTap_;
};

}  // namespace widgets
