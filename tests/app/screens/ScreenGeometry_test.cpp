// The builders' geometry on the real main screen: the tablet reference layout, then a sweep over
// window shapes and every reachable layout state, the display's drag states included.
#include <gtest/gtest.h>

#include <set>

#include "app/controls/ControlBoxView.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/tape/TapeMovesController.h"
#include "platform/core/Log.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;
using layout::Layout;
using layout::LProp;

constexpr double kTol = 0.01;

// Uses EXPECT for each of the four values, so that one run reports everything that is off; `what`
// names the view in each message.
void ExpectRect(const gfx::Rect& r, double x, double y, double w, double h, const char* what) {
    EXPECT_NEAR(r.origin.x, x, kTol) << what;
    EXPECT_NEAR(r.origin.y, y, kTol) << what;
    EXPECT_NEAR(r.size.width, w, kTol) << what;
    EXPECT_NEAR(r.size.height, h, kTol) << what;
}

// Collects the layout engine's warnings about constraints it could not satisfy, because a view can
// have a plausible frame even when a constraint was broken. The sweeps clear `broken_` after each
// check, so that a conflict is reported for the state that caused it and not again for the
// following ones.
class ScreenGeometry : public AppFixture {
  protected:
    std::vector<std::string> broken_;
    core::Log::Sink previous_;
    void SetUp() override {
        AppFixture::SetUp();
        // Other warnings are ignored: a line has to have the warning level and contain this phrase
        // to count.
        previous_ = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kWarning &&
                line.find("unable to satisfy") != std::string_view::npos)
                broken_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The application is taken down while the sink is still in place. The sink writes to
        // `broken_`, so it must be replaced before the fixture is destroyed.
        AppFixture::TearDown();
        core::Log::SetSink(previous_);
    }
    void SetChoice(LProp prop, const std::string& value) {
        Layout::Target()->Set(prop, value);
        layout::LayoutSwitcher::Relayout(std::nullopt, false, true);
        Run("wait 0.5");
    }
    // A view counts as visible only if neither it nor any of its ancestors is hidden. An unknown
    // identifier skips the loop and gives false, so a missing view looks the same as a hidden one.
    bool Visible(const std::string& id) {
        for (auto v = Find(id); v; v = v->Superview())
            if (v->IsHidden()) return false;
        return Find(id) != nullptr;
    }
    void Sweep(const std::vector<host::HostOptions>& windows, bool launchEach);
    void DragStates(const std::string& state, double windowHeight);
};

// Fixed numbers for the window that Launch() opens by default. They depend on each other, so a
// change to one measure usually moves several.
TEST_F(ScreenGeometry, TabletReferenceLayout) {
    Launch();
    // The first start shows the scribble pages and the scientific keypad: the calculator alone.
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.calculatoronly", "wait 1"});
    Run("tap topbar.science");
    Run("wait 0.5");
    // The frames below hold only without the scientific keypad, so the test stops here if the tap
    // did not lead to that state.
    ASSERT_EQ(Layout::Applied()->Get(LProp::kVarCalc), "noScience");
    ExpectRect(FrameOf("Main app frame"), 293, 24, 438, 1322, "main container");
    EXPECT_NEAR(FrameOf("display").size.height, 98, kTol);
    gfx::Rect kbd = FrameOf("Keyboard frame");
    EXPECT_NEAR(kbd.size.height, 632.243, kTol);
    // Together with the height this puts the keyboard's bottom at 713.757 + 632.243 = 1346, which
    // is also the container's bottom, 24 + 1322.
    EXPECT_NEAR(kbd.origin.y, 713.757, kTol);
    EXPECT_NEAR(FrameOf("EX Kbd").size.height, 87.6, kTol);
    gfx::Rect seven = FrameOf("key.base._7");
    gfx::Rect eight = FrameOf("key.base._8");
    gfx::Rect four = FrameOf("key.base._4");
    EXPECT_NEAR(eight.origin.x - seven.MaxX(), 12, kTol);
    EXPECT_NEAR(four.origin.y - seven.MaxY(), 12, kTol);
    const char* bar[] = {"topbar.science", "topbar.layout", "topbar.settings"};
    // The buttons are 84 points apart and 64 high, which leaves a gap of 20 between them.
    const double ys[] = {567, 651, 735};
    for (int i = 0; i < 3; ++i) ExpectRect(FrameOf(bar[i]), 13.333, ys[i], 32, 64, bar[i]);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(broken_.empty()) << broken_.front();
}

