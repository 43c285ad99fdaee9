/*
 * Drives the scribble pad in a headless window and checks its geometry, drawing, tools, page menu
 * and selection menu, down to recognition and calculation. A test usually builds the pad with
 * MakePad, acts through taps, pencil double taps or menu actions, lets the host run, and then
 * compares the pad's own state with that of the strip and the canvas. Page counts, preferences,
 * environment variables and service hooks are put in place before the pad is built. The edit menu,
 * the pencil preferences and the layout target are reached through static calls and so are shared
 * between tests, which is why the fixtures clean up after themselves.
 */
#include "app/scribble/ScribblePadView.h"
#include "app/layout/LayoutMachine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/controls/AppHaptics.h"
#include "app/controls/SoundManager.h"
#include "app/controls/ThemeColor.h"
#include "app/recognition/ApplyAsciimathPopoverController.h"
#include "app/recognition/ApplyAsciimathScreen.h"
#include "app/recognition/Mathpix.h"
#include "app/scribble/CalcLAMYManager.h"
#include "app/scribble/SPColorPopoverController.h"
#include "app/scribble/ScribbleServices.h"
#include "platform/media/RecordingAudioOutput.h"
#include "platform/media/RecordingHapticSink.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/DeferredMenuElement.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/Label.h"
#include "platform/ui/PencilInteraction.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "tests/app/scribble/PagesTestSupport.h"
#include "tests/platform/render/PngChunks.h"
#include "tests/support/HandwritingFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MathOcrScenarios.h"

namespace scribble {
namespace {

using layout::Layout;
using layout::LProp;
using ToolType = ScribbleTool::ToolType;

// The pad is built by MakePad and not by the constructor, so that a test can first create pages,
// set a preference or install a hook that the new pad should find.
class ScribblePadViewTest : public testing::PagesTest {
  protected:
    // Haptics and a sound set are made ready here because the pen shortcut test counts the sounds
    // and impacts that a press causes.
    ScribblePadViewTest() {
        screen.haptics.Setup();
        screen.sounds.SelectSoundSet("classic");
    }
    // This runs before the base fixture's destructor, so the pad leaves the view tree while the
    // screen still exists. The pencil preferences are set through static calls and would otherwise
    // carry over into the next test.
    ~ScribblePadViewTest() override {
        ui::EditMenu::Shared().Hide();
        if (pad) pad->RemoveFromSuperview();
        pad.reset();
        ui::PencilInteraction::SetPreferredTapAction(ui::PencilInteraction::kSwitchEraser);
        ui::PencilInteraction::SetPrefersPencilOnlyDrawing(false);
    }

    // A pad placed by frame in the main screen's view, open or closed, laid out and themed.
    void MakePad(gfx::Rect frame = {512, 24, 460, 1300}, bool open = true) {
        // The pad gets its frame and its superview before the base layout is activated, and is
        // opened or closed before it is themed. A second call replaces the pointer without
        // removing the old pad, so tests that loop take the old one out of its superview first.
        pad = ui::View::Make<ScribblePadView>();
        pad->SetFrame(frame);
        Root().AddSubview(pad);
        Layout::ActivateBase();
        SetOpen(open);
        controls::ApplyTheme(*pad);
        host.RunTurn();
    }
    // Changes the layout target and the guides but not the pad's frame. A test that opens or
    // closes an existing pad therefore sets the matching frame first, for example zero width at x
    // = 1024 for closed. The 1024 passed to the guides is the width of the main screen.
    void SetOpen(bool open) {
        Layout::Target()->Set(LProp::kScribblePad, open ? "open" : "closed");
        Layout::Apply();
        Layout::UpdateEtalonedGuides(1024);
        pad->SetNeedsLayout();
        host.RunTurn();
    }
    // Frames in the pad's coordinates.
    gfx::Rect InPad(const ui::View& v) { return v.ConvertRectTo(v.Bounds(), pad.get()); }
    // A null target converts to window coordinates, which is what host.Tap takes.
    gfx::Point Centre(const std::shared_ptr<controls::CalcButton>& b) {
        return b->ConvertPointTo(b->Bounds().Center(), nullptr);
    }
    // Which tool buttons are highlighted, as "select,ink,…".
    std::string Highlighted() {
        // The names are matched to pad->Tools by index, so their order must be that of the
        // buttons: 2 is the colour button and 4 the one with the page menu.
        static const char* names[] = {"select", "ink", "color", "eraser", "more"};
        std::string out;
        for (size_t i = 0; i < pad->Tools.size(); ++i)
            if (pad->Tools[i]->IsHighlighted())
                out += (out.empty() ? "" : ",") + std::string(names[i]);
        return out;
    }
    // Gives the canvas of the page shown now. After a page switch it has to be asked for again,
    // since a pointer kept from before still means the old page.
    std::shared_ptr<PencilDrawingArea> Canvas() {
        return pad->Switcher->CurrentPage->DrawingArea.lock();
    }

