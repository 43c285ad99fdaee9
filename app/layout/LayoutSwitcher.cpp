/*
 * Turns a window size, the device idiom and stored settings into property values of the target
 * state, then lays the screen out to match. Relayout is the full path: Switch writes the target,
 * the hooks get the pending size and the popover anchor, and the layout step lays out the root
 * view, runs AfterLayout on the resulting frames and reloads the tape. The target, the hooks and
 * the after-layout steps belong to the current LayoutMachine, so these functions act on whichever
 * machine is newest.
 */
#include "app/layout/LayoutSwitcher.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {
namespace {

using P = LProp;
using TapeState = SwitcherHooks::TapeState;

std::weak_ptr<SwitcherHooks>& HooksSlot() {
    return LayoutMachine::Current().switcherHooks;
}

std::shared_ptr<SwitcherHooks> Hooks() {
    return HooksSlot().lock();
}

PropState& T() {
    return *Layout::Target();
}

void SetTape(TapeState state) {
    if (auto h = Hooks()) h->SetTapeState(state);
}

// A side setting that is neither "left" nor "right" (a hand-edited defaults file) would leave
// the panel without a horizontal place: it counts as absent.
std::string SideSetting(const char* key, const char* fallback) {
    auto value = core::UserDefaults::Standard().String(key);
    if (value && (*value == "left" || *value == "right")) return *value;
    return fallback;
}

// The control box leaves its static place beside the side tape; the tape goes short with it.
void CloseStaticControlBox() {
    // Only "static" is replaced, so a box in another state keeps it and the tape is not told to go
    // short.
    if (T().Get(P::kCboxState) == "static") {
        T().Set(P::kCboxState, "closed");
        SetTape(TapeState::kShort);
    }
}

void TapeAside() {
    T().Set(P::kCboxState, "static");
    T().Set(P::kDragState, "displayAtNormal");
    SetTape(TapeState::kFull);
    T().Set(P::kPosTape, SideSetting("AsideTapePosition", "left"));
}

// Layout step of a relayout: lay out, read the laid-out frames, reload the tape.
void LayOut() {
    if (auto h = Hooks()) {
        if (auto root = h->RootView()) root->LayoutIfNeeded();
    }
    // Has to follow LayoutIfNeeded, because it computes the keypad height from the frames just
    // laid out.
    LayoutSwitcher::AfterLayout();
    if (auto h = Hooks()) h->ReloadTape();
}

void ScrollTape() {
    if (auto h = Hooks()) h->ScrollTapeToTop();
}

}  // namespace

void LayoutSwitcher::SetHooks(std::weak_ptr<SwitcherHooks> hooks) {
    HooksSlot() = std::move(hooks);
}

// A 375 pt wide window needs 508 + 84 + 18 = 610 pt of height, so 375 by 667 is portrait and 375
// by 600 is landscape.
bool LayoutSwitcher::IsPortrait(double width, double height) {
    // Keypad (508/375 of the width) and display (28/125) under the tape, above an 18 pt spacer.
    return height >= width * (508.0 / 375.0 + 28.0 / 125.0) + 18.0;
}

void LayoutSwitcher::Start() {
    auto h = Hooks();
    gfx::Size window = h ? h->WindowSize() : gfx::Size{};
    T().Set(P::kScribblePad, "closed");
    if (T().Get(P::kScribblePadPos).empty()) T().Set(P::kScribblePadPos, "right");
    // Set before Switch, which tests the platform when it chooses the size class.
    T().Set(P::kPlatform, "phone");
    Switch(window.width, window.height);
    // At phone size Switch has already set keypad and tape, so these two defaults can take effect
    // only at tablet size.
    if (T().Get(P::kVarCalc).empty()) T().Set(P::kVarCalc, "noScience");
    if (T().Get(P::kVarTape).empty()) T().Set(P::kVarTape, "above");
    T().Set(P::kCboxState, T().Get(P::kVarTape) == "aside" ? "static" : "closed");
    T().Set(P::kDragState, "displayAtNormal");
}

void LayoutSwitcher::Switch(double width, double height) {
    // Read before the size is overwritten: saving and restoring the user's choices depend on the
    // change of size. An empty old size, as on a first switch, triggers neither.
    const std::string oldSize = T().Get(P::kSize);
    std::string newSize;
    if (T().Get(P::kPlatform) == "mac") {
        newSize = "ipad";
    } else if (ui::Application::DeviceIdiom() != ui::Idiom::kTablet) {
        newSize = "iphone";
    } else {
        // Both limits are inclusive: 507 by 600 gives "ipad", while 507 by 599.5 gives "iphone".
        bool tablet = std::trunc(width) >= 507 && std::trunc(height) >= 600;
        newSize = tablet ? "ipad" : "iphone";
    }
    // Has to run before the phone branch below, which overwrites the keypad, tape and pad values
    // in the target.
    if (oldSize == "ipad" && newSize == "iphone") Layout::SaveUserProps();
    T().Set(P::kSize, newSize);

    if (newSize == "iphone") {
        if (IsPortrait(width, height)) {
            CloseStaticControlBox();
            T().Set(P::kVarCalc, "noScience");
            T().Set(P::kVarTape, "above");
            T().Set(P::kPosTape, "above");
        } else if (core::UserDefaults::Standard().String("LandscapeMode") == "tape") {
            TapeAside();
            T().Set(P::kVarCalc, "noScience");
            T().Set(P::kVarTape, "aside");
        } else {
            CloseStaticControlBox();
            T().Set(P::kVarCalc, "withScience");
            T().Set(P::kVarTape, "above");
            T().Set(P::kPosTape, "above");
        }
        T().Set(P::kScribblePad, "closed");
    } else {
        // Comes before the tape test, since the restored tape choice decides which branch runs. A
        // switch from one tablet size to another keeps the target's choices as they are.
        if (oldSize == "iphone") Layout::RestoreUserProps();
        if (T().Get(P::kVarTape) == "aside") {
            TapeAside();
            T().Set(P::kScribblePad, "closed");
        } else {
            CloseStaticControlBox();
            T().Set(P::kPosTape, "above");
        }
        T().Set(P::kScribblePadPos, SideSetting("ScribblePadPosition", "right"));
    }
    // Placed after the restore, which may have brought back an open pad.
    if (T().Get(P::kPlatform) == "mac") T().Set(P::kScribblePad, "closed");
    // Last, because the buttons are derived from the keypad, tape and pad values settled above.
    UpdateTopBarButtons();
}

