// The scribble pad tutorial screen on a headless window: the button's titles and the walk through
// the five pages, the dots, swipes that stop at both ends and one that is abandoned.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controls/Theme.h"
#include "app/scribble/ScribblePadTutorialController.h"
#include "app/scribble/ScribblePadTutorialPageController.h"
#include "app/scribble/ScribblePadTutorialPagesController.h"
#include "app/scribble/ScribblePadTutorialScreen.h"
#include "platform/core/Localization.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"

namespace scribble {
namespace {

// Holds the tutorial already presented over the fake main screen with its opening animation
// finished, so a test body starts on the first page. The helpers look views up by accessibility
// identifier at the moment of the call, which keeps them right after a page change.
class ScribblePadTutorialTest : public controls::testing::ControlsTest {
  protected:
    // The language is fixed before the storyboard is instantiated, because the tests compare
    // English titles. The root controller is in place before Present is called on it, and the half
    // second afterwards lets the presentation finish before a test taps.
    ScribblePadTutorialTest() {
        core::Localization::OverrideLanguage("en");
        host.SetRootViewController(screen.controller);
        RegisterScribblePadTutorialScreen();
        auto storyboard = ui::Storyboard::Named("ScribblePadTutorial");
        tutorial = std::dynamic_pointer_cast<ScribblePadTutorialController>(
            storyboard ? storyboard->InstantiateInitialViewController() : nullptr);
        screen.controller->Present(tutorial, true);
        host.Advance(0.5);
        // Pages is a weak reference, so it is locked here and held for the test. It stays null
        // when the storyboard gave no controller, which the first test asserts against.
        pages = tutorial ? tutorial->Pages.lock() : nullptr;
    }
    ~ScribblePadTutorialTest() override {
        // A test may have closed the tutorial itself, hence the check. The unanimated dismissal
        // and one turn come before the storyboards and the language are reset.
        if (auto shown = screen.controller->PresentedViewController()) shown->Dismiss(false);
        host.RunTurn();
        ui::Storyboard::ResetForTests();
        core::Localization::OverrideLanguage(std::nullopt);
    }

    std::shared_ptr<ui::View> Find(const std::string& id) {
        return host.GetWindow().FindByAccessibilityIdentifier(id);
    }
    std::string Title() {
        auto b = std::dynamic_pointer_cast<ui::Button>(Find("tutorial.button"));
        return b ? b->CurrentTitle() : "";
    }
    int Dot() {
        return std::dynamic_pointer_cast<ui::PageControl>(Find("tutorial.pagecontrol"))
            ->CurrentPage();
    }
    gfx::Rect FrameOf(const std::string& id) {
        auto v = Find(id);
        return v ? v->ConvertRectTo(v->Bounds(), nullptr) : gfx::Rect{};
    }
    void TapId(const std::string& id) {
        host.Tap(FrameOf(id).Center());
        host.Advance(0.5);
    }
    // A swipe across the shown page, from and to fractions of its width.
    void Swipe(double from, double to, double seconds) {
        // current counts from 0 and the identifiers from 1, so current 0 looks up
        // "tutorial.page.1". The frame is read before the drag, while the page is at rest.
        gfx::Rect r = FrameOf("tutorial.page." + std::to_string(pages->current + 1));
        host.Drag({r.X() + r.Width() * from, r.MidY()}, {r.X() + r.Width() * to, r.MidY()}, seconds,
                  20);
        host.Advance(0.5);
    }