    std::shared_ptr<ScribblePadView> pad;
};

// The sizes scale with the pad: a button measures 43/460 of its width, which gives 43 points at
// 460, about 47.9 at 512 and about 63.8 at 683. The strip's top stays at 30 for all three.
TEST_F(ScribblePadViewTest, OpenGeometryFollowsThePadWidth) {
    for (double width : {460.0, 512.0, 683.0}) {
        SCOPED_TRACE(width);
        // Each width gets its own layout machine. The pad and the strip are taken down at the end
        // of the pass, before that machine goes out of scope.
        layout::LayoutMachine fresh;
        MakePad({1024 - width, 24, width, 1300});
        double d = width * 43 / 460;
        auto strip = InPad(*pad->Switcher);
        std::vector<gfx::Rect> buttons;
        for (auto& b : pad->Tools) buttons.push_back(InPad(*b));
        ASSERT_EQ(buttons.size(), 5u);
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_NEAR(buttons[i].Width(), d, 1e-3);
            EXPECT_NEAR(buttons[i].Height(), d, 1e-3);
            // The button centres lie on the strip's top edge, so half of a button stands above it:
            // with the edge at 30 and d = 43 it reaches from 8.5 to 51.5.
            EXPECT_NEAR(buttons[i].Center().y, strip.MinY(), 1e-3);
            if (i) {
                EXPECT_NEAR(buttons[i].Center().x - buttons[i - 1].Center().x, 1.8 * d, 1e-3);
            }
        }
        // The third of five evenly spaced buttons sits on the strip's middle, so the row is
        // centred. At d = 43 the step is 77.4 points and the whole row takes 4 × 77.4 + 43 =
        // 352.6.
        EXPECT_NEAR(buttons[2].Center().x, strip.Center().x, 1e-3);
        EXPECT_NEAR(strip.MinY(), 30, 1e-3);
        // Side and bottom guides: the etalon unit × 1, 1 and 0.5.
        double unit = Layout::EtalonFactor() * 1024;
        // The margins come from the 1024 points of the screen and not from the pad's width, so
        // they are the same for the three widths.
        EXPECT_NEAR(strip.MinX(), unit, 1e-2);
        EXPECT_NEAR(width - strip.MaxX(), unit, 1e-2);
        EXPECT_NEAR(1300 - strip.MaxY(), unit * 0.5, 1e-2);
        EXPECT_EQ(pad->ShadowLayer->ShadowOpacity(), 1);
        pad->RemoveFromSuperview();
        TearDownStrip();
    }
}

// Closed, the pad has zero width and its buttons end 100 points above its top. The test then opens
// and closes it to see that a pass through zero width neither replaces the page nor changes its
// type.
TEST_F(ScribblePadViewTest, ClosedPadHasNoWidthAndItsButtonsWaitAbove) {
    MakePad({1024, 24, 0, 1300}, false);
    EXPECT_EQ(pad->ShadowLayer->ShadowOpacity(), 0);
    EXPECT_EQ(InPad(*pad->Switcher).Width(), 0);
    for (auto& b : pad->Tools) EXPECT_NEAR(InPad(*b).MaxY(), -100, 1e-3);
    auto page = pad->Switcher->CurrentPage;
    // Opening and closing again leaves the page as it was.
    pad->SetFrame({564, 24, 460, 1300});
    SetOpen(true);
    EXPECT_EQ(pad->ShadowLayer->ShadowOpacity(), 1);
    pad->SetFrame({1024, 24, 0, 1300});
    SetOpen(false);
    EXPECT_EQ(pad->ShadowLayer->ShadowOpacity(), 0);
    EXPECT_EQ(pad->Switcher->CurrentPage, page);
    EXPECT_EQ(page->PgType, ScribblePageView::PageType::kDrawable);
}

TEST_F(ScribblePadViewTest, StripTopYieldsToARequiredConstraint) {
    MakePad();
    // Without this constraint the strip's top would be at 30. The added one asks for 50 and must
    // win, and the buttons have to move along because their centres are tied to the strip's edge.
    ui::LayoutConstraint::Activate(
        {pad->Switcher->TopAnchor().ConstraintEqualTo(pad->TopAnchor(), 50)});
    pad->SetNeedsLayout();
    host.RunTurn();
    EXPECT_NEAR(InPad(*pad->Switcher).MinY(), 50, 1e-3);
    EXPECT_NEAR(InPad(*pad->Tools[0]).Center().y, 50, 1e-3);
}

TEST_F(ScribblePadViewTest, NotchesAreHalfDiscsBelowTheStripEdge) {
    MakePad();  // 460 wide: 43-point buttons, notches of radius 34.4
    double d = 43;
    auto strip = InPad(*pad->Switcher);
    // The two paths use different coordinates: the mask is relative to the strip and the shadow to
    // the pad. The queries below therefore subtract strip.MinX() for the mask and add strip.MinY()
    // for the shadow, though both mean the same point.
    gfx::Path mask = pad->MaskPath();
    gfx::Path shadow = pad->ShadowPath();
    // Nothing of the mask reaches above the strip's edge.
    EXPECT_NEAR(mask.Bounds().MinY(), 0, 1e-6);
    // The samples go straight down from the button's centre and close in on the notch radius of
    // 0.8 d. At d = 43, 0.79 d is 33.97 and still in the notch, while 0.81 d is 34.83 and already
    // on the strip, with the edge at 34.4.
    for (auto& b : pad->Tools) {
        double x = InPad(*b).Center().x;
        for (auto [below, inside] :
             {std::pair{0.7, false}, {0.79, false}, {0.81, true}, {0.9, true}}) {
            SCOPED_TRACE(below);
            EXPECT_EQ(mask.Contains({x - strip.MinX(), below * d}), inside);
            EXPECT_EQ(shadow.Contains({x, strip.MinY() + below * d}), inside);
        }
        // 0.2 d of strip edge stays between neighbouring notches.
        EXPECT_TRUE(mask.Contains({x - strip.MinX() + 0.9 * d, 0.05 * d}));
    }
    // A step of 1.8 d less two radii of 0.8 d leaves the 0.2 d of edge tested above, 8.6 points at
    // d = 43.
    EXPECT_NEAR(pad->Tools[1]->Frame().Center().x - pad->Tools[0]->Frame().Center().x, 1.8 * d,
                1e-3);
    // The paths follow a new size at the next layout pass, with no call into the pad.
    pad->SetFrame({412, 24, 560, 1300});
    host.RunTurn();
    // About 52.3 points. The checks below read the paths from the layers themselves, to show that
    // the layout pass replaced them there.
    d = 560.0 * 43 / 460;
    EXPECT_NEAR(InPad(*pad->Tools[0]).Width(), d, 1e-3);
    strip = InPad(*pad->Switcher);
    for (auto& b : pad->Tools) {
        double x = InPad(*b).Center().x;
        EXPECT_FALSE(pad->MaskLayer->GetPath().Contains({x - strip.MinX(), 0.7 * d}));
        // The shadow's layer lies on the strip.
        EXPECT_EQ(pad->ShadowLayer->Frame(), strip);
        // Unlike pad->ShadowPath(), the path held by the layer is relative to the layer, so the
        // strip's origin is subtracted here as it is for the mask.
        EXPECT_FALSE(pad->ShadowLayer->ShadowPath()->Contains({x - strip.MinX(), 0.7 * d}));
        EXPECT_TRUE(pad->ShadowLayer->ShadowPath()->Contains({x - strip.MinX(), 0.9 * d}));
    }
}

TEST_F(ScribblePadViewTest, MaskAndShadowPixels) {
    // A second host at scale 2 draws the same root controller, which gives two pixels per point to
    // look into the narrow ring around a button.
    host::HostOptions o = host::HostOptions::Sized({1024, 1366}, 2);
    host::HeadlessHost sharp(o);
    sharp.SetRootViewController(screen.controller);
    MakePad();
    controls::ApplyTheme(Root());  // the application's background, as the main screen has it
    sharp.RunTurn();
    auto shot = sharp.Render();
    ASSERT_TRUE(shot);
    auto strip = pad->Switcher->ConvertRectTo(pad->Switcher->Bounds(), nullptr);
    // Takes points and doubles them for the bitmap's scale. It captures shot by reference, so
    // after the second Render below the same lambda reads the new picture.
    auto px = [&](double x, double y) {
        return shot->PixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
    };
    auto distance = [](gfx::Color a, gfx::Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    gfx::Color background = px(100, 700);  // nothing but the root there
    double d = pad->Tools[0]->Frame().Width();
    double x = Centre(pad->Tools[3]).x;
    // The button ends at 0.5 d from its centre and the notch at 0.8 d, so 0.65 d falls in the gap
    // and 0.9 d on the strip. At d = 43 these are about 28 and 38.7 points below the edge.
    gfx::Color ring = px(x, strip.MinY() + 0.65 * d), paper = px(x, strip.MinY() + 0.9 * d);
    // The ring between button and notch shows the root's background (shaded by the shadows of
    // button and notch), not the paper; further down, the strip.
    EXPECT_LT(distance(ring, background), distance(ring, paper) / 2);
    EXPECT_GT(distance(paper, background), 0.02);
    // The shadow darkens just outside the strip's edge while open…
    double mid = strip.MinY() + strip.Height() / 2;
    EXPECT_GT(distance(px(strip.MinX() - 2, mid), background), 0.01);
    EXPECT_LT(px(strip.MinX() - 2, mid).r, background.r);
    // …and not at all closed.
    pad->SetFrame({1024, 24, 0, 1300});
    SetOpen(false);
    sharp.RunTurn();
    shot = sharp.Render();
    // strip still holds the rectangle from when the pad was open, so this is the point that was
    // shaded a moment ago. The comparison is exact, because a closed pad must leave no trace of
    // its shadow there.
    EXPECT_EQ(px(strip.MinX() - 2, mid), background);
}

// Goes through four combinations, two themes with and without translucency. The theme is applied
// anew after the default is set, and the expected colour is looked up by the name that belongs to
// that setting.
TEST_F(ScribblePadViewTest, ShadowTakesTheThemesDarkButtonShadow) {
    MakePad();
    for (bool translucent : {false, true}) {
        core::UserDefaults::Standard().Set("MacTranslucent", core::Value(translucent));
        for (const char* theme : {"default", "dark"}) {
            SCOPED_TRACE(std::string(theme) + (translucent ? " translucent" : ""));
            controls::ApplyTheme(*pad, std::string(theme));
            std::string name = translucent ? "ButtonShadowDarkTranslucent" : "ButtonShadowDark";
            EXPECT_EQ(pad->ShadowLayer->ShadowColor(),
                      controls::ResolvedForMainWindow(controls::ThemeColor(name, theme)));
        }
    }
}

// ---- tools ----------------------------------------------------------------------------------

TEST_F(ScribblePadViewTest, ToolRules) {
    // Walks one pad through a table of actions. The steps build on each other, so a row's expected
    // tools depend on the rows above it and a row can't be moved or removed alone.
    MakePad();
    struct Step {
        const char* what;
        std::function<void(ScribblePadView&)> act;
        ToolType current, previous;
        const char* highlighted;
    };
    // Returns an action with the index copied into it, because the table runs it long after this
    // call has returned. The button's centre is worked out at the time of the tap.
    auto tap = [this](size_t i) {
        return [this, i](ScribblePadView&) { host.Tap(Centre(pad->Tools[i])); };
    };
    // The numbers are the pencil's tap actions as the pad receives them: 0 ignores the tap, 1
    // switches to the eraser or back, 2 returns to the previous tool. 7 stands for a value the pad
    // doesn't know and must leave everything alone.
    auto dbl = [](int action) {
        return [action](ScribblePadView& p) { p.OnPencilDoubleTap(action); };
    };
    // Going to a new tool makes the old one the previous tool, while choosing the current tool
    // again changes neither. If the second row did overwrite it, ink would be its own previous
    // tool and the double tap after it would go nowhere. From ink with eraser behind it, that
    // double tap gives eraser with ink behind it, and the next swaps them back.
    const Step steps[] = {
        {"at launch", [](ScribblePadView&) {}, ToolType::kInk, ToolType::kEraser, "ink"},
        {"ink on ink keeps the previous tool", tap(1), ToolType::kInk, ToolType::kEraser, "ink"},
        {"double tap: previous", dbl(2), ToolType::kEraser, ToolType::kInk, "eraser"},
        {"double tap: previous again", dbl(2), ToolType::kInk, ToolType::kEraser, "ink"},
        {"select button", tap(0), ToolType::kSelection, ToolType::kInk, "select"},
        {"eraser button", tap(3), ToolType::kEraser, ToolType::kSelection, "eraser"},
        {"double tap: eraser while erasing goes back", dbl(1), ToolType::kSelection,
         ToolType::kEraser, "select"},
        {"double tap: eraser", dbl(1), ToolType::kEraser, ToolType::kSelection, "eraser"},
        {"double tap: ignore", dbl(0), ToolType::kEraser, ToolType::kSelection, "eraser"},
        {"double tap: unknown", dbl(7), ToolType::kEraser, ToolType::kSelection, "eraser"},
        {"eraser operation keeps the highlight",
         [](ScribblePadView& p) {
             p.SetTool(ToolType::kInk);
             p.ToolOpEraser();
         },
         ToolType::kEraser, ToolType::kInk, "eraser"},
        {"ink button", tap(1), ToolType::kInk, ToolType::kEraser, "ink"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*pad);
        host.RunTurn();
        EXPECT_EQ(pad->CurrentTool, s.current);
        EXPECT_EQ(pad->PrevTool, s.previous);
        EXPECT_EQ(Highlighted(), s.highlighted);
        // The tool is held in three places, the pad, the strip and the page's canvas, and they
        // have to agree after each step.
        EXPECT_EQ(pad->Switcher->CurrentTool.Tool, s.current);
        EXPECT_EQ(Canvas()->Tool.Tool, s.current);
    }
}

TEST_F(ScribblePadViewTest, PencilDoubleTapFollowsThePlatformsPreferences) {
    // Set before the pad is made, because the next check expects a new pad to have taken it over
    // already.
    ui::PencilInteraction::SetPrefersPencilOnlyDrawing(true);
    MakePad();
    EXPECT_TRUE(PencilOnlyDrawing);
    // The double tap is now given to the window and not to the pad. The window has to pass it on,
    // and the action comes from the platform's preference at that moment.
    ui::PencilInteraction::SetPreferredTapAction(ui::PencilInteraction::kSwitchPrevious);
    host.GetWindow().HandlePencilDoubleTap();
    EXPECT_EQ(pad->CurrentTool, ToolType::kEraser);
    EXPECT_EQ(Highlighted(), "eraser");
    ui::PencilInteraction::SetPreferredTapAction(ui::PencilInteraction::kIgnore);
    host.GetWindow().HandlePencilDoubleTap();
    EXPECT_EQ(pad->CurrentTool, ToolType::kEraser);
    // The eraser is current here, so switching to the eraser goes back to the previous tool, ink.
    ui::PencilInteraction::SetPreferredTapAction(ui::PencilInteraction::kSwitchEraser);
    host.GetWindow().HandlePencilDoubleTap();
    EXPECT_EQ(pad->CurrentTool, ToolType::kInk);
    EXPECT_EQ(Highlighted(), "ink");
    // Out of the window, the pad hears nothing.
    pad->RemoveFromSuperview();
    // The preference is still to switch to the eraser and the tool is ink, so a pad that did hear
    // this tap would end on the eraser.
    host.GetWindow().HandlePencilDoubleTap();
    EXPECT_EQ(pad->CurrentTool, ToolType::kInk);
}

TEST_F(ScribblePadViewTest, HighlightToolButtonNeverPicksColourOrMore) {
    MakePad();
    for (auto [tool, expect] : {std::pair{ToolType::kSelection, "select"},
                                {ToolType::kInk, "ink"},
                                {ToolType::kEraser, "eraser"}}) {
        pad->HighlightToolButton(tool);
        EXPECT_EQ(Highlighted(), expect);
    }
    // SetTool is followed by an explicit call to move the highlight. Without an argument
    // HighlightToolButton goes by CurrentTool.
    pad->SetTool(ToolType::kSelection);
    pad->HighlightToolButton();
    EXPECT_EQ(Highlighted(), "select");
}

TEST_F(ScribblePadViewTest, ChosenColourGoesToTheStripInItsLightFormAndEndsOnInk) {
    MakePad();
    host.Tap(Centre(pad->Tools[3]));  // eraser
    // The two forms differ on purpose. The strip must keep the light one for both appearances,
    // which is why its Dark() is compared with the light value below, while the button keeps the
    // colour as picked.
    ui::Color picked =
        ui::Color(gfx::Color::Rgb(0x20, 0x40, 0xc0), gfx::Color::Rgb(0xa0, 0xb0, 0xff));
    pad->ApplyChosenColor(picked);
    EXPECT_EQ(pad->ColorButton()->customTextColor, picked);
    EXPECT_EQ(pad->Switcher->CurrentTool.Color.Dark(), gfx::Color::Rgb(0x20, 0x40, 0xc0));
    // Choosing a colour doesn't end erasing; the canvas gets the colour with the eraser still
    // active. The switch to ink comes with the popover's dismissal, and the eraser becomes the
    // previous tool, so a double tap can return to it.
    EXPECT_EQ(Canvas()->Tool.Tool, ToolType::kEraser);
    EXPECT_EQ(Canvas()->Tool.Color.Light(), gfx::Color::Rgb(0x20, 0x40, 0xc0));
    pad->OnColorPopoverDismissed();
    EXPECT_EQ(pad->CurrentTool, ToolType::kInk);
    EXPECT_EQ(pad->PrevTool, ToolType::kEraser);
    EXPECT_EQ(Highlighted(), "ink");
    EXPECT_EQ(Canvas()->Tool.Tool, ToolType::kInk);
}

TEST_F(ScribblePadViewTest, ColourPopoverFlow) {
    MakePad();
    auto find = [&](const std::string& id) {
        return host.GetWindow().FindByAccessibilityIdentifier(id);
    };
    auto centre = [&](const std::shared_ptr<ui::View>& v) {
        return v->ConvertPointTo(v->Bounds().Center(), nullptr);
    };
    // A case opens the popover by button or pencil and closes it by swatch or by a tap outside.
    // However that is combined, the pad must end on ink with the earlier tool as the previous one.
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* pick;  // swatch, or nullptr for a tap outside
        ToolType before;
    } cases[] = {
        {"colour button, then a swatch, while erasing",
         [&] { host.Tap(Centre(pad->ColorButton())); }, "colorpopover.swatch.3", ToolType::kEraser},
        {"colour button, then a tap outside", [&] { host.Tap(Centre(pad->ColorButton())); },
         nullptr, ToolType::kSelection},
        {"double tap: palette", [&] { pad->OnPencilDoubleTap(3); }, "colorpopover.swatch.6",
         ToolType::kSelection},
        {"double tap: ink attributes", [&] { pad->OnPencilDoubleTap(4); }, nullptr,
         ToolType::kEraser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes through a different tool first, so that selecting c.before is a real change
        // whatever the last case left behind.
        pad->SetTool(c.before == ToolType::kInk ? ToolType::kEraser : ToolType::kInk);
        pad->SetTool(c.before);
        pad->HighlightToolButton();
        ui::Color before = pad->Switcher->CurrentTool.Color;
        c.open();
        host.Advance(0.5);
        auto popover = std::dynamic_pointer_cast<SPColorPopoverController>(
            screen.controller->PresentedViewController());
        ASSERT_TRUE(popover);
        // Highlight and tool part ways while the popover is open: the colour button is lit, but
        // the tool in use is still the one from before.
        EXPECT_EQ(Highlighted(), "color");
        EXPECT_EQ(pad->CurrentTool, c.before);  // unchanged until it closes
        EXPECT_EQ(popover->CurrentColor.Light(), before.Light());
        auto anchor = popover->source.lock();
        EXPECT_EQ(anchor, pad->ColorButton());
        if (c.pick) {
            auto swatch = find(c.pick);
            ASSERT_TRUE(swatch);
            host.Tap(centre(swatch));
        } else {
            host.Tap({20, 1300});
        }
        host.Advance(0.5);
        EXPECT_FALSE(screen.controller->PresentedViewController());
        EXPECT_EQ(pad->CurrentTool, ToolType::kInk);
        EXPECT_EQ(pad->PrevTool, c.before);
        EXPECT_EQ(Highlighted(), "ink");
        EXPECT_EQ(Canvas()->Tool.Tool, ToolType::kInk);
        if (c.pick) {
            ASSERT_TRUE(pad->ColorButton()->customTextColor);
            EXPECT_EQ(pad->Switcher->CurrentTool.Color.Light(),
                      pad->ColorButton()->customTextColor->Light());
            // The colour carries over from one case to the next, so the two picking cases use
            // different swatches. Without this check a pick that changed nothing could pass,
            // because the comparisons around it would still agree.
            EXPECT_NE(pad->Switcher->CurrentTool.Color.Light(), before.Light());
            EXPECT_EQ(Canvas()->Tool.Color.Light(), pad->Switcher->CurrentTool.Color.Light());
        } else {
            EXPECT_EQ(pad->Switcher->CurrentTool.Color.Light(), before.Light());
        }
    }
}

// Stores a new pen thickness in the defaults and expects it on the canvas's pen after ReapplyTool,
// with no tool change in between.
TEST_F(ScribblePadViewTest, ReapplyToolHandsTheStripsToolToTheCanvasAgain) {
    MakePad();
    core::UserDefaults::Standard().Set("ScribblePadPenThickness", core::Value(std::int64_t{5}));
    pad->ReapplyTool();
    // get_if returns null when the canvas holds something other than an inking tool, so the
    // assertion also proves that ink is still selected.
    auto* pen = std::get_if<ink::InkingTool>(&Canvas()->InkTool());
    ASSERT_TRUE(pen);
    EXPECT_EQ(pen->Width(), 5);
}

TEST_F(ScribblePadViewTest, TouchLeavingAToolButtonReleasesOnlyTheHighlightItMade) {
    MakePad();
    // Presses a button, moves 200 points down, well off it, and lifts there, so the touch doesn't
    // count as a tap.
    auto drag = [&](size_t i) {
        gfx::Point c = Centre(pad->Tools[i]);
        host.TouchDown(c);
        host.Advance(0.05);
        host.TouchMove({c.x, c.y + 200});
        host.TouchUp({c.x, c.y + 200});
        host.Advance(0.5);
    };
    // The ink button was lit before the touch, so leaving it must not put it out. The eraser in
    // the next drag is lit by the touch alone and has to go dark again without becoming the tool.
    drag(1);  // the current ink button: stays
    EXPECT_EQ(Highlighted(), "ink");
    drag(3);  // the eraser: released, ink kept
    EXPECT_EQ(Highlighted(), "ink");
    EXPECT_EQ(pad->CurrentTool, ToolType::kInk);
}

TEST_F(ScribblePadViewTest, PenShortcutsTapTheButtonsOnTheMainQueue) {
    MakePad();
    // The pairs are a title and a key, and the key is what ShortcutForKey takes below.
    EXPECT_EQ(CalcLAMYManager::ShortcutOptions(),
              (std::vector<std::pair<std::string, std::string>>{{"No Action", "noaction"},
                                                                {"Select Tool", "selection"},
                                                                {"Ink Tool", "ink"},
                                                                {"Eraser Tool", "eraser"},
                                                                {"Choose Color", "color"}}));
    size_t sounds = host.Sounds().Plays().size(), haptics = host.Haptics().Impacts().size();
    auto eraser = CalcLAMYManager::ShortcutForKey("eraser");
    // The press comes from another thread, as from a pen's SDK. Joining it before the main queue
    // runs makes the next check reliable: the action has returned by then, yet the tool hasn't
    // changed.
    std::thread sdk([&] { eraser->action(); });
    sdk.join();
    EXPECT_EQ(pad->CurrentTool, ToolType::kInk);  // not yet: the press only queued the tap
    host.RunTurn();
    EXPECT_EQ(pad->CurrentTool, ToolType::kEraser);
    EXPECT_EQ(Highlighted(), "eraser");
    host.Advance(0.1);
    // The shortcut has to give the same feedback as a finger on the button, so both counts must
    // have grown since they were taken before the press.
    EXPECT_GT(host.Sounds().Plays().size(), sounds);
    EXPECT_GT(host.Haptics().Impacts().size(), haptics);
    CalcLAMYManager::ShortcutForKey("noaction")->action();
    host.RunTurn();
    EXPECT_EQ(pad->CurrentTool, ToolType::kEraser);
}

// ---- page menu ------------------------------------------------------------------------------

// The page menu's rows: actions by identifier, the deferred share element as "share".
std::vector<std::string> RowIds(const ui::Menu& menu) {
    // Keeps the order of the menu. The share row is a deferred element and not an action, so it
    // has no action identifier to list and gets a fixed word; a child of another kind is left out.
    std::vector<std::string> ids;
    for (auto& child : menu.Children()) {
        if (auto a = std::get_if<std::shared_ptr<ui::MenuAction>>(&child))
            ids.push_back((*a)->Identifier());
        if (std::holds_alternative<std::shared_ptr<ui::DeferredMenuElement>>(child))
            ids.push_back("share");
    }
    return ids;
}

// The share submenu the deferred element of `menu` gives (loading it).
std::shared_ptr<ui::Menu> ShareSubmenu(const ui::Menu& menu) {
    // Relies on the share element being the second row; std::get throws if something else is
    // there. The result is null when the element hasn't loaded by the time Load returns, or when
    // it holds anything but a single submenu.
    auto deferred = std::get<std::shared_ptr<ui::DeferredMenuElement>>(menu.Children()[1]);
    deferred->Load();
    if (!deferred->IsLoaded() || deferred->Elements().size() != 1) return nullptr;
    auto sub = std::get_if<std::shared_ptr<ui::Menu>>(&deferred->Elements()[0]);
    return sub ? *sub : nullptr;
}

TEST_F(ScribblePadViewTest, PageMenuRowsAndActions) {
    // The pages are made first, so the pad starts with two of them and shows the one at position
    // 0.
    MakePages(2);
    MakePad();
    auto menu = pad->MoreButton()->GetMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->Title(), "");
    EXPECT_EQ(RowIds(*menu), (std::vector<std::string>{"pagemenu.create", "share", "pagemenu.clear",
                                                       "pagemenu.delete"}));
    auto action = [](const ui::Menu& m, size_t i) {
        return std::get<std::shared_ptr<ui::MenuAction>>(m.Children()[i]);
    };
    EXPECT_EQ(action(*menu, 0)->Title(), "Create New Note");
    EXPECT_EQ(action(*menu, 2)->Title(), "Clear Note");
    EXPECT_EQ(action(*menu, 3)->Title(), "Delete Note");
    EXPECT_TRUE(action(*menu, 0)->Image());
    EXPECT_TRUE(action(*menu, 3)->Has(ui::MenuAction::kDestructive));
    // Without the export services the share submenu is there, disabled and empty.
    auto share = ShareSubmenu(*menu);
    ASSERT_TRUE(share);
    EXPECT_EQ(share->Title(), "Share Note");
    EXPECT_EQ(share->Identifier(), "com.brimloft.calculator.menu.sharescribblepad");
    EXPECT_EQ(share->AccessibilityIdentifier(), "pagemenu.share");
    EXPECT_TRUE(share->Image());
    EXPECT_TRUE(share->Has(ui::Menu::kDisabled));
    EXPECT_TRUE(share->Children().empty());

    // Asks the button for its menu on each call, because the menu is replaced after a page switch
    // and an older one belongs to the earlier page. The second afterwards lets the page animation
    // end.
    auto run = [&](const char* id) {
        for (auto& child : pad->MoreButton()->GetMenu()->Children())
            if (auto a = std::get_if<std::shared_ptr<ui::MenuAction>>(&child);
                a && (*a)->Identifier() == id)
                (*a)->Run();
        host.Advance(1.0);
    };
    // From position 0 the new page goes in at 1, and the page that was there moves to 2, so three
    // pages stay numbered without a gap.
    run("pagemenu.create");  // after the current (first) page
    EXPECT_EQ(pad->Switcher->CurrentPage->Position, 1);
    EXPECT_EQ(Positions(), Range(3));
    EXPECT_NE(pad->MoreButton()->GetMenu(), menu);  // rebuilt after the switch

    // A single stroke is enough to make the page non-empty, so that clearing it has something to
    // remove.
    Canvas()->SetDrawing(ink::Drawing({ink::Stroke(
        ink::Ink::Pen(gfx::Color::Black(), 2), ink::StrokePath{0, {{10, 10, 0, 2, 1, 0, 1}}})}));
    run("pagemenu.clear");
    EXPECT_TRUE(Canvas()->Drawing().Strokes().empty());

    auto before = pad->MoreButton()->GetMenu();
    // Deleting takes three pages back to two, and the positions must be consecutive again.
    run("pagemenu.delete");
    EXPECT_EQ(Positions(), Range(2));
    EXPECT_NE(pad->MoreButton()->GetMenu(), before);
}

TEST_F(ScribblePadViewTest, ShareEntriesBelongToThePageShownWhenTheMenuWasBuilt) {
    std::vector<int64_t> asked;
    // The hook notes the position of the page it is asked about, so asked shows both how often it
    // was called and for which page. It is installed before the pad and its first menu are made.
    ScribbleServices::ShareMenuElements = [&](ui::ViewController&,
                                              const std::shared_ptr<ScribblePageView>& page,
                                              const std::shared_ptr<ui::View>& source) {
        asked.push_back(page->Position);
        EXPECT_EQ(source, pad->MoreButton());
        return std::vector<ui::Menu::Child>{
            std::make_shared<ui::MenuAction>("Image", nullptr, nullptr, "export.image")};
    };
    MakePages(2);
    MakePad();
    auto first = pad->MoreButton()->GetMenu();
    auto share = ShareSubmenu(*first);
    ASSERT_TRUE(share);
    EXPECT_FALSE(share->Has(ui::Menu::kDisabled));
    ASSERT_EQ(share->Children().size(), 1u);
    EXPECT_EQ(std::get<std::shared_ptr<ui::MenuAction>>(share->Children()[0])->Identifier(),
              "export.image");
    // The elements were loaded by the first call and are kept, so asked still has its single entry
    // for page 0.
    ShareSubmenu(*first);  // the same menu shown again asks nothing
    EXPECT_EQ(asked, (std::vector<int64_t>{0}));

    pad->Switcher->GoToPage(1);
    host.Advance(1.0);
    auto second = pad->MoreButton()->GetMenu();
    ASSERT_NE(second, first);
    // The menu built after the switch has a deferred element of its own. Loading it asks once
    // more, this time for page 1, which gives {0, 1}.
    ShareSubmenu(*second);
    EXPECT_EQ(asked, (std::vector<int64_t>{0, 1}));
}

// Opens the menu by a real tap, where the tests above read it from the button. The share row has
// to be there too, although its contents are loaded late.
TEST_F(ScribblePadViewTest, TheMoreButtonOpensThePageMenuBelowIt) {
    MakePad();
    host.Tap(Centre(pad->MoreButton()));
    host.Advance(0.5);
    for (const char* id :
         {"pagemenu.create", "pagemenu.share", "pagemenu.clear", "pagemenu.delete"}) {
        auto row = host.GetWindow().FindByAccessibilityIdentifier(id);
        ASSERT_TRUE(row) << id;
        EXPECT_GT(row->ConvertRectTo(row->Bounds(), nullptr).MinY(),
                  pad->MoreButton()->ConvertRectTo(pad->MoreButton()->Bounds(), nullptr).MaxY())
            << id;
    }
}

// ---- selection menu -------------------------------------------------------------------------

TEST_F(ScribblePadViewTest, TooSmallSelectionShowsNoMenuAndGivesTheKeysBack) {
    MakePad();
    auto canvas = Canvas();
    // One side is 9 and the other 100, each way round, so being too narrow in one direction is
    // enough to refuse the menu. The pad must then remember no selection and leave the keyboard to
    // the main screen.
    for (gfx::Rect r : {gfx::Rect{10, 10, 9, 100}, gfx::Rect{10, 10, 100, 9}}) {
        pad->ShowSelectionMenu(*canvas, r);
        EXPECT_FALSE(ui::EditMenu::Shared().IsVisible());
        EXPECT_FALSE(pad->lastSelArea);
        EXPECT_FALSE(pad->lastSelRect);
        EXPECT_FALSE(pad->IsFirstResponder());
        EXPECT_TRUE(screen.controller->IsFirstResponder());
    }
    // An open menu is hidden and its selection closed.
    pad->ShowSelectionMenu(*canvas, {10, 10, 100, 50});
    // The menu was opened by a direct call and not by a drag, so the frame is shown by hand.
    // Otherwise it might be hidden from the start, and the check for a closed selection would
    // prove nothing.
    canvas->Selector->SetHidden(false);
    ASSERT_TRUE(ui::EditMenu::Shared().IsVisible());
    pad->ShowSelectionMenu(*canvas, {10, 10, 9, 9});
    EXPECT_FALSE(ui::EditMenu::Shared().IsVisible());
    EXPECT_FALSE(pad->lastSelArea);
    EXPECT_TRUE(canvas->Selector->IsHidden());
    EXPECT_TRUE(screen.controller->IsFirstResponder());
}

// A click with the selection tool, or a drag too short for a menu, selects nothing: no frame
// (not even a dot) stays on the page. A real drag keeps its frame and menu.
TEST_F(ScribblePadViewTest, AClickWithTheSelectionToolLeavesNoFrame) {
    MakePad();
    pad->SetTool(ScribbleTool::ToolType::kSelection);
    host.Advance(0.5);
    auto canvas = Canvas();
    const gfx::Point at = canvas->ConvertPointTo({150, 300}, nullptr);
    // The short drag is 40 points high but 6 wide, so its width alone rules it out. A time of 0
    // marks a tap in place of a drag.
    struct Case {
        const char* name;
        gfx::Point by;
        double seconds;
        bool selected;
    } cases[] = {
        {"click", {0, 0}, 0, false},
        {"held still", {0, 0}, 0.4, false},
        {"short drag", {6, 40}, 0.4, false},
        {"drag", {120, 60}, 0.4, true},
    };
    for (const Case& c : cases) {
        if (c.seconds == 0)
            host.Tap(at);
        else
            host.Drag(at, {at.x + c.by.x, at.y + c.by.y}, c.seconds);
        host.Advance(0.3);
        EXPECT_EQ(!canvas->Selector->IsHidden(), c.selected) << c.name;
        EXPECT_EQ(ui::EditMenu::Shared().IsVisible(), c.selected) << c.name;
        // Away from the frame: whatever was selected is closed.
        host.Tap(canvas->ConvertPointTo({20, 900}, nullptr));
        // Closing the selection at the end of each case lets the next one start from a hidden
        // frame.
        host.Advance(0.3);
        EXPECT_TRUE(canvas->Selector->IsHidden()) << c.name;
    }
}

TEST_F(ScribblePadViewTest, SelectionMenuOffersExactlyItsThreeItems) {
    MakePad();
    auto canvas = Canvas();
    pad->ShowSelectionMenu(*canvas, {10, 10, 100, 50});
    auto& menu = ui::EditMenu::Shared();
    ASSERT_TRUE(menu.IsVisible());
    std::vector<std::string> actions;
    for (auto& item : menu.VisibleItems()) actions.push_back(item.action);
    EXPECT_EQ(actions, (std::vector<std::string>{"OnMenuCopyAsText", "OnMenuCopyAsImage",
                                                 "OnMenuCalculate"}));
    EXPECT_TRUE(pad->IsFirstResponder());
    EXPECT_EQ(pad->lastSelArea, canvas);
    // The pad is first responder while its menu is up, so it must refuse the standard editing
    // actions; the menu would otherwise have more to offer than these three.
    EXPECT_FALSE(pad->CanPerformAction("copy", nullptr));
    EXPECT_FALSE(pad->CanPerformAction("paste", nullptr));
    // A new selection replaces the remembered one.
    pad->ShowSelectionMenu(*canvas, {20, 30, 40, 40});
    EXPECT_EQ(pad->lastSelRect, (gfx::Rect{20, 30, 40, 40}));
    // A tap elsewhere hides the menu, the frame, and the pad resigns.
    canvas->Selector->SetHidden(false);
    // The point is near the pad's top left corner, outside the strip, so the tap reaches neither
    // the canvas nor a menu item. It still has to end the selection completely: menu, frame,
    // keyboard focus and remembered canvas.
    host.Tap(pad->ConvertPointTo({5, 5}, nullptr));
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_TRUE(canvas->Selector->IsHidden());
    EXPECT_FALSE(pad->IsFirstResponder());
    EXPECT_FALSE(pad->lastSelArea);
}

// ---- selection actions ----------------------------------------------------------------------

class ScribbleSelectionActionsTest : public ScribblePadViewTest {
  protected:
    // Runs before the parent fixture removes the pad, so recognition or a request still under way
    // can finish while the pad exists. The storyboards registered by a test are cleared last.
    ~ScribbleSelectionActionsTest() override {
        if (auto shown = screen.controller->PresentedViewController()) shown->Dismiss(false);
        host.Settle(5);
        host.Advance(2);
        ui::Storyboard::ResetForTests();
    }
    // Selects `area` (drawing units) of the current page and picks `action` from its menu.
    void SelectAndPick(const gfx::Rect& area, const std::string& action) {
        // The area is in drawing units but the menu takes canvas coordinates, so it is scaled by
        // the zoom: at zoom 2, {10, 20, 100, 50} would become {20, 40, 200, 100}. An ASSERT that
        // fails in here leaves this helper only, and the calling test goes on.
        auto canvas = Canvas();
        double z = canvas->ZoomScale();
        pad->ShowSelectionMenu(*canvas,
                               {area.X() * z, area.Y() * z, area.Width() * z, area.Height() * z});
        canvas->Selector->SetHidden(false);
        ASSERT_TRUE(ui::EditMenu::Shared().IsVisible());
        ASSERT_TRUE(pad->PerformAction(action, nullptr));
        // Every action ends the selection at once.
        EXPECT_FALSE(pad->lastSelArea);
        EXPECT_TRUE(canvas->Selector->IsHidden());
        EXPECT_FALSE(pad->IsFirstResponder());
    }
    // A horizontal line of `color`, 6 units thick, from (x0, y) to (x1, y).
    static ink::Stroke Line(const gfx::Color& color, float x0, float x1, float y) {
        // Puts a point every 2 units, both ends included: 20 to 180 gives 81 points. An x1 that
        // isn't a whole number of steps from x0 is not reached.
        ink::StrokePath path;
        for (float x = x0; x <= x1; x += 2) path.points.push_back({x, y, 0, 6});
        return {ink::Ink::Pen(color, 6), std::move(path)};
    }
    // ReadPng takes a path, so the bytes go through a file in the test's directory, which the next
    // call overwrites. The stream is a temporary and closes at the end of its statement, so the
    // file is complete before it is read.
    std::unique_ptr<gfx::Bitmap> Decode(const std::string& png) {
        auto file = dir.path() / "copied.png";
        std::ofstream(file, std::ios::binary) << png;
        return gfx::Bitmap::ReadPng(file.string());
    }
    std::shared_ptr<ui::ViewController> Shown() {
        return screen.controller->PresentedViewController();
    }
};

TEST_F(ScribbleSelectionActionsTest, CopyAsTextPutsTheRecognisedTextOnThePasteboard) {
    MakePad();
    std::string text;
    // Loads handwriting together with the text it stands for, which is the expected result further
    // down.
    auto strokes = ink::testing::HandwritingFixture(
        std::string(TALLIVO_SOURCE_DIR) + "/tests/fixtures/handwriting/expression.json", &text);
    ASSERT_FALSE(strokes.empty());
    Canvas()->SetDrawing(ink::Drawing(strokes));
    auto bounds = *Canvas()->Drawing().Bounds();
    // A receiver left by an earlier request is dropped before recognition starts.
    bool received = false;
    pad->Vision->DIStrokesRecognizedHandler = [&](const std::string&) { received = true; };
    // A negative inset enlarges the area by 5 units on each side, so strokes that touch the bounds
    // lie well inside the selection.
    SelectAndPick(bounds.InsetBy(-5, -5), "OnMenuCopyAsText");
    // Checked before the host settles, because the old receiver has to be gone when the action
    // returns and not just when a result arrives.
    EXPECT_FALSE(pad->Vision->DIStrokesRecognizedHandler);
    ASSERT_TRUE(host.Settle(10));
    EXPECT_FALSE(received);
    EXPECT_EQ(pasteboard->String(), text);
    EXPECT_FALSE(pasteboard->ImagePng());

    // An area without ink: the recognizer's complaint, nothing copied.
    pasteboard->Clear();
    // The area begins 20 units to the right of and below the ink, so it can't contain a stroke.
    // The pasteboard was cleared before, so text left from the first copy can't be mistaken for a
    // new one.
    SelectAndPick({bounds.MaxX() + 20, bounds.MaxY() + 20, 40, 40}, "OnMenuCopyAsText");
    ASSERT_TRUE(host.Settle(10));
    host.Advance(0.5);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(Shown());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Cannot Be Copied");
    EXPECT_EQ(alert->Message(), "It looks like you have selected an empty area.");
    EXPECT_FALSE(pasteboard->String());
}

TEST_F(ScribbleSelectionActionsTest, CopyAsImageCopiesTheSelectionAtTwicePixelsInLightColours) {
    const gfx::Color red = gfx::Color::Rgb(0xd0, 0x20, 0x20);
    // The picture must be the same in both appearances, since the stored colour and not the one
    // shown on a dark page is copied. The style is set before the pad is made.
    for (auto style : {ui::InterfaceStyle::kLight, ui::InterfaceStyle::kDark}) {
        SCOPED_TRACE(style == ui::InterfaceStyle::kDark ? "dark" : "light");
        layout::LayoutMachine fresh;
        host.SetInterfaceStyle(style);
        MakePad();
        Canvas()->SetDrawing(ink::Drawing({Line(red, 20, 180, 40)}));
        SelectAndPick({10, 20, 100, 50}, "OnMenuCopyAsImage");
        auto png = pasteboard->ImagePng();
        ASSERT_TRUE(png);
        // Plain pixels: no density chunk.
        EXPECT_EQ(gfx::testing::PngChunks(std::string(png->begin(), png->end())).count("pHYs"), 0u);
        auto image = Decode(std::string(png->begin(), png->end()));
        ASSERT_TRUE(image);
        // The area of 100 × 50 units gives 200 × 100 pixels, two per unit.
        EXPECT_EQ(image->PixelWidth(), 200);
        EXPECT_EQ(image->PixelHeight(), 100);
        // The line's middle (y 40 is 20 units into the area), in the stored colour; above it
        // nothing.
        gfx::Color ink = image->PixelAt(100, 40);
        EXPECT_NEAR(ink.r, red.r, 0.02);
        EXPECT_NEAR(ink.g, red.g, 0.02);
        EXPECT_NEAR(ink.a, 1, 0.02);
        EXPECT_EQ(image->PixelAt(100, 5).a, 0);

        // An area without ink still gives an image, of its size.
        SelectAndPick({10, 300, 30, 20}, "OnMenuCopyAsImage");
        png = pasteboard->ImagePng();
        ASSERT_TRUE(png);
        image = Decode(std::string(png->begin(), png->end()));
        ASSERT_TRUE(image);
        // An empty area of 30 × 20 units follows the same factor and gives 60 × 40 pixels, where
        // Copy As Text would show an alert.
        EXPECT_EQ(image->PixelWidth(), 60);
        EXPECT_EQ(image->PixelHeight(), 40);
        pad->RemoveFromSuperview();
        TearDownStrip();
    }
}

// Without a math-OCR service the selection's handwriting is read on this machine, as Copy As
// Text reads it, and calculated through the confirmation popover; nothing is sent.
TEST_F(ScribbleSelectionActionsTest, CalculateWithoutAServiceReadsTheHandwritingHere) {
    recognition::RegisterApplyAsciimathScreen();
    // Unsets the variable for this test, even if the machine running it has one, so that the pad
    // finds no service configuration when it is made.
    core::testing::ScopedEnv noUrl("TALLIVO_MATHOCR_URL", std::nullopt);
    MakePad();
    // The display the popover points at, left of the pad.
    auto display = std::make_shared<ui::Label>();
    display->SetFrame({20, 40, 460, 120});
    Root().AddSubview(display);
    Layout::SetView(layout::ViewRef::kDisplayView, display);
    ASSERT_FALSE(pad->Vision->Mpx->Config());
    auto strokes = ink::testing::HandwritingFixture(std::string(TALLIVO_SOURCE_DIR) +
                                                    "/tests/fixtures/handwriting/expression.json");
    ASSERT_FALSE(strokes.empty());
    Canvas()->SetDrawing(ink::Drawing(strokes));
    auto bounds = *Canvas()->Drawing().Bounds();
    screen.calc->RunScript({"|7"});

    SelectAndPick(bounds.InsetBy(-5, -5), "OnMenuCalculate");
    ASSERT_TRUE(host.Settle(10));
    host.Advance(0.5);
    auto popover = std::dynamic_pointer_cast<recognition::ApplyAsciimathPopoverController>(Shown());
    ASSERT_TRUE(popover);
    auto text = popover->ExpressionView.lock();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "3*(4+5)");
    // No task means that no request was started; the text in the popover came from the handwriting
    // itself.
    EXPECT_FALSE(pad->Vision->Mpx->Task);
    auto calculate = popover->GetView()->FindByAccessibilityIdentifier("asciimath.calculate");
    ASSERT_TRUE(calculate);
    host.Tap(calculate->ConvertRectTo(calculate->Bounds(), nullptr).Center());
    host.Advance(0.5);
    EXPECT_FALSE(Shown());
    // The confirmed expression 3*(4+5) is calculated as 3 × 9 = 27.
    EXPECT_EQ(screen.calc->Display.DisplayText(), "27");
}

