/*
 * Builds a key and keeps its look in step with its size, state and theme. Make creates the view
 * and its title or symbol, the Place methods pin it to the keypad's separators, and Setup adds the
 * shadow and face layers, the size subscription and the tap actions. From then on a layout pass
 * refits the font and redraws the layer outlines, SetHighlighted cross-fades the shadows, and
 * ApplyThemeSelf recolours everything. The touch overrides and canRelease together decide when a
 * key that stays pressed may be released.
 */
#include "app/controls/CalcButton.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "app/controls/KeyboardView.h"
#include "app/controls/MainScreen.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/LG.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "platform/core/Locale.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/Label.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace controls {

namespace {

// Gives a science key the radius of a wider basic one: at 66 wide, 66 / 5 * 85 / 66 = 17, the same
// as a basic key 85 wide.
constexpr double kScienceRadiusFactor = 85.0 / 66.0;
// Shared by the column and row pins, so neither direction outranks the other when constraints
// conflict.
constexpr float kPlacementPriority = 999;

// The key's rectangle with its origin at zero, the coordinates in which the sublayers and their
// paths are laid out.
gfx::Rect Local(const ui::View& v) {
    return {0, 0, v.Bounds().Width(), v.Bounds().Height()};
}

// The key symbols' artwork fills about 0.72 of its box, as capitals fill 0.727 of the font
// size: a box as high as the font size gives symbols the capitals' height.
ui::SymbolConfiguration SymbolSize(double pointSize) {
    return {pointSize, gfx::Font::Weight::kMedium, ui::SymbolConfiguration::Scale::kMedium};
}

}  // namespace

std::shared_ptr<CalcButton> CalcButton::Make(ui::View& parent, const std::string& title,
                                             int decimalMode, const std::string& assetSymbol,
                                             const std::string& systemSymbol, bool isHl,
                                             const std::string& calcOperation) {
    auto key = ui::View::Make<CalcButton>();
    key->SetTranslatesAutoresizingMaskIntoConstraints(false);
    parent.AddSubview(key);
    std::string text = title;
    // Modes 1 and above ignore the title passed in. A locale without a separator falls back to a
    // point, so the key is not left blank.
    if (decimalMode == 1) {
        text = core::Locale::DecimalSeparator();
        if (text.empty()) text = ".";
    } else if (decimalMode > 1) {
        text = ".";
    }
    key->SetTitle(text);
    key->ResetTitleAttributes();
    // The asset symbol wins when both names are given.
    if (!assetSymbol.empty()) {
        key->SetSymbol(assetSymbol, false, false);
    } else if (!systemSymbol.empty()) {
        key->SetSymbol(systemSymbol, true, false);
    }
    key->isHl = isHl;
    key->calcOperation = calcOperation;
    return key;
}

