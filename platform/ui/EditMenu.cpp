/*
 * Shows one shared callout of actions near a rectangle and sends the chosen action through the
 * window. ShowFrom filters the items, places a new callout in the window's menu layer and records
 * what it shows. A tap goes from the callout to Perform by index, so labels, callout items and
 * shown_ must keep the same order. Perform and outside touches both end in Hide, which is where
 * the notification is posted.
 */
#include "platform/ui/EditMenu.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuHost.h"

namespace ui {

namespace {

using Edit = EditMenu;

// The callout: items in a row with thin separators, an arrow on top or at the bottom.
class CalloutView : public View {
  public:
    explicit CalloutView(std::vector<Edit::Item> items) : items_(std::move(items)) {}

    void DidMake() override {
        View::DidMake();
        for (auto& item : items_) {
            auto l = View::Make<Label>(item.title);
            l->SetFont(gfx::Font::System(14));
            l->SetTextColor(Color::NamedOrMagenta("System/EditMenuText"));
            l->SetAlignment(TextAlignment::kCenter);
            l->SetUserInteractionEnabled(false);
            // Scripts and tests find an item by its action.
            l->SetAccessibilityIdentifier("editmenu." + item.action);
            AddSubview(l);
            labels_.push_back(l);
        }
    }
    // Must use the same width formula as LayoutSubviews, or the labels would not fill the callout.
    // A title 41.3 points wide takes 42 + 24 = 66 points.
    gfx::Size PreferredSize() const {
        double w = 0;
        for (auto& l : labels_)
            w += std::ceil(l->IntrinsicContentSize().width) + 2 * Edit::kItemPadding;
        return {w, Edit::kHeight + Edit::kArrowDepth};
    }
    // The x is in the callout's own coordinates. Changing the side moves the body, so the labels
    // need a new layout as well as a redraw.
    void SetArrow(bool onTop, double x) {
        arrowOnTop_ = onTop;
        arrowX_ = x;
        SetNeedsLayout();
        SetNeedsDisplay();
    }
    double BodyY() const { return arrowOnTop_ ? Edit::kArrowDepth : 0; }
    void LayoutSubviews() override {
        double x = 0;
        for (auto& l : labels_) {
            double w = std::ceil(l->IntrinsicContentSize().width) + 2 * Edit::kItemPadding;
            l->SetFrame({x, BodyY(), w, Edit::kHeight});
            x += w;
        }
    }
    // Returns -1 for a point on no label, such as one in the strip beside the arrow.
    int ItemAt(gfx::Point p) const {
        for (size_t i = 0; i < labels_.size(); ++i)
            if (labels_[i]->Frame().Contains(p)) return static_cast<int>(i);
        return -1;
    }
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override {
        InterfaceStyle style = Traits().style;
        gfx::Color fill = Color::NamedOrMagenta("System/EditMenuBackground").Resolved(style);
        gfx::Rect body{0, BodyY(), bounds.Width(), Edit::kHeight};
        canvas.FillPath(gfx::Path::FromRoundedRect(body, Edit::kCornerRadius), fill);
        gfx::Path arrow;
        double h = Edit::kArrowDepth;
        if (arrowOnTop_) {
            // The base reaches half a point into the body so that no seam shows between the two
            // fills.
            arrow.MoveTo({arrowX_ - h, body.MinY() + 0.5});
            arrow.LineTo({arrowX_, 0});
            arrow.LineTo({arrowX_ + h, body.MinY() + 0.5});
        } else {
            arrow.MoveTo({arrowX_ - h, body.MaxY() - 0.5});
            arrow.LineTo({arrowX_, bounds.Height()});
            arrow.LineTo({arrowX_ + h, body.MaxY() - 0.5});
        }
        arrow.Close();
        canvas.FillPath(arrow, fill);
        gfx::Color line =
            Color::NamedOrMagenta("System/EditMenuText").Resolved(style).WithAlpha(0.3);
        // Starts at the second label, so there is no line at the left edge. Each line is half a
        // point wide, centred on the border between two labels, and stops 6 points short of the
        // body's top and bottom.
        for (size_t i = 1; i < labels_.size(); ++i)
            canvas.FillRect({labels_[i]->Frame().X() - 0.25, body.Y() + 6, 0.5, body.Height() - 12},
                            line);
    }
    void TouchesBegan(const TouchSet&, const Event&) override {}
    void TouchesEnded(const TouchSet& touches, const Event&) override {
        // The place of release decides, so a finger that slides from one item to another performs
        // the second.
        int i = ItemAt(touches.back()->LocationIn(this));
        if (i >= 0) EditMenu::Shared().Perform(static_cast<size_t>(i));
    }