// Every reachable state in each window: `launchEach` launches the application in each (its safe
// area differs), else one launch is resized from window to window as a desktop user would.
void ScreenGeometry::Sweep(const std::vector<host::HostOptions>& windows, bool launchEach) {
    for (size_t i = 0; i < windows.size(); ++i) {
        const host::HostOptions& w = windows[i];
        // The first window is always launched, since there is nothing to resize yet. Later
        // launches need StartOver() first.
        if (launchEach || i == 0) {
            if (i > 0) StartOver();
            Launch(w);
        } else {
            Run("resize " + std::to_string(int(w.size.width)) + "x" +
                std::to_string(int(w.size.height)));
            Run("wait 1");
        }
        std::string where =
            std::to_string(int(w.size.width)) + "x" + std::to_string(int(w.size.height));
        for (const char* calc : {"noScience", "withScience"}) {
            // With the two keypads this makes six combinations per window. The side matters only
            // when the tape is aside, so "above" appears once.
            for (auto [tape, pos] :
                 {std::pair{"above", "left"}, {"aside", "left"}, {"aside", "right"}}) {
                Layout::Target()->Set(LProp::kVarCalc, calc);
                Layout::Target()->Set(LProp::kVarTape, tape);
                Layout::Target()->Set(LProp::kPosTape, pos);
                layout::LayoutSwitcher::Relayout(std::nullopt, false, true);
                Run("wait 0.5");
                // The expectations are derived from the layout that was applied and not from the
                // values just requested, so they also hold where the switcher settles on something
                // else.
                auto applied = Layout::Applied();
                std::string state = where + " " + applied->Description();
                bool science = applied->Get(LProp::kVarCalc) == "withScience";
                bool aside = applied->Get(LProp::kVarTape) == "aside";
                bool tablet = applied->Get(LProp::kSize) == "ipad";
                EXPECT_TRUE(broken_.empty())
                    << state << ": " << (broken_.empty() ? "" : broken_.front());
                broken_.clear();
                // Exactly one of the two keypads may be visible; both or neither fails.
                EXPECT_NE(Visible("EX Kbd"), Visible("SCI Kbd")) << state;
                EXPECT_EQ(Visible("key.base._b"), science) << state;
                EXPECT_EQ(Visible("display.grip"), !aside) << state;
                EXPECT_EQ(Visible("topbar.science"), tablet) << state;
                // The settings button in the control box is the counterpart of the top bar: it is
                // hidden where the bar is shown, and the other way round.
                EXPECT_EQ(Find("cbox.settings")->IsHidden(), tablet) << state;
                gfx::Rect c = FrameOf("Main app frame");
                auto guide = Layout::TapeHeightGuide();
                // The container's height is tied to the guide by the ratio 375:38, so a guide of
                // 38 gives 375. The factor of almost 10 also magnifies rounding in the guide,
                // hence a tolerance wider than kTol.
                EXPECT_NEAR(c.size.height, guide->LayoutFrame().size.height * 375 / 38, 0.05)
                    << state;
                gfx::Rect d = FrameOf("display");
                EXPECT_GE(d.origin.y, -0.5) << state;
                EXPECT_LE(d.MaxY(), w.size.height + 0.5) << state;
                // The tape may shrink to nothing in a low window, but its height must not become
                // negative.
                EXPECT_GE(FrameOf("tape").size.height, -0.01) << state;
                // Every key of a keypad has one size ("+" spans two rows without science).
                for (const char* pad :
                     {"key.base._7", "key.base._0", "key.base._C", "key.base.="}) {
                    gfx::Rect k = FrameOf(pad);
                    EXPECT_NEAR(k.size.width, FrameOf("key.base._8").size.width, kTol)
                        << state << pad;
                    EXPECT_NEAR(k.size.height, FrameOf("key.base._8").size.height, kTol)
                        << state << pad;
                }
                // Only a tape above the display can be uncovered by dragging. DragStates() ends by
                // returning the display to normal, so the next combination starts from there.
                if (!aside) DragStates(state, w.size.height);
            }
        }
        // Identifiers are unique across the window.
        std::set<std::string> seen;
        // A std::function because the lambda calls itself. Hidden views are walked too, so an
        // identifier shared by a visible and a hidden view is also found.
        std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
            const auto& id = v.AccessibilityIdentifier();
            if (!id.empty()) {
                EXPECT_TRUE(seen.insert(id).second) << id;
            }
            for (const auto& s : v.Subviews()) walk(*s);
        };
        walk(host_->GetWindow());
    }
}