// Meant to run once: a second call would insert another set of layers and add the actions again.
// Font and CornerRadius read the optional fields here, so those are set before. The key must be
// owned by a shared pointer, because the subscription below takes a weak one from it.
CalcButton& CalcButton::Setup() {
    auto& title = *TitleLabel();
    title.SetFont(Font());
    title.SetAdjustsFontSizeToFitWidth(true);
    title.SetAlignment(ui::TextAlignment::kCenter);
    title.SetBaselineAdjustment(ui::Label::BaselineAdjustment::kAlignCenters);
    SetTranslatesAutoresizingMaskIntoConstraints(false);
    SetContentInsets({});
    SetTitleInsets({});
    SetHorizontalAlignment(ui::ContentHorizontalAlignment::kCenter);
    SetVerticalAlignment(ui::ContentVerticalAlignment::kCenter);
    SetContentMode(ui::ContentMode::kScaleToFill);

    double r = CornerRadius();
    GetLayer().SetCornerRadius(r);
    // Keys slide and fade when a keypad changes: their bitmaps are ready before that.
    GetLayer().SetCachedAtIdle(true);
    // Each layer goes to the bottom of the stack, so the last one made ends at the back.
    auto inner = [this](bool dark) {
        auto layer = std::make_shared<ui::Layer>();
        layer->SetMasksToBounds(true);
        // Inner shadows start invisible, the raised state; AnimateShadows turns them on when the
        // key is pressed.
        layer->SetShadowOpacity(0);
        // Must be set before SetupInnerShadow, since PlaceInnerShadow only gives an outline to a
        // mask that is already there.
        layer->SetMask(std::make_shared<ui::ShapeLayer>());
        GetLayer().InsertSublayer(layer, 0);
        SetupInnerShadow(*layer, dark);
        return layer;
    };
    innerShadowDark = inner(true);
    innerShadowLight = inner(false);
    // Made between the two pairs of shadows, so that the face covers the middle of the outer ones
    // and lies under the inner ones.
    shapeLayer = MakeShapeLayer(r);
    auto outer = [this](bool light) {
        auto layer = std::make_shared<ui::Layer>();
        SetupOuterShadow(*layer, light);
        // An outer shadow falls outside its layer's frame and would be cut off by masking.
        layer->SetMasksToBounds(false);
        layer->SetShadowOpacity(1);
        GetLayer().InsertSublayer(layer, 0);
        return layer;
    };
    outerShadowDark = outer(false);
    outerShadowLight = outer(true);

    if (auto& image = GetImageView()) {
        image->SetContentMode(ui::ContentMode::kScaleAspectFit);
        BringSubviewToFront(image.get());
    }

    // The key owns the subscription, so a strong pointer in its callback would make the key keep
    // itself alive.
    std::weak_ptr<CalcButton> weak = std::static_pointer_cast<CalcButton>(SharedFromThis());
    applyNewSize_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged", [weak](const core::Notification&) {
            if (auto key = weak.lock()) key->UpdateFontSize(true);
        });
    AddAction(ui::kTouchUpInside, [](ui::Control& c) { static_cast<CalcButton&>(c).OnTapped(); });
    AddAction(ui::kMenuActionTriggered,
              [](ui::Control& c) { static_cast<CalcButton&>(c).OnContextMenuOpen(); });
    return *this;
}

// ---- geometry -------------------------------------------------------------------------------

double CalcButton::CornerRadius() const {
    double w = Bounds().Width(), h = Bounds().Height();
    double r;
    // By default the radius follows the width: a basic key 80 wide gets 16, a science key of that
    // width 16 * 85 / 66 = 20.6, rounded to 21. A manual value below 1000 is taken as it is; from
    // 1000 up the ends become half circles, so 80 by 50 gives 25.
    if (!manualCornerRadius) {
        r = w / 5;
        if (isScience) r *= kScienceRadiusFactor;
    } else if (*manualCornerRadius < 1000) {
        r = *manualCornerRadius;
    } else {
        r = std::min(w / 2, h / 2);
    }
    return std::round(r);  // halves away from zero
}

std::shared_ptr<ui::ShapeLayer> CalcButton::MakeShapeLayer(double radius) {
    auto layer = std::make_shared<ui::ShapeLayer>();
    layer->SetFrame(Local(*this));
    layer->SetPath(gfx::Path::FromRoundedRect(Local(*this), radius));
    // Clear until ApplyThemeSelf fills it, and clear again in a flat theme.
    layer->SetFillColor(gfx::Color::Clear());
    GetLayer().InsertSublayer(layer, 0);
    return layer;
}

// Used while the layer is being made. Later layouts call PlaceOuterShadow directly with a shared
// outline, so geometry set by an override lasts only until the next LayoutLayers. The same holds
// for SetupInnerShadow.
void CalcButton::SetupOuterShadow(ui::Layer& layer, bool light) {
    gfx::Rect b = Local(*this);
    double r = CornerRadius();
    PlaceOuterShadow(layer, light, gfx::Path::FromRoundedRect(b, r));
}

void CalcButton::SetupInnerShadow(ui::Layer& layer, bool dark) {
    gfx::Rect b = Local(*this);
    double r = CornerRadius();
    PlaceInnerShadow(layer, dark, gfx::Path::FromRoundedRect(b, r), RingPath(b, r));
}

