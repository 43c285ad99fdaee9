/*
 * Tests how a window size is turned into a layout state and how that state reaches the screen. The
 * first fixture calls Switch, Start and the top bar update and compares the target state and the
 * recorded hook calls. The second builds a small main screen in a headless host, where Relayout
 * chooses the target, hands a pending size to the root view, and the root's constraint pass
 * applies the state and recomputes the sizes. AfterLayout then sets the keyboard height from the
 * solved frames. Animation tests advance the host's clock by hand and compare model frames with
 * presented ones.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/layout/Sizing.h"
#include "platform/core/Log.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/AnimationCurve.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "tests/app/layout/LayoutTestSupport.h"

namespace {

using layout::ConstraintChain;
using layout::Layout;
using layout::LayoutSwitcher;
using layout::LG;
using layout::Sizing;
using layout::ViewRef;
using layout::testing::AddView;
using layout::testing::RecordingHooks;
using P = layout::LProp;
using Props = std::map<P, std::string>;

class SwitcherDecisions : public layout::testing::LayoutTest {
  protected:
    // The recorder already exists here, because default member initializers run before the
    // constructor body.
    SwitcherDecisions() { LayoutSwitcher::SetHooks(hooks); }
    std::shared_ptr<RecordingHooks> hooks = std::make_shared<RecordingHooks>();
};

TEST_F(SwitcherDecisions, TargetAfterSwitch) {
    struct Case {
        const char* name;
        ui::Idiom idiom;
        // With the tablet idiom, size is ipad from 507 wide and 600 tall; 506.9 wide or 599 tall
        // gives iphone, so nothing is rounded up. The phone idiom stays iphone even at 1366 ×
        // 1024, while platform "mac" gives ipad even at 300 × 300.
        gfx::Size window;
        // Keys a case does not list are cleared before the switch. A position of "middle" falls
        // back to left for the tape and to right for the pad, even if the pad was on the left
        // before.
        std::map<std::string, std::string> settings;
        Props prior;
        // Only the listed properties are compared; the others may hold anything.
        Props expected;
        // Compared as a whole, so an empty list means that no call was recorded. "tape full" goes
        // with the box becoming static and "tape short" with a static box being closed.
        std::vector<std::string> calls;
    };
    const Props tabletSci = {{P::kSize, "ipad"},
                             {P::kVarCalc, "withScience"},
                             {P::kVarTape, "above"},
                             {P::kCboxState, "closed"}};
    // At phone size a portrait window 650 tall gets noScience, but one 649 tall gets withScience,
    // as does the 500 × 500 square. A phone in landscape follows LandscapeMode: "tape" sets the
    // tape aside, makes the box static and closes an open pad, while "sci" brings the science
    // keypad. At tablet size the user's keypad and tape are kept, but a tape set aside closes the
    // pad.
    const std::vector<Case> cases = {
        {"507 wide", ui::Idiom::kTablet, {507, 800}, {}, {}, {{P::kSize, "ipad"}}, {}},
        {"506 wide", ui::Idiom::kTablet, {506, 800}, {}, {}, {{P::kSize, "iphone"}}, {}},
        {"506.9 wide", ui::Idiom::kTablet, {506.9, 800}, {}, {}, {{P::kSize, "iphone"}}, {}},
        {"600 tall", ui::Idiom::kTablet, {1024, 600}, {}, {}, {{P::kSize, "ipad"}}, {}},
        {"599 tall", ui::Idiom::kTablet, {1024, 599}, {}, {}, {{P::kSize, "iphone"}}, {}},
        {"phone idiom", ui::Idiom::kPhone, {1366, 1024}, {}, {}, {{P::kSize, "iphone"}}, {}},
        {"portrait line",
         ui::Idiom::kTablet,
         {400, 650},
         {},
         {},
         {{P::kVarCalc, "noScience"}, {P::kVarTape, "above"}, {P::kPosTape, "above"}},
         {}},
        {"below the portrait line",
         ui::Idiom::kTablet,
         {400, 649},
         {},
         {},
         {{P::kVarCalc, "withScience"}, {P::kVarTape, "above"}, {P::kPosTape, "above"}},
         {}},
        {"phone portrait",
         ui::Idiom::kPhone,
         {390, 844},
         {},
         {},
         {{P::kVarCalc, "noScience"}, {P::kScribblePad, "closed"}},
         {}},
        {"square", ui::Idiom::kTablet, {500, 500}, {}, {}, {{P::kVarCalc, "withScience"}}, {}},
        {"landscape tape",
         ui::Idiom::kPhone,
         {844, 390},
         {{"LandscapeMode", "tape"}},
         {{P::kScribblePad, "open"}, {P::kDragState, "displayAtBottom"}},
         {{P::kVarCalc, "noScience"},
          {P::kVarTape, "aside"},
          {P::kPosTape, "left"},
          {P::kCboxState, "static"},
          {P::kDragState, "displayAtNormal"},
          {P::kScribblePad, "closed"}},
         {"tape full"}},
        {"landscape tape right",
         ui::Idiom::kPhone,
         {844, 390},
         {{"LandscapeMode", "tape"}, {"AsideTapePosition", "right"}},
         {},
         {{P::kPosTape, "right"}},
         {"tape full"}},
        {"landscape tape middle",
         ui::Idiom::kPhone,
         {844, 390},
         {{"LandscapeMode", "tape"}, {"AsideTapePosition", "middle"}},
         {},
         {{P::kPosTape, "left"}},
         {"tape full"}},
        {"landscape sci closes a static box",
         ui::Idiom::kPhone,
         {844, 390},
         {{"LandscapeMode", "sci"}},
         {{P::kCboxState, "static"}},
         {{P::kCboxState, "closed"}, {P::kVarCalc, "withScience"}},
         {"tape short"}},
        {"portrait closes a static box",
         ui::Idiom::kPhone,
         {390, 844},
         {},
         {{P::kCboxState, "static"}},
         {{P::kCboxState, "closed"}},
         {"tape short"}},
        {"tablet aside closes the pad",
         ui::Idiom::kTablet,
         {1366, 1024},
         {},
         {{P::kVarTape, "aside"}, {P::kScribblePad, "open"}, {P::kCboxState, "closed"}},
         {{P::kCboxState, "static"},
          {P::kScribblePad, "closed"},
          {P::kPosTape, "left"},
          {P::kVarTape, "aside"},
          {P::kScribblePadPos, "right"}},
         {"tape full"}},
        {"tablet pad left",
         ui::Idiom::kTablet,
         {1366, 1024},
         {{"ScribblePadPosition", "left"}},
         {{P::kVarTape, "above"}, {P::kScribblePad, "open"}},
         {{P::kScribblePadPos, "left"}, {P::kScribblePad, "open"}, {P::kPosTape, "above"}},
         {}},
        {"tablet pad middle",
         ui::Idiom::kTablet,
         {1366, 1024},
         {{"ScribblePadPosition", "middle"}},
         {{P::kScribblePadPos, "left"}},
         {{P::kScribblePadPos, "right"}},
         {}},
        {"tablet keeps the user's keypad",
         ui::Idiom::kTablet,
         {1366, 1024},
         {},
         tabletSci,
         {{P::kVarCalc, "withScience"}, {P::kVarTape, "above"}},
         {}},
        {"mac platform",
         ui::Idiom::kPhone,
         {300, 300},
         {},
         {{P::kPlatform, "mac"}, {P::kVarTape, "above"}, {P::kScribblePad, "open"}},
         {{P::kSize, "ipad"}, {P::kScribblePad, "closed"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own machine, so no target or saved choice carries over from the case
        // before. The hooks are set again once it exists.
        layout::LayoutMachine fresh;
        LayoutSwitcher::SetHooks(hooks);
        hooks->calls.clear();
        ui::Application::SetDeviceIdiom(c.idiom);
        // All three keys are written for each case, with nullopt where the case has no value;
        // otherwise a setting from an earlier case would still count.
        for (const char* key : {"LandscapeMode", "AsideTapePosition", "ScribblePadPosition"}) {
            auto it = c.settings.find(key);
            Setting(key,
                    it == c.settings.end() ? std::nullopt : std::optional<std::string>(it->second));
        }
        // The default comes first so that a case can override it through prior, as the "mac" case
        // does.
        Layout::Target()->Set(P::kPlatform, "phone");
        for (const auto& [p, v] : c.prior) Layout::Target()->Set(p, v);
        LayoutSwitcher::Switch(c.window.width, c.window.height);
        for (const auto& [p, v] : c.expected) {
            EXPECT_EQ(Layout::Target()->Get(p), v) << layout::ToString(p);
        }
        EXPECT_EQ(hooks->calls, c.calls);
    }
}

TEST_F(SwitcherDecisions, UserChoicesSurviveAPhoneSizedWindow) {
    Choose("withScience", "above", "open");
    const auto& t = *Layout::Target();
    LayoutSwitcher::Switch(1366, 1024);
    EXPECT_EQ(t.Get(P::kSize), "ipad");
    // Leaving tablet size saves the user's choices before the phone layout closes the pad and, in
    // this portrait window, picks noScience.
    LayoutSwitcher::Switch(390, 844);
    EXPECT_EQ(t.Get(P::kScribblePad), "closed");
    EXPECT_EQ(t.Get(P::kVarCalc), "noScience");
    // A save at this point would overwrite the stored choices with the phone's own values, and the
    // return to tablet size would bring back a closed pad.
    LayoutSwitcher::Switch(800, 400);  // phone to phone: nothing saved again
    LayoutSwitcher::Switch(1366, 1024);
    EXPECT_EQ(t.Get(P::kScribblePad), "open");
    EXPECT_EQ(t.Get(P::kVarCalc), "withScience");
    EXPECT_TRUE(Layout::Saved()->IsEmpty());
}

TEST_F(SwitcherDecisions, TopBarFollowsTheTarget) {
    struct Case {
        const char *varCalc, *varTape, *pad;
        bool science;
        const char* symbol;
    };
    // The science button depends on varCalc alone. The symbol depends on the pad only while the
    // tape is above: scribblepad if it is open, calculator if it is closed. With the tape aside,
    // in a window or blank, it is the side tape.
    const std::vector<Case> cases = {
        {"withScience", "aside", "closed", true, "tape.sidetape"},
        {"noScience", "window", "open", false, "tape.sidetape"},
        {"noScience", "above", "open", false, "tape.scribblepad"},
        {"withScience", "above", "closed", true, "tape.calculator"},
        {"", "", "", false, "tape.sidetape"},
    };
    for (const Case& c : cases) {
        Layout::Target()->Set(P::kVarCalc, c.varCalc);
        Layout::Target()->Set(P::kVarTape, c.varTape);
        Layout::Target()->Set(P::kScribblePad, c.pad);
        LayoutSwitcher::UpdateTopBarButtons();
        EXPECT_EQ(hooks->scienceOn, c.science) << c.varCalc;
        EXPECT_EQ(hooks->symbol, c.symbol) << c.varTape << " " << c.pad;
    }
}

TEST_F(SwitcherDecisions, StartSetsTheFirstState) {
    hooks->window = {1366, 1024};
    Layout::Target()->Set(P::kScribblePad, "open");
    // Start takes the size from the hooks' window and fills in the target, closing the pad that
    // was open before. It does not apply anything, so the applied size is still blank.
    LayoutSwitcher::Start();
    EXPECT_EQ(Layout::Target()->Description(),
              "&cboxState:closed&closed:closed&dragState:displayAtNormal&platform:phone"
              "&posTape:above&right:right&size:ipad&varCalc:noScience&varTape:above");
    EXPECT_EQ(Layout::Applied()->Get(P::kSize), "");  // nothing applied yet
}

// The root view of the main screen as far as layout goes: its constraint pass applies the
// target state and recomputes the sizes for the size handed over.
class TestRoot : public ui::View {
  public:
    std::optional<gfx::Size> pending;
    void UpdateConstraints() override {
        if (pending) {
            // The size is copied out because reset destroys the stored one, and clearing it keeps
            // later passes from applying the state again. The base class call comes last, after
            // the active constraints and their constants have changed.
            gfx::Size size = *pending;
            pending.reset();
            Layout::Apply();
            Sizing::Recompute(size);
        }
        ui::View::UpdateConstraints();
    }
};

class TestController : public ui::ViewController {
  public:
    void LoadView() override { SetView(ui::View::Make<TestRoot>()); }
    void ViewWillTransitionToSize(gfx::Size size) override {
        // Asks for an animated change without an immediate layout, since the window may not have
        // its new size yet.
        LayoutSwitcher::Relayout(size, true, false);
    }
};

class RootHooks : public RecordingHooks {
  public:
    gfx::Size WindowSize() override { return root->GetWindow()->Frame().size; }
    void SetPendingWindowSize(gfx::Size size) override {
        // The cast is unchecked, so root must be the view TestController loads. The size goes to
        // the view, which acts on it, and to the recorder, which the tests read.
        std::static_pointer_cast<TestRoot>(root)->pending = size;
        RecordingHooks::SetPendingWindowSize(size);
    }
};

// A small main screen: a container (phone: the safe area; tablet: "maincont_width" wide,
// centred), a display 100 pt tall, a tape height guide 200 pt tall and a keyboard frame whose
// height AfterLayout computes.
class SwitcherRelayout : public layout::testing::LayoutTest {
  protected:
    // Everything is registered before ActivateBase, because a constraint added to a group that is
    // already on would stay inactive until that group comes on again. The hooks get the root view
    // before the first relayout, which needs it for the window size and the pending size.
    SwitcherRelayout() : host(Options()) {
        host.SetRootViewController(vc);
        root = vc->GetView();
        hooks->root = root;
        LayoutSwitcher::SetHooks(hooks);
        auto container = AddView(root);
        display = AddView(container);
        keyboard = AddView(container);
        auto& safe = root->SafeAreaLayoutGuide();
        auto tapeGuide = std::make_shared<ui::LayoutGuide>();
        container->AddLayoutGuide(tapeGuide);
        Layout::SetTapeHeightGuide(tapeGuide);
        Layout::SetView(ViewRef::kDisplayView, display);
        Layout::SetView(ViewRef::kMainContainer, container);

        LG phone = LG::Create(true).With(P::kSize, "iphone");
        LG tablet = LG::Create(true).With(P::kSize, "ipad");
        Layout::AddAll(phone,
                       {container->LeadingAnchor().ConstraintEqualTo(safe.LeadingAnchor()),
                        container->TrailingAnchor().ConstraintEqualTo(safe.TrailingAnchor())});
        ConstraintChain(container->WidthAnchor().ConstraintEqualToConstant(100))
            .Named("maincont_width")
            .In(tablet);
        ConstraintChain(container->CenterXAnchor().ConstraintEqualTo(root->CenterXAnchor()))
            .In(tablet);
        Layout::AddAll(LG::Create(true),
                       {container->TopAnchor().ConstraintEqualTo(safe.TopAnchor()),
                        container->BottomAnchor().ConstraintEqualTo(safe.BottomAnchor()),
                        display->TopAnchor().ConstraintEqualTo(container->TopAnchor()),
                        display->LeadingAnchor().ConstraintEqualTo(container->LeadingAnchor()),
                        display->WidthAnchor().ConstraintEqualTo(container->WidthAnchor()),
                        display->HeightAnchor().ConstraintEqualToConstant(100),
                        tapeGuide->HeightAnchor().ConstraintEqualToConstant(200),
                        tapeGuide->TopAnchor().ConstraintEqualTo(display->BottomAnchor()),
                        keyboard->LeadingAnchor().ConstraintEqualTo(container->LeadingAnchor()),
                        keyboard->WidthAnchor().ConstraintEqualTo(container->WidthAnchor())});
        // The height of 0 is only a start; AfterLayout looks the constraint up by name and
        // replaces the constant.
        ConstraintChain(keyboard->HeightAnchor().ConstraintEqualToConstant(0))
            .Named("kbdframe_fixedheight")
            .Always();
        ConstraintChain(keyboard->BottomAnchor().ConstraintEqualTo(container->BottomAnchor(), -18))
            .Named("kbdframe_bottom_pos")
            .Always();

        // The controller's view load.
        Layout::ActivateBase();
        LayoutSwitcher::Start();
        // Start has chosen a state for 1024 × 768; these two values pin the keypad and the tape
        // that the expected widths rely on. The relayout then applies the state at once without
        // animation, and clearing the calls lets each test count only its own.
        Layout::Target()->Set(P::kVarCalc, "noScience");
        Layout::Target()->Set(P::kVarTape, "above");
        LayoutSwitcher::Relayout(std::nullopt, false, true);
        hooks->calls.clear();
    }
    static host::HostOptions Options() {
        auto o = host::HostOptions::Sized({1024, 768});
        o.safeArea = {20, 0, 0, 0};
        return o;
    }
    // Reads the constant, not a solved frame, so it is current even before the next turn.
    double Fixed() { return Layout::Named("kbdframe_fixedheight")->Constant(); }
    std::shared_ptr<ui::View> Container() { return Layout::View(ViewRef::kMainContainer); }

    host::HeadlessHost host;
    std::shared_ptr<TestController> vc = std::make_shared<TestController>();
    std::shared_ptr<RootHooks> hooks = std::make_shared<RootHooks>();
    std::shared_ptr<ui::View> root, display, keyboard;
};

TEST_F(SwitcherRelayout, LayoutNowAppliesAndSetsTheKeyboardHeight) {
    EXPECT_EQ(Layout::Applied()->Get(P::kSize), "ipad");
    // The container is (1024 - 438) / 2 = 293 from the left and 768 - 20 = 748 tall. Taking off
    // the display, the tape and the gap of 18 below the keyboard leaves 430.
    EXPECT_EQ(Container()->Frame(), (gfx::Rect{293, 20, 438, 748}));
    EXPECT_EQ(Fixed(), 748 - 100 - 200 - 18);
    // The keyboard's new constant is solved in this turn, which puts its top at 748 - 18 - 430 =
    // 300.
    host.RunTurn();
    EXPECT_EQ(keyboard->Frame(), (gfx::Rect{0, 748 - 18 - 430, 438, 430}));  // in the container

    // The tape aside switches the display gestures off; stacked layouts switch them on.
    Layout::Target()->Set(P::kVarTape, "aside");
    LayoutSwitcher::Relayout(std::nullopt, false, true);
    EXPECT_EQ(hooks->gestures, false);
    EXPECT_EQ(hooks->calls, (std::vector<std::string>{"tape full", "pending", "gestures off",
                                                      "scroll", "reload"}));
    Layout::Target()->Set(P::kVarTape, "above");
    LayoutSwitcher::Relayout(std::nullopt, false, true);
    EXPECT_EQ(hooks->gestures, true);
}

TEST_F(SwitcherRelayout, WithoutLayoutNowNothingSwitchesUntilTheNextPass) {
    LayoutSwitcher::Relayout(gfx::Size{400, 800}, false, false);
    EXPECT_EQ(Layout::Target()->Get(P::kSize), "iphone");
    EXPECT_EQ(hooks->pending, (gfx::Size{400, 800}));
    EXPECT_EQ(Layout::Applied()->Get(P::kSize), "ipad");
    EXPECT_TRUE(Layout::Named("maincont_width")->IsActive());
    EXPECT_EQ(hooks->Count("reload"), 0);
    // The turn runs the root's constraint pass, which applies the waiting state. The window is
    // still 1024 wide, so the reference length of 400 comes from the size handed over.
    host.RunTurn();
    EXPECT_EQ(Layout::Applied()->Get(P::kSize), "iphone");
    EXPECT_FALSE(Layout::Named("maincont_width")->IsActive());
    EXPECT_EQ(Sizing::ReferenceLength(), 400);
}

TEST_F(SwitcherRelayout, AnimatedChangeOfStateEasesOutOverAThirdOfASecond) {
    // The science toggle: 438 → 920 wide.
    Layout::Target()->Set(P::kVarCalc, "withScience");
    LayoutSwitcher::Relayout(std::nullopt, true, true);
    // Frame has its final value at once, centred at (1024 - 920) / 2 = 52, while PresentedFrame
    // still shows where the animation starts.
    EXPECT_EQ(Container()->Frame(), (gfx::Rect{52, 20, 920, 748}));
    EXPECT_EQ(Container()->PresentedFrame().Width(), 438);
    EXPECT_EQ(hooks->Count("reload"), 1);
    EXPECT_EQ(hooks->Count("scroll"), 1);  // AfterLayout's
    // 0.15 s is half of the 0.3 s duration, so the curve is evaluated at 0.5. The later step of
    // 0.2 s brings the total to 0.35 s, past the end.
    host.Advance(0.15);
    double p = ui::ApplyCurve(ui::AnimationCurve::kEaseOut, 0.5);
    EXPECT_NEAR(Container()->PresentedFrame().Width(), 438 + (920 - 438) * p, 1e-6);
    EXPECT_EQ(hooks->Count("scroll"), 1);
    host.Advance(0.2);
    EXPECT_EQ(hooks->Count("scroll"), 2);  // the completion's, once
    EXPECT_EQ(Container()->PresentedFrame().Width(), 920);
    host.Advance(1);
    EXPECT_EQ(hooks->Count("scroll"), 2);
}

TEST_F(SwitcherRelayout, ResizeWithinOneLayoutFollowsAtOnce) {
    // The target state stays the same, so although the controller asks for animation the frame
    // moves directly to (1000 - 438) / 2 = 281, and the completion has already run when Resize
    // returns.
    host.Resize({1000, 768});  // the relayout waits until the window has the new size
    EXPECT_FALSE(ui::Animator::Shared().HasRunningAnimations());
    EXPECT_EQ(Container()->PresentedFrame(), (gfx::Rect{281, 20, 438, 748}));
    EXPECT_EQ(hooks->Count("reload"), 1);
    EXPECT_EQ(hooks->Count("scroll"), 2);  // AfterLayout's, then the completion's
}

TEST_F(SwitcherRelayout, HostResizeAcrossTheTabletWidthAnimatesAndReadsTheNewSafeArea) {
    // 500 is below the tablet limit of 507, so the state changes and the move is animated. The
    // keyboard height already uses the new safe area: 900 - 20 = 880, less 100, 200 and 18, is
    // 562.
    host.Resize({500, 900});  // will-transition relayouts before the window takes the size
    EXPECT_EQ(Layout::Applied()->Get(P::kSize), "iphone");
    EXPECT_TRUE(ui::Animator::Shared().HasRunningAnimations());
    EXPECT_EQ(Fixed(), 880 - 100 - 200 - 18);
    EXPECT_EQ(Container()->Frame(), (gfx::Rect{0, 20, 500, 880}));
    EXPECT_EQ(Container()->PresentedFrame().Width(), 438);
    host.Advance(0.35);
    EXPECT_EQ(Container()->PresentedFrame().Width(), 500);
    EXPECT_EQ(hooks->Count("scroll"), 2);
}

TEST_F(SwitcherRelayout, MemoryPopoverAnchorFollowsTheKeypad) {
    auto sciM = ui::View::Make<ui::View>();
    auto exM = ui::View::Make<ui::View>();
    LayoutSwitcher::Relayout(std::nullopt, false, false);
    EXPECT_EQ(hooks->anchor, root);  // no keys: the main view
    Layout::SetView(ViewRef::kSciMemoryKey, sciM);
    Layout::SetView(ViewRef::kExMemoryKey, exM);
    LayoutSwitcher::Relayout(std::nullopt, false, false);
    EXPECT_EQ(hooks->anchor, exM);
    Layout::Target()->Set(P::kVarCalc, "withScience");
    LayoutSwitcher::Relayout(std::nullopt, false, false);
    EXPECT_EQ(hooks->anchor, sciM);
    // The recorder's anchor also owns the key, so both handles must go before the view is
    // destroyed. The registration does not keep it alive, and the anchor falls back to the main
    // view rather than to the other keypad's key.
    hooks->anchor.reset();
    sciM.reset();
    LayoutSwitcher::Relayout(std::nullopt, false, false);
    EXPECT_EQ(hooks->anchor, root);
}

TEST_F(SwitcherRelayout, MissingNamesAreReportedAndSkipped) {
    std::vector<std::string> warnings;
    auto old = core::Log::SetSink(
        [&](core::Log::Level, std::string_view line) { warnings.emplace_back(line); });
    // Registering null under the name makes the lookup fail while the other names stay in place.
    Layout::Register(nullptr, "kbdframe_bottom_pos");
    LayoutSwitcher::AfterLayout();
    // The old sink goes back before the assertions, because the temporary one refers to a local
    // vector and a failing ASSERT leaves the test at once.
    core::Log::SetSink(old);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("kbdframe_bottom_pos"), std::string::npos);
    EXPECT_EQ(hooks->Count("scroll"), 1);  // the rest still runs
}

}  // namespace
