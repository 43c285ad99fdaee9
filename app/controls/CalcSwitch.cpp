/*
 * Builds a switch whose geometry is held by layout constraints: the knob's width sets the track's
 * width, the track sets where labels and images go, and one replaceable constraint decides which
 * row the knob is level with. Make fills Items before it calls Build, because Build reads them. A
 * tap goes through SelectItem, which stores CurrentItem, swaps the knob's constraint and recolours
 * the rows, and then the callback gets the stored index. The track's shadows are layers outside
 * the constraints, so LayoutSubviews recomputes their paths from the track guide's frame.
 */
#include "app/controls/CalcSwitch.h"

#include <algorithm>
#include <cassert>

#include "app/controls/AppHaptics.h"
#include "app/controls/MainScreen.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Sizing.h"
#include "platform/core/BindWeak.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Path.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/Transaction.h"

namespace controls {

namespace {

using Constraints = std::vector<std::shared_ptr<ui::LayoutConstraint>>;

std::shared_ptr<ui::LayoutConstraint> WithPriority(std::shared_ptr<ui::LayoutConstraint> c,
                                                   ui::LayoutPriority priority) {
    c->SetPriority(priority);
    return c;
}

}  // namespace

CalcSwitch::Item::Item(const std::string& text, const std::optional<std::string>& imageName,
                       CalcSwitch& parent)
    : Guide(std::make_shared<ui::LayoutGuide>()), Label(ui::View::Make<ui::Label>(text)) {
    // Still the placeholder face while the keypads are built; ApplySizes changes only the size.
    Label->SetFont(layout::Sizing::FontScience());
    Label->SetAdjustsFontSizeToFitWidth(true);
    Label->SetAlignment(ui::TextAlignment::kCenter);
    Label->SetBaselineAdjustment(ui::Label::BaselineAdjustment::kAlignCenters);
    Label->SetTranslatesAutoresizingMaskIntoConstraints(false);
    Label->SetBackgroundColor(ui::Color::Clear());
    Constraints constraints;
    if (imageName) {
        if (auto image = ui::ImageCatalog::Named(*imageName)) {
            Image = ui::View::Make<ui::ImageView>(image);
            Image->SetTranslatesAutoresizingMaskIntoConstraints(false);
            Image->SetUserInteractionEnabled(true);
            Image->SetContentMode(ui::ContentMode::kScaleAspectFit);
            parent.AddSubview(Image);
            const gfx::Size s = image->GetSize();
            // Height follows width at the picture's own proportions: 40 wide by 20 high gives 0.5.
            // A zero width falls back to a square instead of dividing by zero.
            const double ratio = s.width > 0 ? s.height / s.width : 1;
            constraints.push_back(
                Image->HeightAnchor().ConstraintEqualTo(Image->WidthAnchor(), ratio, 0));
        }
    }
    parent.AddLayoutGuide(Guide);
    parent.AddSubview(Label);
    constraints.push_back(Label->LeadingAnchor().ConstraintEqualTo(Guide->LeadingAnchor()));
    constraints.push_back(Label->CenterYAnchor().ConstraintEqualTo(Guide->CenterYAnchor()));
    constraints.push_back(Guide->TrailingAnchor().ConstraintEqualTo(parent.TrailingAnchor()));
    ui::LayoutConstraint::Activate(constraints);
}

std::shared_ptr<CalcSwitch> CalcSwitch::Make(const std::vector<std::string>& labels,
                                             const std::vector<std::string>& imageNames,
                                             bool fullWidth, Callback callback) {
    auto s = ui::View::Make<CalcSwitch>();
    s->SetTranslatesAutoresizingMaskIntoConstraints(false);
    s->FullwidthTrack = fullWidth;
    for (size_t i = 0; i < labels.size(); ++i) {
        std::optional<std::string> image;
        // The first row takes the first image and the last row the second; the i > 0 test keeps a
        // lone row from counting as last. With three labels and two images the middle row gets
        // none.
        if (i == 0 && !imageNames.empty()) {
            image = imageNames[0];
        } else if (i > 0 && i + 1 == labels.size() && imageNames.size() > 1) {
            image = imageNames[1];
        }
        s->Items.push_back(std::make_shared<Item>(labels[i], image, *s));
    }
    s->OnTappedCallback = std::move(callback);
    s->Build();
    return s;
}

void CalcSwitch::Build() {
    assert(!Items.empty() && "a switch needs items");
    SetUserInteractionEnabled(true);
    // The first and last images lie outside the bounds.
    SetClipsToBounds(false);
    MakeTrackShadows();

    Constraints c;
    // The trailing edge is not pinned to the view: it follows from the knob, whose sides are held
    // 3 points inside this guide further down. The track is therefore the knob's width plus 6.
    TrackGuide = std::make_shared<ui::LayoutGuide>();
    AddLayoutGuide(TrackGuide);
    c.push_back(TrackGuide->TopAnchor().ConstraintEqualTo(TopAnchor()));
    c.push_back(TrackGuide->BottomAnchor().ConstraintEqualTo(BottomAnchor()));
    c.push_back(TrackGuide->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));

