/*
 * Shows a centred title between a back button and an optional right button, and fits all three
 * into the width at hand. Show records what to display, swaps or cross-fades the title label,
 * replaces the right button when its item changes and asks for layout. The fitting waits for
 * LayoutSubviews, where PlaceButtons chooses the back button's text, the title's font and line
 * count, and the frames. DidMake creates the title label and the back button, which the other
 * methods use without a null check, so it has to run before them. Draw adds the bottom line and
 * the focus ring.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Localization.h"
#include "platform/render/Path.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

constexpr double kSideMargin = 8;
constexpr double kChevronWidth = 12;  // the back chevron's box
constexpr double kChevronGap = 5;
constexpr double kTitleGap = 8;  // kept free between the back button and the title
constexpr double kTitleSize = 17;
constexpr double kTitleMinimumSize = 13;  // the smallest font a long title takes before it wraps
constexpr int kTitleLines = 2;            // as many as the bar's height holds at that size

double TextWidth(const std::string& text, const gfx::Font& font) {
    if (text.empty()) return 0;
    gfx::TextLayout layout(gfx::AttributedString(text), font, gfx::Color::Black());
    return layout.GetSize().width;
}

// A bar button: optional back chevron (drawn), a title label or a symbol, all in the tint
// colour; dimmed while pressed.
class BarButtonControl : public Control {
  public:
    explicit BarButtonControl(bool chevron) : chevron_(chevron) {}

    // The label is made on first use, so a button showing only a symbol has none. SetText may be
    // called again and again on the same button, as PlaceButtons does while it tries shorter
    // texts.
    void SetText(const std::string& text, const gfx::Font& font) {
        if (!label_) {
            label_ = std::make_shared<Label>();
            // The label takes no touches, so that they land on the button around it.
            label_->SetUserInteractionEnabled(false);
            AddSubview(label_);
        }
        label_->SetText(text);
        label_->SetFont(font);
        // Called by hand because a label just made has not been given the tint colour, and no tint
        // change need follow.
        TintColorDidChange();
        SetNeedsLayout();
    }
    void SetSymbol(const std::string& name) {
        if (!image_) {
            image_ = std::make_shared<ImageView>();
            image_->SetUserInteractionEnabled(false);
            image_->SetContentMode(ContentMode::kCenter);
            AddSubview(image_);
        }
        image_->SetImage(ImageCatalog::SystemSymbol(
            name, SymbolConfiguration{17, gfx::Font::Weight::kSemibold}));
        SetNeedsLayout();
    }
    // Adds up the parts, then raises the sum to the 44-point minimum. A chevron alone is 12 + 5 =
    // 17 and becomes 44; with a label 60 wide it is 77.
    double PreferredWidth() const {
        double w = chevron_ ? kChevronWidth + kChevronGap : 0;
        if (label_) w += label_->IntrinsicContentSize().width;
        if (image_ && image_->Image()) w += image_->IntrinsicContentSize().width;
        return std::max(NavigationBar::kButtonMinimum, w);
    }
    void LayoutSubviews() override {
        Control::LayoutSubviews();
        double x = chevron_ ? kChevronWidth + kChevronGap : 0;
        gfx::Rect b = Bounds();
        if (label_) {
            double h = label_->IntrinsicContentSize().height;
            // Beside a chevron the label starts at 17 and gets the rest of the width; without one
            // it is centred over the whole button. The width is held at zero or more for a button
            // narrower than the chevron's part.
            double w = chevron_ ? b.Width() - x : b.Width();
            label_->SetFrame({x, (b.Height() - h) / 2, std::max(0.0, w), h});
            if (!chevron_) label_->SetAlignment(TextAlignment::kCenter);
        }
        if (image_) image_->SetFrame({0, 0, b.Width(), b.Height()});
    }
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override {
        if (!chevron_) return;
        double midY = bounds.Height() / 2;
        gfx::Path path;
        // The strokes run from x 9.5 to 1.5 and back, inside the 12-point box, and reach 9.5 above
        // and below the middle whatever the button's height.
        path.MoveTo({9.5, midY - 9.5});
        path.LineTo({1.5, midY});
        path.LineTo({9.5, midY + 9.5});
        canvas.StrokePath(path, EffectiveTintColor().Resolved(Traits().style), 2.6);
    }
    void TintColorDidChange() override {
        if (label_) label_->SetTextColor(EffectiveTintColor());
        SetNeedsDisplay();
    }

  protected:
    // Alpha on the button dims the chevron, the label and the symbol together.
    void StateDidChange() override { SetAlpha(IsHighlighted() ? 0.3 : 1); }

  private:
    bool chevron_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ImageView> image_;
};

}  // namespace

NavigationBar::NavigationBar() = default;

NavigationBar::~NavigationBar() = default;

void NavigationBar::DidMake() {
    View::DidMake();
    SetBackgroundColor(Color::NamedOrMagenta("System/NavigationBarBackground"));
    title_ = std::make_shared<Label>();
    title_->SetFont(gfx::Font::System(17, gfx::Font::Weight::kSemibold));
    title_->SetAlignment(TextAlignment::kCenter);
    title_->SetLineBreakMode(LineBreakMode::kTruncateTail);
    AddSubview(title_);
    auto back = View::Make<BarButtonControl>(true);
    back->SetHidden(true);
    // A shared pointer to the bar in this closure would make a cycle, since the bar owns the
    // button and the button its actions. back_ is read at the tap, so a handler set later works
    // too.
    back->AddAction(kTouchUpInside, [this](Control&) {
        if (back_) back_();
    });
    backButton_ = back;
    AddSubview(backButton_);
}

std::shared_ptr<Control> NavigationBar::BackButton() const {
    // The optional decides, not its text: a previous page with an empty title still has a back
    // button.
    return backTitle_ ? backButton_ : nullptr;
}

std::shared_ptr<Control> NavigationBar::RightButton() const {
    return rightButton_;
}

void NavigationBar::SetIdentifiers(const std::string& bar, const std::string& title,
                                   const std::string& back) {
    SetAccessibilityIdentifier(bar);
    title_->SetAccessibilityIdentifier(title);
    backButton_->SetAccessibilityIdentifier(back);
}

void NavigationBar::Show(std::optional<std::string> backTitle, const std::string& title,
                         std::shared_ptr<BarButtonItem> right, bool animated, double duration) {
    backTitle_ = std::move(backTitle);
    backButton_->SetHidden(!backTitle_);
    // An unchanged title keeps its label, so a transition between pages of the same name does not
    // flicker.
    if (animated && title != title_->Text()) {
        // Cross-fade: the new title comes in over the old one, which goes.
        auto old = title_;
        auto fresh = std::make_shared<Label>(title);
        fresh->SetFont(old->Font());
        fresh->SetAlignment(TextAlignment::kCenter);
        fresh->SetLineBreakMode(LineBreakMode::kTruncateTail);
        fresh->SetAccessibilityIdentifier(old->AccessibilityIdentifier());
        // The identifier moves to the new label, so that only one of the two answers to it while
        // both are in the bar.
        old->SetAccessibilityIdentifier("");
        fresh->SetFrame(old->Frame());
        // The start value must take effect at once; otherwise an animation already being set up
        // around this call could pick it up.
        Animator::PerformWithoutAnimation([&] { fresh->SetAlpha(0); });
        InsertSubviewAbove(fresh, old.get());
        // From here on layout and later Show calls work on the new label. The old one lives on
        // through the closures below until its fade ends.
        title_ = fresh;
        // The animation block captures locals by reference, so it must run before Animate returns.
        // The completion runs later and therefore holds the old label by value.
        Animator::Animate(
            duration, 0, AnimationCurve::kEaseInOut,
            [&] {
                old->SetAlpha(0);
                fresh->SetAlpha(1);
            },
            [old](bool) { old->RemoveFromSuperview(); });
    } else {
        title_->SetText(title);
    }
    // Items are compared by identity, so the button is made anew only for another item object, and
    // a null item just removes it.
    if (right != rightItem_) {
        if (rightButton_) rightButton_->RemoveFromSuperview();
        rightButton_.reset();
        rightItem_ = std::move(right);
        if (rightItem_) {
            auto button = View::Make<BarButtonControl>(false);
            if (rightItem_->IsSystemItem()) {
                button->SetSymbol("xmark");
            } else {
                button->SetText(rightItem_->Title(), gfx::Font::System(17));
            }
            button->SetAccessibilityIdentifier(rightItem_->AccessibilityIdentifier());
            // Held weakly, so the button does not prolong the item's life; a tap after the item is
            // gone does nothing.
            std::weak_ptr<BarButtonItem> item = rightItem_;
            button->AddAction(kTouchUpInside, [item](Control&) {
                if (auto i = item.lock()) i->Trigger();
            });
            rightButton_ = button;
            AddSubview(rightButton_);
        }
    }
    SetNeedsLayout();
}

// Works in order of dependence: the right button's width first, then the back button's text, which
// settles the room for the title, then the title's font and lines. Both casts to BarButtonControl
// hold because DidMake and Show put no other type into these members.
void NavigationBar::PlaceButtons() {
    gfx::Rect b = Bounds();
    // The content sits in the bottom 44 points: in a bar 64 high it starts at 20.
    double top = b.Height() - kHeight;
    double w = b.Width();
    double rightWidth = 0;
    if (rightButton_) {
        rightWidth = static_cast<BarButtonControl&>(*rightButton_).PreferredWidth();
        rightButton_->SetFrame({w - kSideMargin - rightWidth, top, rightWidth, kHeight});
    }
    const gfx::Font titleFont = gfx::Font::System(kTitleSize, gfx::Font::Weight::kSemibold);
    const std::string& title = title_->Text();
    const double titleWidth = TextWidth(title, titleFont);
    const double sideRoom = rightWidth + kSideMargin + kTitleGap;
    // The title stays centred and may not pass the buttons at either side.
    auto roomBeside = [&](double leftRoom) {
        // The wider side counts twice, since a centred title loses the same room on both sides. In
        // a bar 320 wide, with 93 taken at the left and 60 at the right, 320 - 2 * 93 = 134 is
        // left.
        return std::max(0.0, w - 2 * std::max(leftRoom, sideRoom));
    };
    double room = roomBeside(0);
    auto& back = static_cast<BarButtonControl&>(*backButton_);
    backButton_->SetHidden(!backTitle_);
    shownBack_.clear();
    if (backTitle_) {
        // The back button shortens before the title does: the previous page's title, then
        // "Back", then the chevron alone.
        std::vector<std::string> forms;
        if (!backTitle_->empty()) forms.push_back(*backTitle_);
        forms.push_back(core::Localization::Tr("Back", "navigation back button"));
        forms.push_back("");
        // Goes from the longest text to the shortest and stops at the first that leaves the title
        // whole. For a title 150 wide in a bar of 320 with no right button, a previous title 60
        // wide leaves 134, too little; a "Back" 35 wide leaves 184 and stays. If none is enough,
        // the loop ends on the chevron alone, with the room that gives.
        for (const std::string& form : forms) {
            // The text has to be set before PreferredWidth is asked, because that measures the
            // label as it stands.
            back.SetText(form, gfx::Font::System(17));
            shownBack_ = form;
            room = roomBeside(kSideMargin + back.PreferredWidth() + kTitleGap);
            if (titleWidth <= room) break;
        }
        backButton_->SetFrame({kSideMargin, top, back.PreferredWidth(), kHeight});
    }
    // A title still too long takes a smaller font down to a minimum, then wraps onto a second
    // line (the last one truncated at its end only when even that is not enough).
    gfx::Font font = titleFont;
    int lines = 1;
    if (titleWidth > room) {
        // First guess by proportion: a title 200 wide in a room of 170 gets 17 * 170 / 200 =
        // 14.45. One 300 wide in 200 would get about 11.3 and is held at 13. titleWidth is above
        // room here, so it cannot be zero.
        double size = std::max(kTitleMinimumSize, kTitleSize * room / titleWidth);
        // Text width is close to proportional to the font size; a few corrections settle it.
        for (int i = 0; i < 4 && size > kTitleMinimumSize; ++i) {
            const double width = TextWidth(title, titleFont.WithSize(size));
            if (width <= room) break;
            // The factor aims slightly under the room, so that a rounding in the measured width
            // does not cost another round.
            size = std::max(kTitleMinimumSize, size * room / width * 0.995);
        }
        font = titleFont.WithSize(size);
        // Measured again, because the loop can end at the minimum size, or after its four rounds,
        // with the title still too wide.
        if (TextWidth(title, font) > room) lines = kTitleLines;
    }
    title_->SetFont(font);
    // Each setter redraws and asks for layout again, even unchanged.
    if (title_->NumberOfLines() != lines) title_->SetNumberOfLines(lines);
    // A single line gets a frame just as wide as its text: 100 wide in a bar of 320 starts at 110.
    // Two lines take the whole room, so that the text has the full width to wrap in.
    const double titleShown = std::min(TextWidth(title, font), room);
    const double titleLeft = (w - (lines == 1 ? titleShown : room)) / 2;
    // Only direct subviews are visited, so the labels inside the buttons are not moved.
    for (const auto& v : Subviews()) {
        auto label = std::dynamic_pointer_cast<Label>(v);
        if (!label) continue;
        // A title fading out keeps its own font; every title gets the place of the new one.
        label->SetFrame({titleLeft, top, lines == 1 ? titleShown : room, kHeight});
    }
}

void NavigationBar::TintColorDidChange() {
    View::TintColorDidChange();
    // Only a tint set on the bar itself is passed on; when it has none, the handler hears nothing.
    if (TintColor() && tintChanged_) tintChanged_(*TintColor());
}

void NavigationBar::SetFocusedButton(std::shared_ptr<Control> button, bool ring) {
    // A focused button that has been destroyed locks to null and so equals "no button", which
    // saves a redraw.
    if (button == focused_.lock() && ring == ring_) return;
    focused_ = button;
    ring_ = ring;
    SetNeedsDisplay();
}

void NavigationBar::LayoutSubviews() {
    View::LayoutSubviews();
    PlaceButtons();
}

void NavigationBar::SetHairlineImage(std::shared_ptr<gfx::Image> image) {
    hairline_ = std::move(image);
    SetNeedsDisplay();
}

void NavigationBar::Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    if (!hairline_) {
        // One device pixel whatever the scale: at scale 2 the line is half a point high. The lower
        // bound of 1 keeps a smaller scale from making it thicker than a point.
        double px = 1 / std::max(1.0, canvas.DeviceScale());
        canvas.FillRect({0, bounds.Height() - px, bounds.Width(), px},
                        Color::Separator().Resolved(Traits().style));
    } else if (!hairline_->GetSize().IsEmpty()) {
        double h = hairline_->GetSize().height;
        hairline_->Draw(canvas, {0, bounds.Height() - h, bounds.Width(), h});
    }
    auto focused = focused_.lock();
    // The focused button may have been taken out of the bar by Show while something else still
    // holds it; without the superview check the ring would be drawn round its old place.
    if (ring_ && focused && focused->Superview().get() == this && !focused->IsHidden()) {
        gfx::Rect f = focused->Frame();
        // Drawn inside the button's frame, one point in at the sides and four at top and bottom: a
        // 44 by 44 button gets a ring of 42 by 36.
        gfx::Path ring = gfx::Path::FromRoundedRect(
            {f.MinX() + 1, f.MinY() + 4, f.Width() - 2, f.Height() - 8}, 8);
        canvas.StrokePath(ring, focused->EffectiveTintColor().Resolved(Traits().style), 2);
    }
}

}  // namespace ui
