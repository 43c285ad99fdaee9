#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/core/Localization.h"
#include "platform/render/Path.h"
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

// A bar button: optional back chevron (drawn), a title label or a symbol, all in the tint
// colour; dimmed while pressed.
class BarButtonControl : public Control {
  public:
    explicit BarButtonControl(bool chevron) : chevron_(chevron) {}

    void SetText(const std::string& text, const gfx::Font& font) {
        if (!label_) {
            label_ = std::make_shared<Label>();
            label_->SetUserInteractionEnabled(false);
            AddSubview(label_);
        }
        label_->SetText(text);
        label_->SetFont(font);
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
    back->AddAction(kTouchUpInside, [this](Control&) {
        if (back_) back_();
    });
    backButton_ = back;
    AddSubview(backButton_);
}

std::shared_ptr<Control> NavigationBar::BackButton() const {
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
    if (animated && title != title_->Text()) {
        // Cross-fade: the new title comes in over the old one, which goes.
        auto old = title_;
        auto fresh = std::make_shared<Label>(title);
        fresh->SetFont(old->Font());
        fresh->SetAlignment(TextAlignment::kCenter);
        fresh->SetLineBreakMode(LineBreakMode::kTruncateTail);
        fresh->SetAccessibilityIdentifier(old->AccessibilityIdentifier());
        old->SetAccessibilityIdentifier("");
        fresh->SetFrame(old->Frame());
        Animator::PerformWithoutAnimation([&] { fresh->SetAlpha(0); });
        InsertSubviewAbove(fresh, old.get());
        title_ = fresh;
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

void NavigationBar::PlaceButtons() {
    gfx::Rect b = Bounds();
    double top = b.Height() - kHeight;
    double w = b.Width();
    double rightWidth = 0;
    if (rightButton_) {
        rightWidth = static_cast<BarButtonControl&>(*rightButton_).PreferredWidth();
        rightButton_->SetFrame({w - kSideMargin - rightWidth, top, rightWidth, kHeight});
    }
    double titleWidth = title_->IntrinsicContentSize().width;
    double sideRoom = std::max(rightWidth, 0.0) + kSideMargin;
    // The title stays centred; it may not pass the buttons at either side.
    double maxTitle = std::max(0.0, w - 2 * (sideRoom + kTitleGap));
    titleWidth = std::min(titleWidth, maxTitle);
    double titleLeft = (w - titleWidth) / 2;
    auto& back = static_cast<BarButtonControl&>(*backButton_);
    backButton_->SetHidden(!backTitle_);
    if (backTitle_) {
        std::string text = *backTitle_;
        back.SetText(text, gfx::Font::System(17));
        double bw = back.PreferredWidth();
        if (text.empty() || kSideMargin + bw + kTitleGap > titleLeft) {
            text = core::Localization::Tr("Back", "navigation back button");
            back.SetText(text, gfx::Font::System(17));
            bw = std::min(back.PreferredWidth(),
                          std::max(kButtonMinimum, titleLeft - kTitleGap - kSideMargin));
        }
        shownBack_ = text;
        backButton_->SetFrame({kSideMargin, top, bw, kHeight});
        double leftRoom = kSideMargin + bw + kTitleGap;
        if (titleLeft < leftRoom) {
            // Even "Back" does not fit beside a long title: the title gives way.
            titleWidth = std::max(0.0, w - 2 * std::max(leftRoom, sideRoom + kTitleGap));
            titleLeft = (w - titleWidth) / 2;
        }
    } else {
        shownBack_.clear();
    }
    double th = title_->IntrinsicContentSize().height;
    for (const auto& v : Subviews()) {
        auto label = std::dynamic_pointer_cast<Label>(v);
        if (label) label->SetFrame({titleLeft, top + (kHeight - th) / 2, titleWidth, th});
    }
}

void NavigationBar::TintColorDidChange() {
    View::TintColorDidChange();
    if (TintColor() && tintChanged_) tintChanged_(*TintColor());
}

void NavigationBar::SetFocusedButton(std::shared_ptr<Control> button, bool ring) {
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
        double px = 1 / std::max(1.0, canvas.DeviceScale());
        canvas.FillRect({0, bounds.Height() - px, bounds.Width(), px},
                        Color::Separator().Resolved(Traits().style));
    } else if (!hairline_->GetSize().IsEmpty()) {
        double h = hairline_->GetSize().height;
        hairline_->Draw(canvas, {0, bounds.Height() - h, bounds.Width(), h});
    }
    auto focused = focused_.lock();
    if (ring_ && focused && focused->Superview().get() == this && !focused->IsHidden()) {
        gfx::Rect f = focused->Frame();
        gfx::Path ring = gfx::Path::FromRoundedRect(
            {f.MinX() + 1, f.MinY() + 4, f.Width() - 2, f.Height() - 8}, 8);
        canvas.StrokePath(ring, focused->EffectiveTintColor().Resolved(Traits().style), 2);
    }
}

}  // namespace ui