    Knob = ui::View::Make<CalcSwitchKnob>();
    AddSubview(Knob);
    if (FullwidthTrack) {
        // With the 3-point margins on both sides this makes the track exactly as wide as the view.
        KnobWidthConstr = Knob->WidthAnchor().ConstraintEqualTo(WidthAnchor(), 1, -6);
        c.push_back(KnobWidthConstr);
    } else {
        // Priority 600 lets this width give way to the cap of 0.35 times the height. In a view 200
        // wide and 100 high it asks for 70, the cap allows 35, and the track comes out 41 wide.
        KnobWidthConstr =
            WithPriority(Knob->WidthAnchor().ConstraintEqualTo(WidthAnchor(), 0.35, 0), 600);
        c.push_back(KnobWidthConstr);
        c.push_back(Knob->WidthAnchor().ConstraintLessThanOrEqualTo(HeightAnchor(), 0.35, 0));
    }
    c.push_back(Knob->LeadingAnchor().ConstraintEqualTo(TrackGuide->LeadingAnchor(), 3));
    c.push_back(Knob->TrailingAnchor().ConstraintEqualTo(TrackGuide->TrailingAnchor(), -3));

    ImgSpacerTopGuide = std::make_shared<ui::LayoutGuide>();
    AddLayoutGuide(ImgSpacerTopGuide);
    c.push_back(ImgSpacerTopGuide->LeadingAnchor().ConstraintEqualTo(TrackGuide->LeadingAnchor()));
    c.push_back(
        ImgSpacerTopGuide->TrailingAnchor().ConstraintEqualTo(TrackGuide->TrailingAnchor()));
    c.push_back(ImgSpacerTopGuide->BottomAnchor().ConstraintEqualTo(TrackGuide->TopAnchor()));
    c.push_back(ImgSpacerTopGuide->HeightAnchor().ConstraintEqualTo(TrackGuide->WidthAnchor(),
                                                                    5.0 / 13, 0));
    ImgSpacerBottomGuide = std::make_shared<ui::LayoutGuide>();
    AddLayoutGuide(ImgSpacerBottomGuide);
    c.push_back(
        ImgSpacerBottomGuide->LeadingAnchor().ConstraintEqualTo(TrackGuide->LeadingAnchor()));
    c.push_back(
        ImgSpacerBottomGuide->TrailingAnchor().ConstraintEqualTo(TrackGuide->TrailingAnchor()));
    c.push_back(ImgSpacerBottomGuide->TopAnchor().ConstraintEqualTo(TrackGuide->BottomAnchor()));
    c.push_back(
        ImgSpacerBottomGuide->HeightAnchor().ConstraintEqualTo(ImgSpacerTopGuide->HeightAnchor()));

    const size_t last = Items.size() - 1;
    for (size_t i = 0; i < Items.size(); ++i) {
        Item& item = *Items[i];
        // Each row is as tall as the knob, so a knob centred on a row covers its height exactly.
        // The 3-point insets of the first and last rows then match the knob's side margins.
        c.push_back(item.Guide->HeightAnchor().ConstraintEqualTo(Knob->HeightAnchor()));
        if (!FullwidthTrack) {
            // The 7 is provisional: ApplySizes below replaces it before the constraint is
            // activated. At full width the pointer stays null, and ApplySizes skips it.
            item.XOffsConstraint =
                item.Guide->LeadingAnchor().ConstraintEqualTo(TrackGuide->TrailingAnchor(), 7);
            c.push_back(item.XOffsConstraint);
        }
        // Rows between the first and the last are left to their guides' other constraints.
        if (i == 0) {
            c.push_back(item.Guide->TopAnchor().ConstraintEqualTo(TopAnchor(), 3));
            if (item.Image) {
                c.push_back(
                    item.Image->CenterXAnchor().ConstraintEqualTo(TrackGuide->CenterXAnchor()));
                c.push_back(
                    item.Image->BottomAnchor().ConstraintEqualTo(ImgSpacerTopGuide->TopAnchor()));
                c.push_back(item.Image->WidthAnchor().ConstraintEqualTo(TrackGuide->WidthAnchor()));
            }
        } else if (i == last) {
            c.push_back(item.Guide->BottomAnchor().ConstraintEqualTo(BottomAnchor(), -3));
            if (item.Image) {
                c.push_back(
                    item.Image->CenterXAnchor().ConstraintEqualTo(TrackGuide->CenterXAnchor()));
                c.push_back(item.Image->TopAnchor().ConstraintEqualTo(
                    ImgSpacerBottomGuide->BottomAnchor()));
                c.push_back(item.Image->WidthAnchor().ConstraintEqualTo(TrackGuide->WidthAnchor()));
            }
        }
    }
    ApplySizes();
    KnobYConstr = Knob->CenterYAnchor().ConstraintEqualTo(Items[0]->Guide->CenterYAnchor());
    c.push_back(KnobYConstr);
    ui::LayoutConstraint::Activate(c);

