// The scribble pad's first use in the application: the picture over an open pad at launch while
// the tutorial has never been shown, the touch on it that opens the tutorial, and its fade.
#include <gtest/gtest.h>

#include "app/layout/Layout.h"
#include "app/scribble/SPTutorialOverlayView.h"
#include "app/scribble/ScribblePadView.h"
#include "platform/core/Bundle.h"
#include "tests/app/AppFixture.h"

namespace {

using layout::Layout;
using layout::ViewRef;
using ToolType = scribble::ScribbleTool::ToolType;

class ScribblePadFirstUseTest : public apptest::AppFixture {
  protected:
    void TearDown() override {
        core::Bundle::OverrideShortVersion(std::nullopt);
        AppFixture::TearDown();
    }
    std::shared_ptr<scribble::ScribblePadView> Pad() {
        return Layout::View<scribble::ScribblePadView>(ViewRef::kScribblePadView);
    }
    void Relaunch() {
        Quit();
        SetUp();
        Launch();
        Run("wait 0.5");
    }
};

TEST_F(ScribblePadFirstUseTest, ThePictureCoversThePadUntilATouchOpensTheTutorial) {
    core::Bundle::OverrideShortVersion(std::string("3.2"));
    Launch();  // a first start opens the pad
    Run("wait 0.5");
    auto pad = Pad();
    ASSERT_TRUE(pad);
    auto overlay = pad->TutorialOverlay.lock();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(Find("scribblepad.tutorialoverlay"), overlay);
    EXPECT_EQ(pad->Subviews().back(), overlay);  // above the strip and the buttons
    gfx::Rect padFrame = FrameOf("scribblepad");
    gfx::Rect frame = FrameOf("scribblepad.tutorialoverlay");
    EXPECT_EQ(frame, padFrame);
    EXPECT_FALSE(Find("tutorial"));

    // A tap on the eraser button lands on the picture: the tutorial opens, the tool stays.
    Run("tap scribblepad.tool.eraser");
    EXPECT_TRUE(Find("tutorial"));
    EXPECT_EQ(pad->CurrentTool, ToolType::kInk);
    EXPECT_FALSE(pad->TutorialOverlay.lock());  // forgotten as the fade starts
    EXPECT_EQ(*core::UserDefaults::Standard().String("ScribblePadTutorialShown"), "3.2");
    Run("wait 0.25");
    EXPECT_GT(overlay->GetLayer().PresentedOpacity(), 0);
    EXPECT_LT(overlay->GetLayer().PresentedOpacity(), 1);
    EXPECT_TRUE(overlay->Superview());
    Run("wait 0.3");
    EXPECT_FALSE(overlay->Superview());
    EXPECT_FALSE(Find("scribblepad.tutorialoverlay"));
    CloseScribblePadTutorial();
    RunAll({"tap scribblepad.tool.eraser", "wait 0.3"});
    EXPECT_EQ(pad->CurrentTool, ToolType::kEraser);

    // The next launch has nothing over the pad.
    Relaunch();
    ASSERT_TRUE(Pad());
    EXPECT_FALSE(Pad()->TutorialOverlay.lock());
    EXPECT_FALSE(Find("scribblepad.tutorialoverlay"));
}

// Only an open pad whose tutorial was never shown ("0.0" or absent) gets the picture.
TEST_F(ScribblePadFirstUseTest, NoPictureOnceShownOrWithThePadClosed) {
    Launch();
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.calculatoronly", "wait 1"});
    EXPECT_TRUE(Find("scribblepad.tutorialoverlay"));  // goes with the pad, never shown
    Relaunch();
    EXPECT_FALSE(Find("scribblepad.tutorialoverlay"));  // closed pad

    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
    CloseScribblePadTutorial();  // the menu offers it while never shown
    Relaunch();
    EXPECT_EQ(Layout::Applied()->Get(layout::LProp::kScribblePad), "open");
    EXPECT_FALSE(Find("scribblepad.tutorialoverlay"));

    Run("setdefault ScribblePadTutorialShown \"0.0\"");  // "never" again
    Relaunch();
    EXPECT_TRUE(Find("scribblepad.tutorialoverlay"));
}

// A window of a phone held sideways has no room for the pad: closed, it draws nothing, neither
// its page header nor its first-use picture, in the side inset beside it. The picture waits for
// the pad to open in a larger window.
TEST_F(ScribblePadFirstUseTest, AClosedPadDrawsNothingBesideIt) {
    for (ui::Idiom idiom : {ui::Idiom::kPhone, ui::Idiom::kTablet}) {
        host::HostOptions sideways = apptest::Phone(844, 390, {0, 59, 21, 59});
        sideways.idiom = idiom;
        Launch(sideways);
        Run("wait 0.5");
        ASSERT_EQ(Layout::Applied()->Get(layout::LProp::kScribblePad), "closed");
        const gfx::Rect pad = FrameOf("scribblepad");
        ASSERT_EQ(pad.Width(), 0);
        auto bitmap = host_->Render();
        const gfx::Color background = bitmap->PixelAt(843, 2);
        int marked = 0;
        for (int y = 0; y < 390; ++y)
            for (int x = int(pad.X()) + 1; x < 844; ++x)
                marked += !(bitmap->PixelAt(x, y) == background);
        EXPECT_EQ(marked, 0);
        if (idiom == ui::Idiom::kTablet) {
            RunAll({"resize 1024x768", "wait 1"});
            ASSERT_EQ(Layout::Applied()->Get(layout::LProp::kScribblePad), "open");
            EXPECT_EQ(FrameOf("scribblepad.tutorialoverlay"), FrameOf("scribblepad"));
        }
        StartOver();
    }
}

}  // namespace
