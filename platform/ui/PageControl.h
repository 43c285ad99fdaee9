#pragma once

#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace ui {

// A row of dots, one per page, the current one emphasised. A tap left of the current dot goes
// one page back, right of it one page on; value-changed is sent only when the page changed.
class PageControl : public Control {
  public:
    static constexpr double kDotSize = 7;
    static constexpr double kDotSpacing = 9;
    static constexpr double kHeight = 26;

    PageControl();

    int NumberOfPages() const { return pages_; }
    void SetNumberOfPages(int pages);
    int CurrentPage() const { return current_; }
    // Clamped into the pages.
    void SetCurrentPage(int page);
    void SetPageIndicatorTintColor(std::optional<Color> color);
    void SetCurrentPageIndicatorTintColor(std::optional<Color> color);
    bool HidesForSinglePage() const { return hidesForSinglePage_; }
    void SetHidesForSinglePage(bool hides);

    gfx::Size IntrinsicContentSize() const override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;

  private:
    double DotCenterX(int page) const;
    void UpdateHidden();

    int pages_ = 0;
    int current_ = 0;
    std::optional<Color> tint_;
    std::optional<Color> currentTint_;
    bool hidesForSinglePage_ = false;
};

}  // namespace ui
