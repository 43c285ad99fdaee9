/*
 * Registers the default settings and pushes the stored values into the calculator, its display,
 * the main screen's services and the views found through the layout. The constructor registers
 * first and applies afterwards, so the first pass already reads defaults where nothing is stored.
 * Each apply step reads the keys it needs, and several compare them with the value in force and
 * stop when nothing changed. A later change goes through ApplySettingsLater, which applies at once
 * and queues a relayout.
 */
#include "app/settings/AppSettings.h"

#include <algorithm>
#include <charconv>

#include "app/controls/AppHaptics.h"
#include "app/controls/ApplyAppearance.h"
#include "app/controls/CalcButton.h"
#include "app/controls/MainScreen.h"
#include "app/controls/SoundManager.h"
#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/engine/Calculator.h"
#include "app/export/DataExportVisualizer.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/scribble/CalcLAMYManager.h"
#include "app/scribble/ScribblePadView.h"
#include "app/tape/PhysicsCtrlView.h"
#include "app/tape/TapeView.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColorTable.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace settings {

using layout::Layout;
using layout::ViewRef;

namespace {

// Returns a reference so that the constructor and destructor can assign the slot which Shared()
// reads.
AppSettings*& SharedSlot() {
    static AppSettings* shared = nullptr;
    return shared;
}

core::UserDefaults& Defaults() {
    return core::UserDefaults::Standard();
}

// The values the "RoundTo" row offers. A hand-edited value beyond them would make the display's
// fixed-decimals search run for ever, or go negative.
constexpr std::int64_t kMaxRoundTo = 5;
// Without fixed decimals the display shows up to this many.
constexpr int kFreeDecimals = 12;

}  // namespace

AppSettings::AppSettings(const std::shared_ptr<ui::View>& root, engine::Calculator& calc)
    : Calc(&calc), rootView(root) {
    SharedSlot() = this;
    // While this is set ApplySettingsLater returns at once, so a call arriving during registration
    // applies nothing.
    settingUp = true;
    defaults = RegisteredDefaults();
    Defaults().RegisterDefaults(defaults);
    settingUp = false;
    ApplySettings();
}

AppSettings::~AppSettings() {
    // Cleared only while it still points here: if a newer store has taken the slot, destroying the
    // older one must leave it alone.
    if (SharedSlot() == this) SharedSlot() = nullptr;
}

AppSettings* AppSettings::Shared() {
    return SharedSlot();
}

core::Value::Dictionary AppSettings::RegisteredDefaults() {
    using core::Value;
    // The value types must match the readers: "Haptics" is text that HapticsLevel parses, while
    // "RoundTo" and "TapeMaxSize" are read as integers.
    return {
        {"Appearance", Value("default")},
        {"Theme", Value("default")},
        {"AppIcon", Value("primary")},
        {"Sounds", Value("classic")},
        {"Haptics", Value("2")},
        {"AsideTapePosition", Value("left")},
        {"MacTranslucent", Value(false)},
        {"FixedDecimals", Value(false)},
        {"RoundTo", Value(std::int64_t{2})},
        {"RoundingType", Value("math")},
        {"TapeMaxSize", Value(std::int64_t{100})},
        {"LandscapeMode", Value("sci")},
        {"ScribblePadPosition", Value("right")},
        {"ScribblePadPenThickness", Value(std::int64_t{2})},
        {"ScribblePadExportImageWithBackground", Value(true)},
        {"WhatsNewShown", Value("0.0")},
        {"TapeErasedCount", Value(std::int64_t{0})},
        {"ReviewShownForVersion", Value(std::int64_t{0})},
        {"AlreadyRun", Value(false)},
        {"LAMYConnected", Value(false)},
        {"LAMYButton1Action", Value("noaction")},
        {"LAMYButton2Action", Value("noaction")},
    };
}

engine::RoundingRule AppSettings::RoundingRule(const std::optional<std::string>& text) {
    // An empty optional equals neither text, so a missing setting falls through to nearest.
    if (text == "up") return engine::RoundingRule::kAwayFromZero;
    if (text == "down") return engine::RoundingRule::kTowardZero;
    return engine::RoundingRule::kToNearestOrAwayFromZero;
}

std::int64_t AppSettings::HapticsLevel(const std::optional<std::string>& text) {
    if (!text) return 2;
    std::string_view s = *text;
    // from_chars takes a "-" but no "+".
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // With the plus stripped, "+-3" would parse as -3; two signs are no number, so the result
        // is 1.
        if (!s.empty() && s.front() == '-') return 1;
    }
    std::int64_t level = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), level);
    // The whole text has to be consumed: "2x" stops at the x and gives 1, as do "", "+" and a
    // number beyond 64 bits. "+2" gives 2.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return 1;
    return level;
}

void AppSettings::ApplySettings() {
    // A step whose object is missing is skipped; the others still run.
    ApplyMemory();
    ApplyExportMenu();
    ApplyTapeCapacity();
    ApplyAppearance();
    ApplyTheme();
    ApplyHaptics();
    ApplyRounding();
    ApplyTapeMode();
    ApplySounds();
    ApplyScribbleTool();
    ApplyStylusButtons();
}

void AppSettings::ApplySettingsLater() {
    if (settingUp) return;
    ApplySettings();
    // The relayout runs in a later turn of the main queue, after the values above are in place.
    // The lambda captures nothing, so it stays valid even if this store is gone by then.
    core::MainQueue::Main().Async(
        [] { layout::LayoutSwitcher::Relayout(std::nullopt, true /*animated*/, true); });
}

void AppSettings::ApplyMemory() {
    if (!Calc) return;
    Calc->Memory.MemSize = 5;
    Calc->Memory.TrimToSize();
}