gfx::Path CalcButton::RingPath(const gfx::Rect& bounds, double radius) {
    // A ring around the face, blurred and moved in; the mask shows only what falls on the face.
    gfx::Path ring = gfx::Path::FromRoundedRect(bounds.InsetBy(-11, -11), radius);
    // The inner outline runs the other way round, so it cuts a hole instead of filling the middle.
    // For a key 100 by 60 the band lies between -11 and -2 on the left and between 102 and 111 on
    // the right, 9 wide and wholly outside the face until the shadow offset moves it in.
    ring.Append(gfx::Path::FromRoundedRect(bounds.InsetBy(-2, -2), radius).Reversed());
    return ring;
}

void CalcButton::PlaceOuterShadow(ui::Layer& layer, bool light, const gfx::Path& face) {
    gfx::Rect b = Local(*this);
    double d = b.Width() / 20;
    layer.SetFrame(b);
    layer.SetShadowPath(face);
    // Light goes up and left, dark goes down and right, as if the key were lit from the top left.
    // Offset and blur grow with the width: a key 91 wide gets an offset of 4.55 and a radius of 4.
    layer.SetShadowOffset(light ? gfx::Point{-d, -d} : gfx::Point{d, d});
    layer.SetShadowRadius(b.Width() / 22.75);
    layer.SetCornerRadius(CornerRadius());
}

void CalcButton::PlaceInnerShadow(ui::Layer& layer, bool dark, const gfx::Path& face,
                                  const gfx::Path& ring) {
    gfx::Rect b = Local(*this);
    layer.SetFrame(b);
    layer.SetShadowPath(ring);
    // The ring's hole starts 2 outside the face, so a shift of 6 brings 4 of the band onto it
    // before blurring. Dark lands on the top and left edges and light on the bottom and right, the
    // reverse of the outer shadows, which makes the key look sunk.
    layer.SetShadowOffset(dark ? gfx::Point{6, 6} : gfx::Point{-6, -6});
    // The mask has its own frame and path and does not follow the layer, so both are renewed with
    // the key's size.
    if (auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(layer.Mask())) {
        mask->SetFrame(b);
        mask->SetPath(face);
    }
}

// The face, the masks and the outer shadows share one outline, and both inner shadows one ring:
// each is made once (arcs are most of a relayout's cost for a key).
void CalcButton::LayoutLayers() {
    gfx::Rect b = Local(*this);
    double r = CornerRadius();
    gfx::Path face = gfx::Path::FromRoundedRect(b, r);
    // Make adds the key to its parent before Setup creates the layers, so a layout pass may find
    // none of them; hence the checks here and below.
    if (shapeLayer) {
        shapeLayer->SetFrame(b);
        shapeLayer->SetPath(face);
    }
    if (innerShadowDark || innerShadowLight) {
        gfx::Path ring = RingPath(b, r);
        if (innerShadowDark) PlaceInnerShadow(*innerShadowDark, true, face, ring);
        if (innerShadowLight) PlaceInnerShadow(*innerShadowLight, false, face, ring);
    }
    if (outerShadowLight) PlaceOuterShadow(*outerShadowLight, true, face);
    if (outerShadowDark) PlaceOuterShadow(*outerShadowDark, false, face);
    GetLayer().SetCornerRadius(r);
}

void CalcButton::LayoutSubviews() {
    ui::Button::LayoutSubviews();
    // Passes false because a layout is already running: asking for another from inside it would
    // only repeat the work. The font comes before the callback, which thus sees the final title
    // and layers.
    UpdateFontSize(false);
    LayoutLayers();
    // A key with a symbol keeps its title text but does not show it.
    TitleLabel()->SetHidden(symbol != nullptr);
    if (onLayouted) onLayouted(*this);
}

