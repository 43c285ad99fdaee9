#pragma once

#include <string>

#include "platform/ui/layout/LayoutItem.h"

namespace ui {

// An invisible rectangle owned by a view, with the same anchors as a view. Its layoutFrame is
// in the owning view's coordinates and reflects the last completed pass.
class LayoutGuide : public LayoutItem {
  public:
    LayoutGuide() = default;
    ~LayoutGuide() override;

    LayoutItem* OwningItem() const { return owner_; }
    const gfx::Rect& LayoutFrame() const { return frame_; }
    const std::string& Identifier() const { return identifier_; }
    void SetIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    bool IsSafeAreaGuide() const { return safeArea_; }

    LayoutItem* LayoutParent() const override { return owner_; }
    gfx::Rect FrameInParent() const override { return frame_; }
    void ApplyLayoutFrame(const gfx::Rect& frameInParent) override { frame_ = frameInParent; }

  private:
    friend class LayoutItem;

    LayoutItem* owner_ = nullptr;
    gfx::Rect frame_;
    std::string identifier_;
    bool safeArea_ = false;
};

}  // namespace ui