void AppSettings::ApplyExportMenu() {
    auto button = Layout::View<controls::CalcButton>(ViewRef::kExportButton);
    auto* screen = controls::MainScreen::Shared();
    if (!button || !screen || !screen->GetViewController()) return;
    // The screen hands out a raw pointer, so a shared one is recovered from the controller itself;
    // it is null if no shared pointer owns the controller.
    auto visualizer = std::make_shared<exports::DataExportVisualizer>(
        std::static_pointer_cast<ui::ViewController>(
            screen->GetViewController()->weak_from_this().lock()));
    button->SetMenu(std::make_shared<ui::Menu>("", "", visualizer->MenuElements(button)));
    button->SetShowsMenuAsPrimaryAction(true);
    button->SetEnabled(true);
    button->SetAlpha(1);
}

void AppSettings::ApplyTapeCapacity() {
    if (!Calc) return;
    std::int64_t limit = Defaults().Integer("TapeMaxSize");
    // Stops here when the limit is already in force, which spares the layout pass below.
    if (limit == Calc->History.ZeroLevelLimit) return;
    Calc->History.SetZeroLevelLimit(limit);
    auto* screen = controls::MainScreen::Shared();
    // Before the screen is initialized the new limit is still set; only the immediate layout is
    // left out.
    if (screen && screen->Initialized())
        if (auto root = rootView.lock()) root->LayoutIfNeeded();
}

void AppSettings::ApplyAppearance() {
    std::string text = Defaults().String("Appearance").value_or("");
    if (text == LastAppliedAppearance) return;
    // On the window: every presentation and menu in it inherits the style, open ones too.
    if (auto* app = ui::Application::Shared())
        if (auto window = app->WindowPtr()) controls::ApplyAppearance(*window, text);
    LastAppliedAppearance = text;
}

void AppSettings::ApplyTheme() {
    std::string theme = Defaults().String("Theme").value_or("default");
    // A theme counts as known when the colour table has its "ButtonBkg" entry; a stored name
    // without one falls back to "default".
    if (!ui::ColorTable::Shared().Contains("Themes/" + theme + "/ButtonBkg")) theme = "default";
    if (theme == controls::CurrentTheme()) return;
    // Copied before SelectTheme replaces it. An empty previous name means no theme was in force
    // yet, and the widget update at the end is then skipped.
    std::string previous = controls::CurrentTheme();
    controls::SelectTheme(theme);
    auto* screen = controls::MainScreen::Shared();
    if (auto* vc = screen ? screen->GetViewController() : nullptr; vc && vc->IsViewLoaded())
        controls::ApplyTheme(*vc->GetView());
    if (!previous.empty() && screen) screen->UpdateWidgetData(true);
}

void AppSettings::ApplyHaptics() {
    // Two thresholds on one level: 0 or below turns both off, 1 leaves only the physics view's
    // haptics on, 2 and above turns on the screen's as well. Unreadable text parses to 1 and so
    // lands in the middle case.
    std::int64_t level = HapticsLevel(Defaults().String("Haptics"));
    if (auto physics = Layout::View<tape::PhysicsCtrlView>(ViewRef::kPhysicsView))
        physics->PlayHaptics = level > 0;
    if (auto* screen = controls::MainScreen::Shared())
        if (auto* haptics = screen->Haptics()) haptics->Enabled = level > 1;
}

void AppSettings::ApplyRounding() {
    if (!Calc) return;
    bool fixed = Defaults().Bool("FixedDecimals");
    // These values stand when fixed decimals are off, whatever "RoundTo" and "RoundingType" hold.
    // When on, a stored 9 becomes 5 and a stored -1 becomes 0.
    int decimals = kFreeDecimals;
    engine::RoundingRule rule = engine::RoundingRule::kToNearestOrAwayFromZero;
    if (fixed) {
        // Clamped on the stored 64-bit value, before it is narrowed to the display's field.
        decimals = static_cast<int>(
            std::clamp<std::int64_t>(Defaults().Integer("RoundTo"), 0, kMaxRoundTo));
        rule = RoundingRule(Defaults().String("RoundingType"));
    }
    auto& display = Calc->Display;
    // Compares the effective values, not the stored ones: with fixed decimals off, changing
    // "RoundTo" from 2 to 3 still gives 12 decimals to nearest, so the display is not refreshed.
    if (display.FixedDecimals == fixed && display.RoundDecimals == decimals &&
        display.RoundType == rule)
        return;
    display.FixedDecimals = fixed;
    display.RoundDecimals = decimals;
    display.RoundType = rule;
    if (auto* screen = controls::MainScreen::Shared()) screen->RefreshDisplay();
}

void AppSettings::ApplyTapeMode() {
    // The flag is passed inverted: UpdateMode gets false when the tape is always scrollable.
    if (auto tapeView = Layout::View<tape::TapeView>(ViewRef::kTapeView))
        tapeView->UpdateMode(!Defaults().Bool("TapeAlwaysScrollable"));
}

void AppSettings::ApplySounds() {
    if (auto* screen = controls::MainScreen::Shared())
        if (auto* sounds = screen->Sounds())
            sounds->SelectSoundSet(Defaults().String("Sounds").value_or(""));
}

void AppSettings::ApplyScribbleTool() {
    // The pen of the page shown takes a changed "ScribblePadPenThickness".
    if (auto pad = Layout::View<scribble::ScribblePadView>(ViewRef::kScribblePadView))
        pad->ReapplyTool();
}

void AppSettings::ApplyStylusButtons() {
    // A static call, so this step needs neither the calculator nor a view from the layout.
    scribble::CalcLAMYManager::ApplyButtonShortcuts();
}

}  // namespace settings