    host::HeadlessHost host{host::HostOptions::Sized({1024, 1366})};
    controls::testing::FakeMainScreen screen;
    std::shared_ptr<ScribblePadTutorialController> tutorial;
    std::shared_ptr<ScribblePadTutorialPagesController> pages;
};

TEST_F(ScribblePadTutorialTest, FivePagesEachWithAPictureAndContinueUntilTheLast) {
    ASSERT_TRUE(tutorial);
    ASSERT_TRUE(pages);
    ASSERT_TRUE(Find("tutorial"));
    ASSERT_EQ(pages->pages.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        auto page = std::dynamic_pointer_cast<ScribblePadTutorialPageController>(pages->pages[i]);
        ASSERT_TRUE(page) << i;
        EXPECT_EQ(page->GetView()->AccessibilityIdentifier(),
                  "tutorial.page." + std::to_string(i + 1));
        ASSERT_TRUE(page->ContentView);
        // A std::function is needed so that the lambda can call itself by name. The search goes
        // depth first and returns the first image view, however deeply it is nested.
        std::function<std::shared_ptr<ui::ImageView>(const ui::View&)> picture =
            [&](const ui::View& v) -> std::shared_ptr<ui::ImageView> {
            for (const auto& s : v.Subviews()) {
                if (auto image = std::dynamic_pointer_cast<ui::ImageView>(s)) return image;
                if (auto inner = picture(*s)) return inner;
            }
            return nullptr;
        };
        auto image = picture(*page->GetView());
        ASSERT_TRUE(image) << i;
        EXPECT_TRUE(image->Image()) << i;  // the picture exists
    }
    // Four taps take current from 0 to 4. The title is checked before each tap, so "Continue" is
    // proved for pages 1 to 4 and the different title is left for the last.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Title(), "Continue") << i;
        EXPECT_EQ(Dot(), i);
        EXPECT_EQ(pages->current, i);
        TapId("tutorial.button");
    }
    EXPECT_EQ(Title(), "Let's Draw Something");
    EXPECT_EQ(Dot(), 4);
    // On the last page the same button closes the tutorial instead of moving on.
    TapId("tutorial.button");
    EXPECT_FALSE(screen.controller->PresentedViewController());
    EXPECT_FALSE(Find("tutorial"));
}

TEST_F(ScribblePadTutorialTest, DotsGoBackOnePageSlidingInForward) {
    TapId("tutorial.button");
    TapId("tutorial.button");
    ASSERT_EQ(pages->current, 2);
    gfx::Rect r = FrameOf("tutorial.pagecontrol");
    host.Tap({r.X() + 4, r.MidY()});  // left of the dots
    // At 0.15 s the slide is still under way. PresentedFrame gives the animated position, and an X
    // above 0 shows page 2 arriving from the right although the walk goes back from index 2 to 1.
    host.Advance(0.15);
    // Page 2 comes in from the trailing side.
    EXPECT_GT(pages->pages[1]->GetView()->PresentedFrame().X(), 0);
    host.Advance(0.5);
    EXPECT_EQ(pages->current, 1);
    EXPECT_EQ(Dot(), 1);
    EXPECT_EQ(Title(), "Continue");
}

TEST_F(ScribblePadTutorialTest, SwipesStopAtBothEndsAndAnAbandonedOneChangesNothing) {
    Swipe(0.1, 0.9, 0.4);  // right on page 1: nothing
    EXPECT_EQ(pages->current, 0);
    Swipe(0.9, 0.1, 0.4);
    EXPECT_EQ(pages->current, 1);
    EXPECT_EQ(Dot(), 1);
    // This covers 30 % of the width in 1 s, against 80 % in 0.4 s for the swipes that turn the
    // page.
    Swipe(0.6, 0.3, 1.0);  // slow and short: back
    EXPECT_EQ(pages->current, 1);
    EXPECT_EQ(Dot(), 1);
    EXPECT_EQ(Title(), "Continue");
    // Three swipes from index 1 end exactly on index 4, the last page.
    for (int i = 0; i < 3; ++i) Swipe(0.9, 0.1, 0.4);
    EXPECT_EQ(pages->current, 4);
    EXPECT_EQ(Title(), "Let's Draw Something");
    Swipe(0.9, 0.1, 0.4);  // left on page 5: nothing
    EXPECT_EQ(pages->current, 4);
    EXPECT_EQ(Dot(), 4);
}

}  // namespace
}  // namespace scribble
