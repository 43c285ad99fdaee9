#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Image.h"
#include "platform/ui/View.h"

namespace ui {

class BarButtonItem;
class Control;
class Label;

// The bar at the top of a navigation controller: the top page's title centred (semibold 17); at
// the leading edge, while there is a page to go back to, a back button (a chevron and the
// previous page's title, or "Back", or the chevron alone: the longest that leaves the title
// whole); at the trailing edge the top page's right bar button item. A title that does not fit
// beside the chevron takes a smaller font, down to 13, then two lines (the second truncated at
// its end only if still too long). The buttons take the bar's tint colour.
// The bar's content is the bottom 44 pt of its frame (above that it only extends its
// background under the window's top inset), with a hairline at its bottom (or an image of one).
class NavigationBar : public View {
  public:
    static constexpr double kHeight = 44;
    static constexpr double kButtonMinimum = 44;

    NavigationBar();
    ~NavigationBar() override;

    // What to show: the previous page's title (none: no back button), the top page's title and
    // its right item. `animated` cross-fades the title over `duration`.
    void Show(std::optional<std::string> backTitle, const std::string& title,
              std::shared_ptr<BarButtonItem> right, bool animated, double duration = 0.3);
    void SetBackHandler(std::function<void()> handler) { back_ = std::move(handler); }
    // Hears the bar's own tint colour whenever it is set (the controller passes it down).
    void SetTintHandler(std::function<void(const Color&)> handler) {
        tintChanged_ = std::move(handler);
    }
    void TintColorDidChange() override;

    const std::shared_ptr<Label>& TitleLabel() const { return title_; }
    // Null while hidden.
    std::shared_ptr<Control> BackButton() const;
    std::shared_ptr<Control> RightButton() const;
    const std::shared_ptr<BarButtonItem>& RightItem() const { return rightItem_; }
    // The back title shown (may be "Back", or empty beside the chevron alone).
    const std::string& ShownBackTitle() const { return shownBack_; }

    // The button with keyboard focus (null: none), ringed while `ring`.
    // The line along the bar's bottom edge: the image stretched to the bar's width at its own
    // height; an image of no size (gfx::Image::Empty()) removes the line, null brings the
    // standard hairline back.
    void SetHairlineImage(std::shared_ptr<gfx::Image> image);
    const std::shared_ptr<gfx::Image>& HairlineImage() const { return hairline_; }

    void SetFocusedButton(std::shared_ptr<Control> button, bool ring);
    std::shared_ptr<Control> FocusedButton() const { return focused_.lock(); }

    // The views' identifiers: prefix + ".bar", ".bar.title", and the back button's name given.
    void SetIdentifiers(const std::string& bar, const std::string& title, const std::string& back);

    void LayoutSubviews() override;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;

  protected:
    void DidMake() override;

  private:
    void PlaceButtons();

    std::shared_ptr<Label> title_;
    std::shared_ptr<Control> backButton_;
    std::shared_ptr<Label> backLabel_;
    std::shared_ptr<Control> rightButton_;
    std::shared_ptr<BarButtonItem> rightItem_;
    std::optional<std::string> backTitle_;
    std::string shownBack_;
    std::function<void()> back_;
    std::function<void(const Color&)> tintChanged_;
    std::weak_ptr<Control> focused_;
    bool ring_ = false;
    std::shared_ptr<gfx::Image> hairline_;
};

}  // namespace ui
