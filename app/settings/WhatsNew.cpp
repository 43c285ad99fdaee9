/*
 * Chooses by a stored version marker whether a start presents the introduction, the new-in-version
 * screen or nothing, and presents screens by storyboard name. CheckVersion and the tutorial move
 * their markers only if no presentation failed; ShowIntro and ShowNewInVersion present on request
 * and leave the markers alone.
 */
#include "app/settings/WhatsNew.h"

#include <optional>

#include "app/layout/Layout.h"
#include "app/scribble/SPTutorialOverlayView.h"
#include "app/scribble/ScribblePadView.h"
#include "app/settings/VersionCompare.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace settings {

namespace {

constexpr const char* kNever = "0.0";

std::string NewInVersionScreen() {
    // Follows the layout's size and not the device idiom.
    bool phone = layout::Layout::Target()->Get(layout::LProp::kSize) == "iphone";
    return std::string("NewInCurrentVersion") + (phone ? "IPhone" : "IPad");
}

}  // namespace

bool WhatsNew::PresentScreen(ui::ViewController& presenter, const std::string& name) {
    auto storyboard = ui::Storyboard::Named(name);
    auto controller = storyboard ? storyboard->InstantiateInitialViewController() : nullptr;
    if (!controller) {
        // Nothing is written either, so a repaired installation shows it next time.
        core::Log::Warning("no screen \"" + name + "\" to present");
        return false;
    }
    presenter.Present(controller, true, nullptr);
    return true;
}

void WhatsNew::CheckVersion(ui::ViewController& presenter) {
    auto& defaults = core::UserDefaults::Standard();
    std::string current = core::Bundle::ShortVersion();
    std::optional<std::string> marker = defaults.String("WhatsNewShown");
    std::string stored = marker.value_or(kNever);
    auto [newer, index] = VersionIsNewer(stored, current);
    // The same or an older version leaves the marker as it is.
    if (!newer) return;
    // Stays true when the first difference is in the third component or later: going from 3.2 to
    // 3.2.1 presents nothing but still moves the marker.
    bool shown = true;
    // A first start always gets the introduction, also at a 0.x version, where the "never"
    // marker "0.0" first differs from the version in its second component.
    if (index == 0 || stored == kNever) {
        shown = PresentScreen(presenter, "Whatsnew");
    } else if (index == 1) {
        // A change in the second component, such as 3.1 to 3.2.
        shown = PresentScreen(presenter, NewInVersionScreen());
    }
    if (shown) defaults.Set("WhatsNewShown", core::Value(current));
}

void WhatsNew::ShowIntro(ui::ViewController& presenter) {
    PresentScreen(presenter, "Whatsnew");
}

void WhatsNew::ShowNewInVersion(ui::ViewController& presenter) {
    PresentScreen(presenter, NewInVersionScreen());
}

void WhatsNew::ShowScribblePadTutorial(ui::ViewController& presenter, bool force) {
    auto& defaults = core::UserDefaults::Standard();
    // A missing marker and "0.0" both mean not yet shown; force skips the test.
    if (!force && defaults.String("ScribblePadTutorialShown").value_or(kNever) != kNever) return;
    if (!PresentScreen(presenter, "ScribblePadTutorial")) return;
    defaults.Set("ScribblePadTutorialShown", core::Value(core::Bundle::ShortVersion()));
    // Reached only once the tutorial is presented. The pad may be absent and its overlay already
    // gone, hence both checks.
    if (auto pad =
            layout::Layout::View<scribble::ScribblePadView>(layout::ViewRef::kScribblePadView)) {
        if (auto overlay = pad->TutorialOverlay.lock()) overlay->FadeOut();
    }
}

}  // namespace settings
