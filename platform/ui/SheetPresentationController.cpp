/*
 * Builds a dimming view and a sheet inside the container, lays them out, and slides the sheet by
 * its transform alone for drags and for both transitions. The container owns the two views; this
 * class keeps weak pointers, filled in by BuildContainer, and locks them on each use. Pan events
 * all end in Dragged, which moves the sheet, springs it back or asks for dismissal.
 */
#include "platform/ui/SheetPresentationController.h"

#include <algorithm>

#include "platform/core/BindWeak.h"
#include "platform/ui/Animator.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
constexpr double kFlickSpeed = 800;  // pt/s downwards that closes whatever the distance
// Used when the presented controller gives no positive preferred height.
constexpr double kDefaultFittedHeight = 300;
}  // namespace

gfx::Rect SheetPresentationController::SheetFrame() const {
    auto sheet = sheet_.lock();
    if (!sheet) return {};
    return sheet->ConvertRectTo(sheet->Bounds(), nullptr);
}

void SheetPresentationController::BuildContainer(View& container, View& content) {
    auto dim = View::Make<View>();
    dim->SetAccessibilityIdentifier("SheetDimming");
    dim->SetBackgroundColor(Color::NamedOrMagenta("System/Dimming"));
    container.AddSubview(dim);
    auto sheet = View::Make<View>();
    sheet->SetAccessibilityIdentifier("Sheet");
    // A fitted sheet gets no background, rounding or clipping of its own; its look is left to the
    // content.
    if (!fitted_) {
        sheet->SetBackgroundColor(Color::NamedOrMagenta("System/SheetBackground"));
        sheet->GetLayer().SetCornerRadius(kCornerRadius);
        sheet->SetClipsToBounds(true);
    }
    sheet->AddSubview(content.SharedFromThis());
    auto pan = std::make_shared<PanGestureRecognizer>();
    // Bound weakly, so the recognizer, which the sheet holds, does not keep this controller alive.
    // Travel and speed are taken in window axes, as the sheet itself moves under the finger.
    pan->AddTarget(
        core::BindWeak(*this, [](SheetPresentationController& self, GestureRecognizer& g) {
            auto& p = static_cast<PanGestureRecognizer&>(g);
            auto state = p.GetState();
            if (state == GestureRecognizer::State::kBegan ||
                state == GestureRecognizer::State::kChanged) {
                self.Dragged(p.TranslationIn(nullptr).y, 0, false);
            } else if (state == GestureRecognizer::State::kEnded) {
                self.Dragged(p.TranslationIn(nullptr).y, p.VelocityIn(nullptr).y, true);
            } else if (state == GestureRecognizer::State::kCancelled) {
                // No travel and no speed can pass neither closing test, so a cancelled drag
                // springs back.
                self.Dragged(0, 0, true);
            }
        }));
    sheet->AddGestureRecognizer(pan);
    container.AddSubview(sheet);
    dim_ = dim;
    sheet_ = sheet;
}

void SheetPresentationController::LayoutContainer(const gfx::Rect& bounds) {
    auto vc = PresentedViewController();
    auto sheet = sheet_.lock();
    auto dim = dim_.lock();
    auto window = GetWindow();
    if (!vc || !sheet || !dim || !window) return;
    dim->SetFrame({0, 0, bounds.Width(), bounds.Height()});
    gfx::Insets safe = window->WindowSafeAreaInsets();
    if (fitted_) {
        // A window 390 wide gives a sheet of 374 with 8 at each side; one 1000 wide gives 420,
        // centred at x = 290.
        double w = std::min(bounds.Width() - 2 * kFittedMargin, kFittedMaxWidth);
        double h = vc->PreferredContentSize().height;
        if (h <= 0) h = kDefaultFittedHeight;
        // A tall content is cut to what fits between the safe areas with a margin at both ends.
        h = std::min(h, bounds.Height() - safe.top - safe.bottom - 2 * kFittedMargin);
        sheet->SetFrame(
            {(bounds.Width() - w) / 2, bounds.Height() - safe.bottom - kFittedMargin - h, w, h});
        vc->GetView()->SetFrame({0, 0, w, h});
        return;
    }
    double top = safe.top + kTopGap;
    double h = bounds.Height() - top;
    // The sheet reaches past the bottom edge so only its top corners show rounded.
    sheet->SetFrame({0, top, bounds.Width(), h + kCornerRadius});
    // The content leaves out the part below the edge: with bounds 800 high and a safe top of 40,
    // the sheet starts at 50 and is 760 high, the content 750.
    vc->GetView()->SetFrame({0, 0, bounds.Width(), h});
}

void SheetPresentationController::Dragged(double translation, double velocity, bool ended) {
    auto sheet = sheet_.lock();
    if (!sheet || !IsShowing()) return;
    // An upward drag counts as zero, so the sheet never rises above its resting place.
    double dy = std::max(0.0, translation);
    double height = sheet->Bounds().Height();
    // For a height of 600, letting go at 210 closes, and so does letting go at 50 with a speed of
    // 900; at 150 with a speed of 300 the sheet springs back.
    if (ended && (dy > height / 3 || velocity > kFlickSpeed)) {
        DismissByUser(true);
    } else if (ended) {
        Animator::Animate(0.2, 0, AnimationCurve::kEaseOut,
                          [sheet] { sheet->SetTransform(gfx::Transform()); });
    } else {
        sheet->SetTransform(gfx::Transform::Translation(0, dy));
    }
}

void SheetPresentationController::AnimateIn(std::function<void()> done) {
    auto sheet = sheet_.lock();
    auto dim = dim_.lock();
    double drop = ContainerView()->Bounds().Height();
    // The starting state is set outside the animation block, so it applies at once and the block
    // has somewhere to animate from.
    if (sheet) sheet->SetTransform(gfx::Transform::Translation(0, drop));
    if (dim) dim->SetAlpha(0);
    Animator::Animate(
        kDuration, 0, AnimationCurve::kEaseOut,
        [sheet, dim] {
            if (sheet) sheet->SetTransform(gfx::Transform());
            if (dim) dim->SetAlpha(1);
        },
        [done = std::move(done)](bool) { done(); });
}

// Unlike AnimateIn, this sets no starting transform, so a sheet already dragged down goes on from
// where it is.
void SheetPresentationController::AnimateOut(std::function<void()> done) {
    auto sheet = sheet_.lock();
    auto dim = dim_.lock();
    double drop = ContainerView()->Bounds().Height();
    Animator::Animate(
        kDuration, 0, AnimationCurve::kEaseOut,
        [sheet, dim, drop] {
            if (sheet) sheet->SetTransform(gfx::Transform::Translation(0, drop));
            if (dim) dim->SetAlpha(0);
        },
        [done = std::move(done)](bool) { done(); });
}

}  // namespace ui