// The display's drag states over the tape, as a drag and a throw leave them, then back to normal:
// dragged 120 points down, the keyboard keeps its height; at the bottom with the control box open,
// the box's keys rest on the container's bottom, the display on the box, the keyboard below the
// window.
void ScreenGeometry::DragStates(const std::string& state, double windowHeight) {
    auto root = host_->GetWindow().RootViewController()->GetView();
    // Taken before the drag starts, because it is both the value the height is pinned to and the
    // one it is compared with later.
    const double keyboardHeight = FrameOf("Keyboard frame").size.height;

    tape::TapeMovesController::SetDisplayDragged();
    // The states are set through the named constraints, without simulated touches; the layout pass
    // after them is needed before any frame is read.
    Layout::Named("display_direct_control")->SetConstant(120);
    Layout::Named("kbdframe_fixedheight")->SetConstant(keyboardHeight);
    root->LayoutIfNeeded();
    const std::string dragged = state + " dragged";
    EXPECT_TRUE(broken_.empty()) << dragged << ": " << (broken_.empty() ? "" : broken_.front());
    broken_.clear();
    EXPECT_NEAR(FrameOf("display").origin.y, FrameOf("Main app frame").origin.y + 120, kTol)
        << dragged;
    EXPECT_NEAR(FrameOf("Keyboard frame").size.height, keyboardHeight, kTol) << dragged;
    // The keyboard keeps its height and moves down with the display, so its lower part may leave
    // the container.
    EXPECT_NEAR(FrameOf("Keyboard frame").origin.y, FrameOf("display").MaxY(), kTol) << dragged;

    tape::TapeMovesController::SetDisplayAtBottom();
    root->LayoutIfNeeded();
    Run("wait 0.5");
    const std::string bottom = state + " at the bottom";
    EXPECT_TRUE(broken_.empty()) << bottom << ": " << (broken_.empty() ? "" : broken_.front());
    broken_.clear();
    ASSERT_EQ(Layout::Applied()->Get(LProp::kCboxState), "open") << bottom;
    // The box refers to its keyboard weakly, so the pointer has to be locked and checked before
    // the grid is used.
    auto box = std::dynamic_pointer_cast<controls::ControlBoxView>(Find("cbox"));
    ASSERT_TRUE(box && box->Keyboard.lock()) << bottom;
    auto grid = box->Keyboard.lock();
    // Converted to window coordinates, so that it can be compared with the container's frame.
    const gfx::Rect keys = grid->ConvertRectTo(grid->Bounds(), &host_->GetWindow());
    EXPECT_NEAR(keys.MaxY(), FrameOf("Main app frame").MaxY(), kTol) << bottom;
    EXPECT_NEAR(FrameOf("display").MaxY(), FrameOf("cbox").origin.y, kTol) << bottom;
    // At or below the window's lower edge means that no part of the keyboard can be seen.
    EXPECT_GE(FrameOf("Keyboard frame").origin.y, windowHeight - kTol) << bottom;

    // Checks the way back as well: the drag state must be normal again, and no constraint of the
    // dragged states may be left in conflict.
    tape::TapeMovesController::ReturnDisplayToNormal();
    root->LayoutIfNeeded();
    Run("wait 0.5");
    EXPECT_EQ(Layout::Applied()->Get(LProp::kDragState), "displayAtNormal") << state;
    EXPECT_TRUE(broken_.empty()) << state << " back: " << (broken_.empty() ? "" : broken_.front());
    broken_.clear();
}

// Each window has its own safe area, which is given at launch, so the application is started anew
// for each of the three.
TEST_F(ScreenGeometry, SweepOverPhoneWindowsAndStates) {
    Sweep({apptest::Phone(320, 568, {20, 0, 0, 0}), apptest::Phone(390, 844),
           apptest::Phone(844, 390, {0, 59, 21, 59})},
          true);
}

// One launch is resized through eight windows with six combinations each, 48 in all, so anything
// left over from an earlier size would also show up.
TEST_F(ScreenGeometry, SweepOverTabletWindowsAndStates) {
    std::vector<host::HostOptions> windows;
    for (gfx::Size s : {gfx::Size{506, 800},
                        {507, 800},
                        {768, 1024},
                        {1024, 768},
                        {1024, 1366},
                        {1366, 1024},
                        {600, 400},
                        {1024, 600}}) {
        host::HostOptions o;
        o.size = s;
        o.idiom = ui::Idiom::kTablet;
        windows.push_back(o);
    }
    Sweep(windows, false);
}

// Guards against constraints that are not fully undone by a switch: two taps must restore each
// listed frame, including those of the keypad that is hidden at the time.
TEST_F(ScreenGeometry, SwitchingTheKeypadBackAndForthGivesIdenticalFrames) {
    Launch();
    auto frames = [&] {
        std::vector<gfx::Rect> out;
        for (const char* id : {"Keyboard frame", "BASE Kbd", "EX Kbd", "SCI Kbd", "key.base.plus",
                               "key.base.div", "display", "tape"})
            out.push_back(FrameOf(id));
        return out;
    };
    // Holds copies of the rectangles, so the taps that follow cannot change them.
    auto first = frames();
    Run("tap topbar.science");
    Run("wait 0.5");
    Run("tap topbar.science");
    Run("wait 0.5");
    auto again = frames();
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(first[i].origin.x, again[i].origin.x, kTol) << i;
        EXPECT_NEAR(first[i].origin.y, again[i].origin.y, kTol) << i;
        EXPECT_NEAR(first[i].size.width, again[i].size.width, kTol) << i;
        EXPECT_NEAR(first[i].size.height, again[i].size.height, kTol) << i;
    }
}

}  // namespace