gfx::Point CalcButton::MenuAttachmentPoint() const {
    // The points are in the key's own coordinates, 10 clear of its top or bottom edge: a key 60
    // high with kBelow gives (0, 70). The default position leaves the choice to the base class.
    switch (menuPosition) {
        case Position::kAbove:
            return {0, -10};
        case Position::kBelow:
            return {0, Bounds().Height() + 10};
        case Position::kDef:
            break;
    }
    return ui::Button::MenuAttachmentPoint();
}

// ---- placement ------------------------------------------------------------------------------

CalcButton& CalcButton::PlaceInColumn(int column) {
    auto pad = std::dynamic_pointer_cast<KeyboardView>(Superview());
    assert(pad && pad->Distr && "a key is placed in the grid of its keypad");
    if (!pad || !pad->Distr) return *this;
    auto& seps = pad->Distr->colsepGuides;
    // A column lies between two neighbouring separators, so there is one column fewer than
    // separators: with 5 of them the valid columns are 0 to 3. Where asserts are compiled out, a
    // bad index leaves the key without column constraints.
    assert(column >= 0 && column + 1 < static_cast<int>(seps.size()) && "column inside the grid");
    if (column < 0 || column + 1 >= static_cast<int>(seps.size())) return *this;
    // Columns go into this group even when the call is made inside a keypad variant's scope,
    // unlike the rows in PlaceInRow.
    auto always = layout::LG::Create(true);
    for (auto c : {LeadingAnchor().ConstraintEqualTo(seps[column]->TrailingAnchor()),
                   TrailingAnchor().ConstraintEqualTo(seps[column + 1]->LeadingAnchor())}) {
        c->SetPriority(kPlacementPriority);
        layout::Layout::Add(always, c);
    }
    return *this;
}

CalcButton& CalcButton::PlaceInRow(int row) {
    auto pad = std::dynamic_pointer_cast<KeyboardView>(Superview());
    assert(pad && pad->Distr && "a key is placed in the grid of its keypad");
    if (!pad || !pad->Distr) return *this;
    // Separators are numbered from the bottom up: row 0 has seps[0] below it and seps[1] above it.
    // That is why the key's top is pinned to the higher index.
    auto& seps = pad->Distr->rowsepGuides;
    assert(row >= 0 && row + 1 < static_cast<int>(seps.size()) && "row inside the grid");
    if (row < 0 || row + 1 >= static_cast<int>(seps.size())) return *this;
    // Under the builder's current condition: outside any scope that is the always-on group, inside
    // a keypad variant's scope the row belongs to that variant.
    for (auto c : {TopAnchor().ConstraintEqualTo(seps[row + 1]->BottomAnchor()),
                   BottomAnchor().ConstraintEqualTo(seps[row]->TopAnchor())}) {
        c->SetPriority(kPlacementPriority);
        layout::Layout::AddInScope(c);
    }
    return *this;
}

// ---- title and symbol -----------------------------------------------------------------------

gfx::Font CalcButton::Font() const {
    using layout::Sizing;
    bool pressed = IsHighlighted();
    // A fixed size overrides both the science font and fontSizeMultiplier, and it shrinks by the
    // shared factor while the key is pressed.
    if (fixedFontSize) {
        double s = *fixedFontSize;
        return Sizing::FontBasic().WithSize(pressed ? s * Sizing::SmallFontFactor() : s);
    }
    const gfx::Font& f =
        pressed ? (isScience ? Sizing::FontSciencePressed() : Sizing::FontBasicPressed())
                : (isScience ? Sizing::FontScience() : Sizing::FontBasic());
    // Applies to the pressed font as well, so the key still changes size when touched. The exact
    // comparison is fine, as the default 1 is stored without rounding.
    if (fontSizeMultiplier != 1.0f) return f.WithSize(f.PointSize() * fontSizeMultiplier);
    return f;
}