TEST_F(ScribbleSelectionActionsTest,
       CalculateSendsTheSelectionAtOnePixelPerUnitAndAsksWhileARequestRuns) {
    recognition::RegisterApplyAsciimathScreen();
    // Declared before the server, so it is destroyed after it and the handler can't use it too
    // late. It is atomic because the handler may run on a thread other than the test's.
    std::atomic<int> requests = 0;
    test::LoopbackServer server([&](const auto&) {
        // The first answer never comes (a request still running); later ones succeed.
        return *test::MathOcrScenarios::Answer(requests++ == 0 ? "slow" : "success");
    });
    // The server comes first because its port is part of the address, and the variables are set
    // before the pad is made.
    core::testing::ScopedEnv url("TALLIVO_MATHOCR_URL",
                                 "http://127.0.0.1:" + std::to_string(server.Port()));
    core::testing::ScopedEnv id("TALLIVO_MATHOCR_APP_ID", "test_app");
    core::testing::ScopedEnv key("TALLIVO_MATHOCR_APP_KEY", "0123abcd");
    MakePad();
    Canvas()->SetDrawing(ink::Drawing({Line(gfx::Color::Black(), 20, 180, 40)}));

    SelectAndPick({10, 20, 100, 50}, "OnMenuCalculate");
    ASSERT_TRUE(server.WaitForRequests(1, 5));
    host.Advance(0.5);
    EXPECT_TRUE(pad->Vision->Mpx->Task);
    EXPECT_TRUE(std::dynamic_pointer_cast<recognition::ApplyAsciimathPopoverController>(Shown()));
    // The request's file part is the selection's PNG at one pixel per drawing unit.
    const std::string body = server.Requests()[0].body;
    // The body holds more than the picture, so the PNG is cut out by its own marks: it starts at
    // the signature and ends with the IEND chunk. From the start of that name there are 4 bytes of
    // type and 4 of checksum, hence end + 8.
    auto begin = body.find("\x89PNG");
    ASSERT_NE(begin, std::string::npos);
    auto end = body.find("IEND", begin);
    ASSERT_NE(end, std::string::npos);
    auto sent = Decode(body.substr(begin, end + 8 - begin));
    ASSERT_TRUE(sent);
    // One pixel per unit makes 100 × 50 here, half of what Copy As Image gives for the same area
    // in each direction.
    EXPECT_EQ(sent->PixelWidth(), 100);
    EXPECT_EQ(sent->PixelHeight(), 50);

    // Again while it runs: the selection closes at once, the question comes a second later.
    SelectAndPick({10, 20, 100, 50}, "OnMenuCalculate");
    // Waits a little longer than the one-second delay before the question.
    host.Advance(1.2);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(Shown());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Calculation In Progress");
    // Still a single request: the second calculation is held back until the user confirms. Tapping
    // the alert's button then sends it, and the server's count reaches 2.
    EXPECT_EQ(server.Requests().size(), 1u);
    auto again = alert->GetView()->FindByAccessibilityIdentifier("alert.Run a New One");
    ASSERT_TRUE(again);
    host.Tap(again->ConvertRectTo(again->Bounds(), nullptr).Center());
    host.Advance(0.5);
    ASSERT_TRUE(server.WaitForRequests(2, 5));
}

}  // namespace
}  // namespace scribble
