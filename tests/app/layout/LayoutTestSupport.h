/*
 * Gives layout tests isolated global state and a set of switcher hooks that record instead of
 * drawing. The fixture points the home variable at a temporary directory, reloads the shared
 * defaults and owns a layout machine, so a test can use the static Layout functions straight away.
 * Choices go to the target state, which is separate from the applied one. The hooks answer size
 * and root queries from plain fields that the test fills in, and keep what they are told in other
 * fields for later checks.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/layout/SwitcherHooks.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "tests/platform/core/TempDir.h"

namespace layout::testing {

// A layout machine of its own, a private defaults file and the tablet idiom for every test.
class LayoutTest : public ::testing::Test {
  protected:
    // The reload belongs in the body: members are built first, so the home variable already names
    // the temporary directory when the defaults are read again.
    LayoutTest() : home_("TALLIVO_HOME", tmp_.path().string()) {
        core::UserDefaults::ReloadStandard();
        ui::Application::SetDeviceIdiom(ui::Idiom::kTablet);
    }
    ~LayoutTest() override {
        ui::Application::SetDeviceIdiom(ui::Idiom::kTablet);
        core::UserDefaults::ReloadStandard();
    }
    static void Setting(const std::string& key, std::optional<std::string> value) {
        if (value) {
            core::UserDefaults::Standard().Set(key, *value);
        } else {
            // Removing the key makes it absent again, so a value set by an earlier case of the
            // same test does not carry over.
            core::UserDefaults::Standard().Remove(key);
        }
    }

    // The user's keypad, tape and pad choices in the target state, on the phone platform.
    static void Choose(const char* varCalc, const char* varTape, const char* pad) {
        PropState& t = *Layout::Target();
        t.Set(LProp::kPlatform, "phone");
        t.Set(LProp::kVarCalc, varCalc);
        t.Set(LProp::kVarTape, varTape);
        t.Set(LProp::kScribblePad, pad);
    }

  private:
    // Order matters: home_ takes its path from tmp_, so tmp_ must be declared first, and it is
    // then destroyed after home_.
    core::testing::TempDir tmp_;
    core::testing::ScopedEnv home_;
    layout::LayoutMachine layoutMachine_;
};

// A view placed by constraints, added to the parent.
inline std::shared_ptr<ui::View> AddView(const std::shared_ptr<ui::View>& parent) {
    auto v = ui::View::Make<ui::View>();
    v->SetTranslatesAutoresizingMaskIntoConstraints(false);
    parent->AddSubview(v);
    return v;
}

// Records what the switcher asks of the screen.
class RecordingHooks : public SwitcherHooks {
  public:
    gfx::Size window{1024, 768};
    std::shared_ptr<ui::View> root;
    // Holds the calls in order of arrival. The popover anchor and the top bar update only set
    // their own fields and leave no entry here.
    std::vector<std::string> calls;
    std::optional<gfx::Size> pending;
    std::shared_ptr<ui::View> anchor;
    bool scienceOn = false;
    std::string symbol;
    // Empty until the switcher first sets it, which keeps "never asked" apart from "asked to
    // disable".
    std::optional<bool> gestures;

    gfx::Size WindowSize() override { return window; }
    std::shared_ptr<ui::View> RootView() override { return root; }
    void SetPendingWindowSize(gfx::Size size) override {
        pending = size;
        calls.push_back("pending");
        if (root) root->SetNeedsUpdateConstraints();
    }
    void SetTapeState(TapeState state) override {
        calls.push_back(state == TapeState::kFull ? "tape full" : "tape short");
    }
    void ReloadTape() override { calls.push_back("reload"); }
    void ScrollTapeToTop() override { calls.push_back("scroll"); }
    void SetDisplayGesturesEnabled(bool enabled) override {
        gestures = enabled;
        calls.push_back(enabled ? "gestures on" : "gestures off");
    }
    void ReanchorMemoryPopover(const std::shared_ptr<ui::View>& view) override { anchor = view; }
    void UpdateTopBar(bool science, const std::string& name) override {
        scienceOn = science;
        symbol = name;
    }
    // Compares whole entries, so "tape full" is counted but a bare "tape" matches nothing.
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

}  // namespace layout::testing