    TapGR =
        std::make_shared<ui::TapGestureRecognizer>(core::BindWeak(*this, &CalcSwitch::OnTapped));
    AddGestureRecognizer(TapGR);
    sizeChanged_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(*this,
                       [](CalcSwitch& self, const core::Notification&) { self.ApplySizes(); }));
}

// Takes the face from the first label, so all rows end with the same font. It also overwrites a
// reduction made by LayoutSubviews, whose next pass applies the limit again.
void CalcSwitch::ApplySizes() {
    if (Items.empty()) return;
    const gfx::Font font = Items[0]->Label->Font().WithSize(layout::Sizing::Get("DegRadFont"));
    const double offset = layout::Sizing::Get("DegRadLabelOffset");
    for (auto& item : Items) {
        item->Label->SetFont(font);
        if (item->XOffsConstraint) item->XOffsConstraint->SetConstant(offset);
    }
}

// Stacks four layers in drawing order: the dark outer shadow, the light one whose fill is the
// track's face, then the two inner shadows over that face. Frames and paths come later from
// UpdateTrackShadows, colours from ApplyThemeSelf.
void CalcSwitch::MakeTrackShadows() {
    KnobTrackShadowDark = std::make_shared<ui::Layer>();
    KnobTrackShadowDark->SetBackgroundColor(gfx::Color::Clear());
    KnobTrackShadowDark->SetShadowOpacity(1);
    KnobTrackShadowLight = std::make_shared<ui::ShapeLayer>();
    KnobTrackShadowLight->SetShadowOpacity(1);
    auto inner = [] {
        auto layer = std::make_shared<ui::Layer>();
        layer->SetMasksToBounds(true);
        layer->SetShadowOpacity(1);
        layer->SetMask(std::make_shared<ui::ShapeLayer>());
        return layer;
    };
    KnobTrackShadowDarkInner = inner();
    KnobTrackShadowLightInner = inner();
    for (const auto& layer : {KnobTrackShadowDark, std::shared_ptr<ui::Layer>(KnobTrackShadowLight),
                              KnobTrackShadowDarkInner, KnobTrackShadowLightInner})
        GetLayer().AddSublayer(layer);
}

void CalcSwitch::UpdateTrackShadows() {
    const gfx::Rect r = TrackGuide->LayoutFrame();
    const double w = r.Width();
    const gfx::Path pill = gfx::Path::FromRoundedRect(r, w / 2);
    // Offsets and blur radii scale with the track: a width of 26 gives 1.8 outside and 3 inside.
    const double outer = w * 9 / 130, inner = w * 3 / 26;

    KnobTrackShadowDark->SetFrame(Bounds());
    KnobTrackShadowDark->SetShadowPath(pill);
    KnobTrackShadowDark->SetShadowOffset({outer, outer});
    KnobTrackShadowDark->SetShadowRadius(outer);

    KnobTrackShadowLight->SetFrame(Bounds());
    KnobTrackShadowLight->SetShadowPath(pill);
    KnobTrackShadowLight->SetPath(pill);
    KnobTrackShadowLight->SetShadowOffset({-outer, -outer});
    KnobTrackShadowLight->SetShadowRadius(outer);

    // A ring just outside the track whose shadow falls inward, masked to the track.
    gfx::Path ring = gfx::Path::FromRoundedRect(r.InsetBy(-11, -11), w / 2);
    // The inner contour runs the other way round, so that it cuts a hole in the outer one and
    // leaves a band from 2 to 11 points outside the track.
    ring.Append(gfx::Path::FromRoundedRect(r.InsetBy(-2, -2), w / 2).Reversed());
    // The mask's frame is the track rectangle, so its path starts at 0, 0 in the mask's own
    // coordinates, unlike the ring, which uses the view's.
    const gfx::Path maskPill = gfx::Path::FromRoundedRect({0, 0, r.Width(), r.Height()}, w / 2);
    for (auto& [layer, sign] :
         {std::pair{KnobTrackShadowDarkInner, 1.0}, std::pair{KnobTrackShadowLightInner, -1.0}}) {
        layer->SetFrame(Bounds());
        // The plus sign moves the dark shadow in over the top left edge, the minus sign the light
        // one over the bottom right. That is the reverse of the outer shadows and makes the track
        // look sunk.
        layer->SetShadowOffset({sign * inner, sign * inner});
        layer->SetShadowRadius(inner);
        layer->SetShadowPath(ring);
        auto mask = std::static_pointer_cast<ui::ShapeLayer>(layer->Mask());
        mask->SetFrame(r);
        mask->SetPath(maskPill);
    }
}