gfx::Font CalcButton::FittedFont() const {
    double w = Bounds().Width(), h = Bounds().Height();
    // High enough to mean no limit for ordinary key fonts.
    double limit = 1000;
    if (fixedFontSize) {
        // A key 50 by 40 allows 0.7 * 40 = 28: a fixed size of 36 comes down to 28, while 20 stays
        // as it is.
        limit = 0.7 * std::min(w, h);
    } else {
        // Tablet size with the side tape and the scientific keypad: the keys are wide and low.
        auto c = layout::LG::Create(false);
        c.Add(layout::LProp::kSize, "ipad");
        c.Add(layout::LProp::kVarTape, "aside");
        c.Add(layout::LProp::kVarCalc, "withScience");
        // A key 44 high is then held to 22. The match is made against the layout applied at the
        // moment, so the result can change without any change to the key.
        if (c.Matches(*layout::Layout::Applied())) limit = h / 2;
    }
    gfx::Font f = Font();
    if (f.PointSize() <= limit) return f;
    return f.WithSize(limit);
}

void CalcButton::ApplySymbolSize(double pointSize) {
    if (symbol) symbol->SetPreferredSymbolConfiguration(SymbolSize(pointSize));
}

void CalcButton::UpdateFontSize(bool relayout) {
    // LayoutSubviews comes through here on every pass, so the usual case, an unchanged font, has
    // to end early.
    gfx::Font fitted = FittedFont();
    // The whole font is compared, not only its size: the shared fonts change face once the first
    // sizes are computed.
    if (TitleLabel()->Font() == fitted) return;
    SetAttributedTitle(std::nullopt);
    TitleLabel()->SetFont(fitted);
    // Runs after the font is set and rewrites only attributed text that the label still holds.
    ResetTitleAttributes();
    ApplySymbolSize(fitted.PointSize());
    // The sizes change inside a layout pass (the root view's constraint update), which lays the
    // key out with its new title next: solving the window's layout here, once a key, cost the
    // start a whole solve for every key.
    if (relayout) SetNeedsLayout();
}

void CalcButton::ResetTitleAttributes() {
    // A plain title carries neither underline nor colour; only an attributed one is rewritten (an
    // attributed title would hide later plain titles).
    const auto& attributed = TitleLabel()->AttributedText();
    if (!attributed) return;
    // The label's text is read-only here, so a copy is edited and handed back as a whole.
    gfx::AttributedString title = *attributed;
    gfx::AttributedString::Attributes plain;
    plain.underline = false;
    title.SetAttributes(0, title.Length(), plain);
    title.RemoveColor(0, title.Length());
    SetAttributedTitle(title);
}

void CalcButton::SetSymbol(const std::string& name, bool system, bool applyTheme) {
    // An empty name leaves the present symbol or title alone; it does not remove a symbol.
    if (name.empty()) return;
    auto image =
        system ? ui::ImageCatalog::SystemSymbol(name) : ui::ImageCatalog::Named("Symbols/" + name);
    if (!image) {
        core::Log::Warning("No image for the key symbol \"" + name + "\"; the key shows its title");
        return;
    }
    // Later calls only swap the picture: the view, its constraints and its tint stay, and
    // applyTheme has no effect.
    if (symbol) {
        symbol->SetImage(image);  // keeps its configuration
        return;
    }
    double size = fixedFontSize ? *fixedFontSize
                                : layout::Sizing::Get(isScience ? "ScienceFont" : "BasicFont");
    symbol = ui::View::Make<ui::ImageView>(image);
    symbol->SetContentMode(ui::ContentMode::kCenter);
    symbol->SetTranslatesAutoresizingMaskIntoConstraints(false);
    symbol->SetBackgroundColor(ui::Color::Clear());
    symbol->SetTintColor(CurrentTitleColor());
    AddSubview(symbol);
    symbol->SetPreferredSymbolConfiguration(SymbolSize(size));
    // Only the centre is pinned, so the symbol's size comes from its image and configuration, not
    // from the key.
    ui::LayoutConstraint::Activate({symbol->CenterXAnchor().ConstraintEqualTo(CenterXAnchor()),
                                    symbol->CenterYAnchor().ConstraintEqualTo(CenterYAnchor())});
    // Hides the title at once; LayoutSubviews sets the hidden flag only on the next pass.
    TitleLabel()->GetLayer().SetOpacity(0);
    // Make passes false: it assigns isHl after this call, so theming here would pick the colours
    // of a key that is not emphasised.
    if (applyTheme) ApplyThemeSelf(CurrentTheme());
}