  private:
    std::vector<Edit::Item> items_;
    std::vector<std::shared_ptr<Label>> labels_;
    bool arrowOnTop_ = false;
    double arrowX_ = 0;
};

// The host of the window `view` is shown in, if any: the root of its tree.
std::shared_ptr<MenuHost> HostOf(View& view) {
    View* root = &view;
    while (auto up = root->Superview()) root = up.get();
    // A view outside any window has some other view as its root and gets null, which makes
    // ShowFrom do nothing.
    if (!dynamic_cast<MenuHost*>(root)) return nullptr;
    return std::dynamic_pointer_cast<MenuHost>(root->SharedFromThis());
}

}  // namespace

EditMenu& EditMenu::Shared() {
    static EditMenu menu;
    return menu;
}

bool EditMenu::IsVisible() const {
    // A callout can still be held here after its tree has left the window, so holding one is not
    // enough.
    return callout_ && callout_->GetWindow() != nullptr;
}

bool EditMenu::IsVisibleIn(const MenuHost& window) const {
    return IsVisible() && window_.lock().get() == &window;
}

std::vector<EditMenu::Item> EditMenu::VisibleItems() const {
    return IsVisible() ? shown_ : std::vector<Item>{};
}

gfx::Rect EditMenu::CalloutFrame() const {
    return IsVisible() ? callout_->Frame() : gfx::Rect{};
}

gfx::Point EditMenu::ArrowTip() const {
    return tip_;
}

void EditMenu::ShowFrom(View& view, const gfx::Rect& rect) {
    auto window = HostOf(view);
    // Without a host, a menu that is already showing stays as it is; without a performable item,
    // below, it is hidden.
    if (!window) return;
    std::vector<Item> shown;
    for (const auto& item : items_)
        if (window->TargetForAction(item.action, nullptr)) shown.push_back(item);
    if (shown.empty()) {
        Hide();
        return;
    }
    gfx::Rect target = view.ConvertRectTo(rect, nullptr);
    gfx::Rect area = window->HostView().Bounds().Inset(window->WindowSafeAreaInsets());
    // Above the rectangle, arrow at the bottom; below it when there is no room above.
    auto callout = View::Make<CalloutView>(shown);
    gfx::Size s = callout->PreferredSize();
    // Above needs room for the gap and the full height of 44. With the target's top at 60 and the
    // area's top at 20, 60 - 2 - 44 = 14 is too high, so the callout goes below.
    bool onTop = target.MinY() - kGap - s.height < area.MinY();
    // Centred on the target but kept 4 points inside the area. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp does not allow; a callout too wide for
    // the area then starts at its left margin. For a width of 100, a target middle of 30 and an
    // area from 0 to 320, -20 becomes 4.
    double x = std::clamp(target.MidX() - s.width / 2, area.MinX() + 4,
                          std::max(area.MinX() + 4, area.MaxX() - 4 - s.width));
    double y = onTop ? target.MaxY() + kGap : target.MinY() - kGap - s.height;
    tip_ = {target.MidX(), onTop ? target.MaxY() + kGap : target.MinY() - kGap};
    // Keeps the arrow's base off the rounded corners, at least 8 + 8 = 16 points from either end.
    // With the callout at x = 4, a target middle of 30 gives 26, while a middle of 10 gives 6,
    // raised to 16.
    double arrowX =
        std::clamp(tip_.x - x, kCornerRadius + kArrowDepth,
                   std::max(kCornerRadius + kArrowDepth, s.width - kCornerRadius - kArrowDepth));
    callout->SetArrow(onTop, arrowX);
    callout->SetAccessibilityIdentifier("EditMenu");
    callout->SetFrame({x, y, s.width, s.height});
    // Showing again while visible moves it: no hide is reported.
    if (callout_) callout_->RemoveFromSuperview();
    window->MenuLayer().AddSubview(callout);
    callout_ = callout;
    window_ = window;
    shown_ = std::move(shown);
    arrowOnTop_ = onTop;
}

void EditMenu::Hide() {
    if (!callout_) return;
    // Moving the pointer out first leaves callout_ null, so a nested call to Hide during removal
    // returns at once.
    auto callout = std::move(callout_);
    bool wasVisible = callout->GetWindow() != nullptr;
    callout->RemoveFromSuperview();
    shown_.clear();
    // Posted last, so observers already find the menu hidden and may show it again. A callout that
    // had already left its window is removed without a notification.
    if (wasVisible) core::NotificationCenter::Default().Post(kDidHideNotification);
}

void EditMenu::TouchBeganInWindow(MenuHost& window, gfx::Point p) {
    if (!IsVisibleIn(window)) return;
    // The callout's frame is in its superview's coordinates, so the window point is converted to
    // those before the test. Touches inside are left to the callout itself.
    if (callout_->Frame().Contains(callout_->Superview()->ConvertPointFrom(p, nullptr))) return;
    // The view under the touch decides first: it may answer the touch with the menu itself.
    for (auto v = window.HostView().HitTest(p); v; v = v->Superview())
        if (v->KeepsEditMenuForTouch(v->ConvertPointFrom(p, nullptr))) return;
    Hide();
}

void EditMenu::Perform(size_t index) {
    if (index >= shown_.size()) return;
    // Copied because the action may hide the menu, which clears shown_.
    std::string action = shown_[index].action;
    auto window = window_.lock();
    // The action goes to the first responder before hiding makes it resign.
    if (window) window->SendAction(action, nullptr);
    Hide();
}

}  // namespace ui