void CalcSwitch::SelectItem(int index, bool animated, bool layoutNow) {
    const int count = static_cast<int>(Items.size());
    if (count == 0) return;
    // Negative values also become 0. With two rows, a tap while row 1 is selected asks for 2 and
    // lands on 0.
    CurrentItem = index >= count || index < 0 ? 0 : index;
    // The old constraint goes first: with both active the knob would be tied to two rows at once.
    if (KnobYConstr) KnobYConstr->SetActive(false);
    KnobYConstr =
        Knob->CenterYAnchor().ConstraintEqualTo(Items[CurrentItem]->Guide->CenterYAnchor());
    KnobYConstr->SetActive(true);
    if (animated) {
        // Swapping constraints moves nothing until layout runs, so layout is forced inside the
        // animation block to make the knob slide. The colours change there too, and layoutNow
        // plays no part on this path.
        ui::Animator::Animate(0.15, 0, ui::AnimationCurve::kEaseOut, [this] {
            ApplyThemeSelf(CurrentTheme());
            LayoutIfNeeded();
        });
        return;
    }
    ApplyThemeSelf(CurrentTheme());
    if (layoutNow) LayoutIfNeeded();
}

void CalcSwitch::OnTapped(ui::GestureRecognizer& /*recognizer*/) {
    // This may ask for one past the end and leaves the wrapping to SelectItem, so the callback is
    // given CurrentItem rather than the requested index.
    SelectItem(CurrentItem + 1, true, true);
    if (OnTappedCallback) OnTappedCallback(CurrentItem);
    if (auto* screen = MainScreen::Shared())
        if (auto* haptics = screen->Haptics()) haptics->Play(AppHaptics::HapticEvent::kBasic);
}

void CalcSwitch::LayoutSubviews() {
    ui::View::LayoutSubviews();
    UpdateTrackShadows();
    if (Items.empty()) return;
    // Caps the font at 70 % of a row's share of the height: 60 points for two rows gives 21, so a
    // configured 24 shrinks to 21 while 18 stays.
    const double limit = Bounds().Height() / static_cast<double>(Items.size()) * 0.7;
    if (layout::Sizing::Get("DegRadFont") > limit) {
        for (auto& item : Items) item->Label->SetFont(item->Label->Font().WithSize(limit));
    }
}

bool CalcSwitch::PointInside(gfx::Point point, const ui::Event* event) const {
    if (!Items.empty()) {
        // Image frames are in this view's coordinates, as is the point, so they compare directly.
        // With one row, front and back are the same item.
        for (const auto& item : {Items.front(), Items.back()})
            if (item->Image && item->Image->Frame().Contains(point)) return true;
    }
    return ui::View::PointInside(point, event);
}

void CalcSwitch::ApplyThemeSelf(const std::string& theme) {
    SetBackgroundColor(ui::Color::Clear());
    for (size_t i = 0; i < Items.size(); ++i) {
        const ui::Color color = static_cast<int>(i) == CurrentItem
                                    ? ThemeColor("AppTextHl", theme)
                                    : ThemeColorTranslucent("ButtonTextSci", theme);
        Items[i]->Label->SetTextColor(color);
        if (Items[i]->Image) Items[i]->Image->SetTintColor(color);
    }
    // ApplyThemeToChildren returns false, so the switch passes the theme on to the knob itself.
    if (Knob) Knob->ApplyThemeSelf(theme);
    const gfx::Color dark = ResolvedForMainWindow(ThemeColor("ButtonShadowDark", theme));
    const gfx::Color light = ResolvedForMainWindow(ThemeColor("ButtonShadowLight", theme));
    // With actions disabled the layer colours switch at once, without implicit animation.
    ui::Transaction::Begin();
    ui::Transaction::SetDisableActions(true);
    KnobTrackShadowLight->SetFillColor(
        ResolvedForMainWindow(ThemeColorTranslucent("ButtonBkg", theme)));
    KnobTrackShadowDark->SetShadowColor(dark);
    KnobTrackShadowDarkInner->SetShadowColor(dark);
    KnobTrackShadowLight->SetShadowColor(light);
    KnobTrackShadowLightInner->SetShadowColor(light);
    ui::Transaction::Commit();
}

}  // namespace controls