void LayoutSwitcher::Relayout(std::optional<gfx::Size> size, bool animated, bool layoutNow) {
    auto h = Hooks();
    gfx::Size window = size ? *size : (h ? h->WindowSize() : gfx::Size{});
    Switch(window.width, window.height);
    if (h) {
        h->SetPendingWindowSize(window);
        ViewRef key =
            T().Get(P::kVarCalc) == "withScience" ? ViewRef::kSciMemoryKey : ViewRef::kExMemoryKey;
        auto anchor = Layout::View(key);
        // When the key for the target keypad has no live view, the popover is anchored to the root
        // view instead.
        h->ReanchorMemoryPopover(anchor ? anchor : h->RootView());
    }
    // By now the target state and the hooks are up to date; only the layout step is left out.
    if (!animated && !layoutNow) return;

    // A resize within one layout follows the window edge at once.
    const bool animate = animated && !(*Layout::Target() == *Layout::Applied());
    // The flags are captured by value because a queued step runs after Relayout has returned.
    auto step = [animate, animated] {
        if (animate) {
            ui::Animator::Animate(kAnimationDuration, 0, ui::AnimationCurve::kEaseOut, LayOut,
                                  [](bool) { ScrollTape(); });
        } else {
            LayOut();
            if (animated) ScrollTape();
        }
    };
    // Called before the window takes its new size: lay out once the root view has it.
    auto root = h ? h->RootView() : nullptr;
    // Laying out at the old bounds would give AfterLayout the wrong heights. Without a root view
    // there is nothing to wait for and the step runs at once.
    if (root && root->Bounds().size != window) {
        core::MainQueue::Main().Async(step);
    } else {
        step();
    }
}

void LayoutSwitcher::AfterLayout() {
    auto h = Hooks();
    auto fixed = Layout::RequireNamed("kbdframe_fixedheight", "after layout");
    auto bottom = Layout::RequireNamed("kbdframe_bottom_pos", "after layout");
    auto root = h ? h->RootView() : nullptr;
    auto display = Layout::View(ViewRef::kDisplayView);
    auto tapeGuide = Layout::TapeHeightGuide();
    if (fixed && bottom) {
        if (root && display && tapeGuide) {
            // The keypad gets what the display and tape leave of the safe area, shifted by the
            // bottom constant: 600 - 80 - 100 + (-10) = 410.
            fixed->SetConstant(root->SafeAreaLayoutGuide().LayoutFrame().size.height -
                               display->Frame().size.height - tapeGuide->LayoutFrame().size.height +
                               bottom->Constant());
        } else {
            core::Log::Warning(
                "layout: after layout needs the root view, the display and the tape height "
                "guide; keypad height not set");
        }
    }
    // Both tests ask the applied state, not the target, so the gestures follow the groups that are
    // switched on.
    bool gestures = !Layout::Matches(LG::Create(true).With(P::kVarTape, "aside"), true) &&
                    !Layout::Matches(LG::Create(true).With(P::kPlatform, "mac"), true);
    if (h) {
        h->SetDisplayGesturesEnabled(gestures);
        h->ScrollTapeToTop();
    }
    // A copy: a step may add another.
    for (const auto& step :
         std::vector<std::function<void()>>(LayoutMachine::Current().afterLayout))
        step();
}

void LayoutSwitcher::AddAfterLayout(std::function<void()> step) {
    // AfterLayout does not empty the list, so a step added once runs again after later layouts.
    LayoutMachine::Current().afterLayout.push_back(std::move(step));
}

void LayoutSwitcher::UpdateTopBarButtons() {
    auto h = Hooks();
    if (!h) return;
    bool science = T().Get(P::kVarCalc) == "withScience";
    // The tape is tested first, so an open pad affects the symbol only while the tape is "above".
    std::string symbol = T().Get(P::kVarTape) != "above"      ? "tape.sidetape"
                         : T().Get(P::kScribblePad) == "open" ? "tape.scribblepad"
                                                              : "tape.calculator";
    h->UpdateTopBar(science, symbol);
}

}  // namespace layout
