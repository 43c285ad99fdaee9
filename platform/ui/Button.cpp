/*
 * Shows a title, colour and image for each control state and can open a menu. The setters store
 * values in maps keyed by state bits, then UpdateForState resolves those of the current state,
 * fills the label and image view and asks for layout. LayoutSubviews places both views from the
 * sizes that also give the intrinsic size. Taps come through SendActions, which passes them on or
 * opens the menu; a menu that is not the primary action opens from a long-press recognizer
 * instead.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/core/BindWeak.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupMenuView.h"
#include "platform/ui/Window.h"

namespace ui {

Button::Button() {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->SetFont(gfx::Font::System(17));
    imageView_ = std::make_shared<ui::ImageView>();
    imageView_->SetContentMode(ContentMode::kCenter);
    UpdateForState();
}

void Button::DidMake() {
    Control::DidMake();
    InsertSubview(imageView_, 0);
    InsertSubview(titleLabel_, 1);
}

// Tries the exact combination, then disabled, highlighted and selected alone, then normal. With
// values for highlighted and normal, the state highlighted | selected gets the highlighted one. A
// value stored for a combination is found for exactly that combination: adding disabled skips it.
template <typename T>
std::optional<T> Button::Lookup(const std::map<uint32_t, T>& m, uint32_t state) {
    auto find = [&](uint32_t s) -> const T* {
        auto it = m.find(s);
        return it == m.end() ? nullptr : &it->second;
    };
    if (auto* v = find(state)) return *v;
    if (state & kStateDisabled)
        if (auto* v = find(kStateDisabled)) return *v;
    if (state & kStateHighlighted)
        if (auto* v = find(kStateHighlighted)) return *v;
    if (state & kStateSelected)
        if (auto* v = find(kStateSelected)) return *v;
    if (auto* v = find(kStateNormal)) return *v;
    return std::nullopt;
}

template <typename T>
void Button::Store(std::map<uint32_t, T>& m, uint32_t state, std::optional<T> value) {
    if (value) {
        m[state] = std::move(*value);
    } else {
        // No value removes the entry, so the state falls back again. An empty title is different:
        // it is stored and hides the normal one.
        m.erase(state);
    }
    UpdateForState();
}

void Button::SetTitle(std::optional<std::string> title, uint32_t state) {
    Store(titles_, state, std::move(title));
}

std::optional<std::string> Button::TitleForState(uint32_t state) const {
    return Lookup(titles_, state);
}

void Button::SetAttributedTitle(std::optional<gfx::AttributedString> title, uint32_t state) {
    Store(attributedTitles_, state, std::move(title));
}

std::optional<gfx::AttributedString> Button::AttributedTitleForState(uint32_t state) const {
    return Lookup(attributedTitles_, state);
}

void Button::SetTitleColor(std::optional<Color> color, uint32_t state) {
    Store(titleColors_, state, std::move(color));
}

std::optional<Color> Button::TitleColorForState(uint32_t state) const {
    return Lookup(titleColors_, state);
}

void Button::SetImage(std::shared_ptr<gfx::Image> image, uint32_t state) {
    // A null image must become an empty optional to erase the entry; stored as a null pointer it
    // would stop the fallback in Lookup.
    Store(images_, state, image ? std::optional(std::move(image)) : std::nullopt);
}

std::shared_ptr<gfx::Image> Button::ImageForState(uint32_t state) const {
    auto v = Lookup(images_, state);
    return v ? *v : nullptr;
}

std::string Button::CurrentTitle() const {
    if (auto a = AttributedTitleForState(State())) return a->Text();
    return TitleForState(State()).value_or("");
}

Color Button::CurrentTitleColor() const {
    if (auto c = TitleColorForState(State())) return *c;
    // Without a stored colour the tint shows, which is why TintColorDidChange runs UpdateForState.
    return EffectiveTintColor();
}

std::shared_ptr<gfx::Image> Button::CurrentImage() const {
    return ImageForState(State());
}

void Button::UpdateForState() {
    if (!titleLabel_) return;
    titleLabel_->SetTextColor(CurrentTitleColor());
    // An attributed title wins even when it comes from a fallback: one set for normal hides a
    // plain title set for highlighted.
    if (auto a = AttributedTitleForState(State())) {
        titleLabel_->SetAttributedText(*a);
    } else {
        titleLabel_->SetText(TitleForState(State()).value_or(""));
    }
    // Hiding also matters for layout, as ContentSizes counts a hidden view as zero.
    titleLabel_->SetHidden(titleLabel_->Text().empty());
    auto img = CurrentImage();
    imageView_->SetImage(img);
    imageView_->SetTintColor(CurrentTitleColor());
    imageView_->SetHidden(!img);
    SetNeedsLayout();
}

void Button::SetContentInsets(const gfx::Insets& insets) {
    contentInsets_ = insets;
    SetNeedsLayout();
    // Content insets are part of the intrinsic size. Title and image insets are not, so their
    // setters ask for layout alone.
    InvalidateIntrinsicContentSize();
}

void Button::SetTitleInsets(const gfx::Insets& insets) {
    titleInsets_ = insets;
    SetNeedsLayout();
}

void Button::SetImageInsets(const gfx::Insets& insets) {
    imageInsets_ = insets;
    SetNeedsLayout();
}

void Button::SetHorizontalAlignment(ContentHorizontalAlignment a) {
    hAlign_ = a;
    SetNeedsLayout();
}

void Button::SetVerticalAlignment(ContentVerticalAlignment a) {
    vAlign_ = a;
    SetNeedsLayout();
}

void Button::SendActions(uint32_t events) {
    if ((events & kTouchUpInside) && menu_ && menuPrimary_) {
        // The menu is the primary action: the tap opens it instead.
        events &= ~static_cast<uint32_t>(kTouchUpInside);
        // Other events in the mask still go out, but the primary action is not added for this tap.
        if (events) Control::SendActions(events);
        OpenMenu();
        return;
    }
    if (events & kTouchUpInside) events |= kPrimaryActionTriggered;
    Control::SendActions(events);
}

void Button::SetMenu(std::shared_ptr<Menu> menu) {
    menu_ = std::move(menu);
    UpdateMenuRecognizer();
}

void Button::SetShowsMenuAsPrimaryAction(bool primary) {
    menuPrimary_ = primary;
    UpdateMenuRecognizer();
}

void Button::UpdateMenuRecognizer() {
    bool wanted = menu_ && !menuPrimary_;
    if (wanted && !menuPress_) {
        menuPress_ = std::make_shared<LongPressGestureRecognizer>();
        // The button owns the recognizer, so a strong reference back to the button would keep both
        // alive.
        menuPress_->AddTarget(core::BindWeak(*this, [](Button& b, GestureRecognizer& g) {
            // Later states of the same press are ignored, so one press opens the menu once.
            if (g.GetState() == GestureRecognizer::State::kBegan) b.OpenMenu();
        }));
        AddGestureRecognizer(menuPress_);
    } else if (!wanted && menuPress_) {
        RemoveGestureRecognizer(menuPress_.get());
        menuPress_.reset();
    }
}

void Button::OpenMenu() {
    auto window = GetWindow();
    if (!menu_ || !window) return;
    gfx::Point p = MenuAttachmentPoint();
    // The default attachment point is the bottom edge: at a height of 44, 44 >= 22 puts the menu
    // below. An override returning y = 0 puts it above.
    bool below = p.y >= Bounds().Height() / 2;
    gfx::Point anchor = ConvertPointTo(p, nullptr);
    SetHighlighted(false);
    Control::SendActions(kMenuActionTriggered);
    PopupMenuView::Show(*window, menu_, anchor, below);
}

void Button::LayoutSubviews() {
    Control::LayoutSubviews();
    gfx::Rect content = Bounds().Inset(contentInsets_);
    auto [img, title] = ContentSizes();
    bool fill = hAlign_ == ContentHorizontalAlignment::kFill;
    // The title gets at most what the image leaves. With content 100 wide and an image of 30, a
    // title of 90 is cut to 70 and fills the row, while one of 40 makes a total of 70 and centring
    // shifts x by 15. The inner max keeps the upper bound of the clamp from going below 0 when the
    // image is wider than the content.
    double titleW = std::clamp(fill ? content.Width() - img.width : title.width, 0.0,
                               std::max(0.0, content.Width() - img.width));
    double total = img.width + titleW;
    double x = content.X();
    switch (hAlign_) {
        case ContentHorizontalAlignment::kCenter:
            x += (content.Width() - total) / 2;
            break;
        case ContentHorizontalAlignment::kRight:
        case ContentHorizontalAlignment::kTrailing:
            x += content.Width() - total;
            break;
        default:
            break;
    }
    // Returns the top and height for an item of height h; kFill alone changes the height. In
    // content 44 high, an item of 20 starts 12 down when centred and 24 down at the bottom.
    auto placeY = [&](double h) {
        switch (vAlign_) {
            case ContentVerticalAlignment::kTop:
                return std::make_pair(content.Y(), h);
            case ContentVerticalAlignment::kBottom:
                return std::make_pair(content.MaxY() - h, h);
            case ContentVerticalAlignment::kFill:
                return std::make_pair(content.Y(), content.Height());
            case ContentVerticalAlignment::kCenter:
                break;
        }
        return std::make_pair(content.MidY() - h / 2, h);
    };
    auto [iy, ih] = placeY(img.height);
    // Insets are applied after placement, so image insets change the image's frame without moving
    // the title.
    imageView_->SetFrame(gfx::Rect{x, iy, img.width, ih}.Inset(imageInsets_));
    auto [ty, th] = placeY(title.height);
    titleLabel_->SetFrame(gfx::Rect{x + img.width, ty, titleW, th}.Inset(titleInsets_));
}

std::pair<gfx::Size, gfx::Size> Button::ContentSizes() const {
    gfx::Size img = imageView_->IsHidden() ? gfx::Size{} : imageView_->IntrinsicContentSize();
    gfx::Size title = titleLabel_->IsHidden() ? gfx::Size{} : titleLabel_->IntrinsicContentSize();
    // An image view without an image has no intrinsic metric (negative).
    return {{std::max(0.0, img.width), std::max(0.0, img.height)}, title};
}

gfx::Size Button::IntrinsicContentSize() const {
    auto [img, title] = ContentSizes();
    // Widths add up while the taller item sets the height: an image of 20 × 20, a title of 50 × 22
    // and content insets of 10 on each side give 90 × 42.
    return {img.width + title.width + contentInsets_.left + contentInsets_.right,
            std::max(img.height, title.height) + contentInsets_.top + contentInsets_.bottom};
}

}  // namespace ui