// ---- pressed and raised ---------------------------------------------------------------------

void CalcButton::AnimateShadows(float outer, float inner) {
    // One transaction gives all the opacity changes the same duration, so the outer and inner
    // pairs cross-fade together. Callers pass 0, 1 for pressed and 1, 0 for raised.
    ui::Transaction::Begin();
    ui::Transaction::SetAnimationDuration(0.15);
    for (auto* l : {outerShadowLight.get(), outerShadowDark.get()})
        if (l) l->SetShadowOpacity(outer);
    for (auto* l : {innerShadowLight.get(), innerShadowDark.get()})
        if (l) l->SetShadowOpacity(inner);
    ui::Transaction::Commit();
}

void CalcButton::ShowPressedLook() {
    // The highlight state and the font stay as they are, and the next SetHighlighted that goes
    // through sets the shadows anew.
    AnimateShadows(0, 1);
}

bool CalcButton::ShowsPressedLook() const {
    // Without shadow layers (a flat theme) the highlight is the look.
    if (!innerShadowDark || innerShadowDark->IsHidden()) return IsHighlighted();
    // This class sets the opacity to 0 or 1, so the middle separates the two looks.
    return innerShadowDark->ShadowOpacity() > 0.5;
}

void CalcButton::SetHighlighted(bool highlighted) {
    // Only releasing is held back, pressing is not. With canRelease false the call returns and the
    // key stays pressed; once it is true, the next release goes through and uses the permission
    // up, so the following press is held again.
    if (manualButtonRelease && !highlighted) {
        if (!canRelease) return;
        canRelease = false;
    }
    ui::Button::SetHighlighted(highlighted);
    // Reads the state back from the base class, so the shadows match what it holds rather than
    // what was asked for.
    if (IsHighlighted()) {
        AnimateShadows(0, 1);
    } else {
        AnimateShadows(1, 0);
    }
    // The font depends on the highlight state, so it is fitted after the base class has changed
    // that state. The layout below then finds it up to date.
    TitleLabel()->SetFont(FittedFont());
    ApplySymbolSize(TitleLabel()->Font().PointSize());
    LayoutIfNeeded();
}

void CalcButton::StateDidChange() {
    ui::Button::StateDidChange();
    // The symbol follows the title colour of every state.
    if (symbol) symbol->SetTintColor(CurrentTitleColor());
}

// A key that stays pressed for its popover is released when the touch does not end on it: no
// action runs then, and nothing else would ever release it.
void CalcButton::TouchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    // A key that stays pressed (the current tool) keeps its highlight whatever this touch does.
    if (!IsTracking()) highlightedBeforeTouch_ = IsHighlighted();
    // Comes after the line above because the base class may highlight the key for this touch,
    // which would hide the earlier state. The tracking check keeps a second finger from
    // overwriting it.
    ui::Button::TouchesBegan(touches, event);
}

void CalcButton::TouchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    // The permission is given only if none is pending, so taking it back below cannot remove one
    // the owner granted. A key that was already pressed before the touch gets none, and neither
    // does a touch ending on the key, whose action leaves the release to the owner.
    bool grant = manualButtonRelease && IsTracking() && !canRelease && !highlightedBeforeTouch_ &&
                 std::any_of(touches.begin(), touches.end(), [this](const auto& t) {
                     return !InTrackingArea(t->LocationIn(this));
                 });
    // Has to be set before the base class handles the touch, since that is where
    // SetHighlighted(false) looks for it.
    if (grant) canRelease = true;
    ui::Button::TouchesEnded(touches, event);
    if (grant && IsTracking()) canRelease = false;  // another finger ended; the key's is still down
}

void CalcButton::TouchesCancelled(const ui::TouchSet& touches, const ui::Event& event) {
    // Unlike in TouchesEnded the position does not matter: a cancelled touch runs no tap action
    // wherever it was.
    bool grant = manualButtonRelease && IsTracking() && !canRelease && !highlightedBeforeTouch_;
    if (grant) canRelease = true;
    ui::Button::TouchesCancelled(touches, event);
    if (grant && IsTracking()) canRelease = false;
}

// ---- feedback -------------------------------------------------------------------------------

void CalcButton::Feedback() {
    // Without a main screen there is no sound, haptic or end of editing; the sounds and haptics
    // may each be missing on their own.
    auto* screen = MainScreen::Shared();
    if (!screen) return;
    if (auto* sounds = screen->Sounds()) sounds->Play(soundEvent);
    if (auto* haptics = screen->Haptics()) haptics->Play(hapEvent);
    // Ends any text editing in the main view, so a key press also closes an open text input.
    if (auto* controller = screen->GetViewController(); controller && controller->IsViewLoaded())
        controller->GetView()->EndEditing(true);
}

void CalcButton::OnTapped() {
    // Comes before the callback, so the sound and haptic are started whatever the callback goes on
    // to do.
    Feedback();
    if (onClickCustom) onClickCustom(*this);
}

void CalcButton::OnContextMenuOpen() {
    // Opening the menu gives the same feedback as a tap but does not run onClickCustom.
    Feedback();
}

// ---- theme ----------------------------------------------------------------------------------

void CalcButton::ApplyThemeSelf(const std::string& theme) {
    SetAttributedTitle(std::nullopt);
    bool translucent = core::UserDefaults::Standard().Bool("MacTranslucent");
    std::string suffix = translucent ? "Translucent" : "";
    // The colour name is put together from the key's kind and the setting: an emphasised key with
    // translucency on asks for "ButtonBkgHlTranslucent".
    ui::Color face = ThemeColor((isHl ? "ButtonBkgHl" : "ButtonBkg") + suffix, theme);
    bool shadows = CurrentThemeHasShadows();
    // The face is painted in one place only: by shapeLayer in a theme with shadows, by the view's
    // background in a flat one.
    SetBackgroundColor(shadows ? ui::Color::Clear() : face);

    // A custom colour comes first, then emphasis, then science: an emphasised science key takes
    // the "Hl" text colour, not the "Sci" one.
    ui::Color text = customTextColor
                         ? *customTextColor
                         : ThemeColor(std::string("ButtonText") +
                                          (isHl ? "Hl" : (isScience ? "Sci" : "")) + suffix,
                                      theme);
    SetTitleColor(text);
    // StateDidChange tints the symbol only when the state changes, so a new theme has to do it
    // here.
    if (symbol) symbol->SetTintColor(text);
    SetTintColor(text);
    if (auto& image = GetImageView()) image->SetTintColor(text);
    ResetTitleAttributes();

    ui::Transaction::Begin();
    // Without this the layer changes would fade in one by one behind the title, which changes at
    // once.
    ui::Transaction::SetDisableActions(true);
    if (shapeLayer) {
        shapeLayer->SetHidden(!shadows);
        shapeLayer->SetFillColor(shadows ? ResolvedForMainWindow(face) : gfx::Color::Clear());
    }
    // Layers take plain colours, resolved here for the main window's present style. They do not
    // follow a later style change by themselves; the theme has to be applied again.
    gfx::Color dark = ResolvedForMainWindow(ThemeColor("ButtonShadowDark", theme));
    gfx::Color light = ResolvedForMainWindow(ThemeColor("ButtonShadowLight", theme));
    for (auto* l : {outerShadowDark.get(), innerShadowDark.get()})
        if (l) l->SetShadowColor(dark);
    for (auto* l : {outerShadowLight.get(), innerShadowLight.get()})
        if (l) l->SetShadowColor(light);
    // Sublayers draw over the view's own background: in a flat theme the shadows would cover the
    // face.
    for (auto* l : {outerShadowDark.get(), outerShadowLight.get(), innerShadowDark.get(),
                    innerShadowLight.get()})
        if (l) l->SetHidden(!shadows);
    ui::Transaction::Commit();
}

}  // namespace controls
