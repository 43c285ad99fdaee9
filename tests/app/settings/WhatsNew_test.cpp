// The what's-new decision against screens that record their presentation: what a start in each
// version shows, the markers it leaves, and what happens when a screen is missing.
#include "app/settings/WhatsNew.h"

#include <gtest/gtest.h>

#include "app/layout/LProp.h"
#include "app/layout/Layout.h"
#include "app/scribble/SPTutorialOverlayView.h"
#include "app/scribble/ScribblePadView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;
using core::Value;
using settings::WhatsNew;

// Carries the name it was registered under, so a test can tell which screen was presented.
class NamedScreen : public ui::ViewController {
  public:
    explicit NamedScreen(std::string name) : Name(std::move(name)) {}
    std::string Name;
};

class WhatsNewTest : public AppFixture {
  protected:
    // The version override is static and would otherwise reach the next test.
    void TearDown() override {
        core::Bundle::OverrideShortVersion(std::nullopt);
        AppFixture::TearDown();
    }
    void RegisterFixtures(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            std::string n = name;
            // The lambda owns a copy of the name and makes a new screen on each call, so no case
            // gets one that was dismissed earlier.
            ui::Storyboard::Register(n, {[n] { return std::make_shared<NamedScreen>(n); }, {}});
        }
    }
    // The name of what the main screen presents now ("" for nothing); dismisses it.
    std::string TakeShown() {
        // The cast gives null both when nothing is presented and when the screen is of another
        // type; such a screen is left up, and there is no wait.
        auto shown = std::dynamic_pointer_cast<NamedScreen>(Screen().PresentedViewController());
        if (!shown) return "";
        std::string name = shown->Name;
        Screen().Dismiss(false);
        // Gives the dismissal time to finish, so the next case starts with nothing presented.
        Run("wait 0.5");
        return name;
    }
    // What the defaults file holds (the registered "0.0" is no marker).
    std::optional<std::string> Marker(const char* key) {
        // A separate UserDefaults opened on the same file sees what was really written, without
        // the values registered on the standard one. A value that is not a string also counts as
        // no marker.
        auto v = core::UserDefaults(core::UserDefaults::Standard().File()).Object(key);
        return v && v->AsString() ? std::optional<std::string>(*v->AsString()) : std::nullopt;
    }
};

// The component that changed picks the screen: the first gives the introduction (2.9 to 3.0), the
// second the new-in-version screen (3.1 to 3.2), and the third none (3.2 to 3.2.1), though the
// marker still moves. An absent marker gives the introduction even at 0.1.0, where comparing with
// 0.0 would point to the second component.
TEST_F(WhatsNewTest, DecisionTable) {
    Launch();
    RegisterFixtures({"Whatsnew", "NewInCurrentVersionIPhone", "NewInCurrentVersionIPad"});
    struct Case {
        std::optional<const char*> stored;
        const char* version;
        const char* shown;
        std::optional<const char*> after;  // nullopt: unchanged
    };
    const std::vector<Case> cases = {
        {std::nullopt, "3.2", "Whatsnew", "3.2"},
        {"0.0", "3.2", "Whatsnew", "3.2"},
        {"3.1", "3.2", "NewInCurrentVersionIPad", "3.2"},
        {"3.9", "3.10", "NewInCurrentVersionIPad", "3.10"},
        {"3.2", "3.2.1", "", "3.2.1"},
        {"3.2", "3.2.0", "", std::nullopt},
        {"3.2", "3.2", "", std::nullopt},
        {"4.0", "3.2", "", std::nullopt},
        {"2.9", "3.0", "Whatsnew", "3.0"},
        // A first start at a 0.x version gets the introduction too.
        {std::nullopt, "0.1.0", "Whatsnew", "0.1.0"},
        {"0.0.9", "0.1.0", "NewInCurrentVersionIPad", "0.1.0"},
        // No version: nothing newer than "never".
        {std::nullopt, "", "", std::nullopt},
    };
    auto& defaults = core::UserDefaults::Standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored.value_or("absent")) + " → " + c.version);
        if (c.stored)
            defaults.Set("WhatsNewShown", Value(*c.stored));
        else
            defaults.Remove("WhatsNewShown");
        core::Bundle::OverrideShortVersion(std::string(c.version));
        WhatsNew::CheckVersion(Screen());
        EXPECT_EQ(TakeShown(), c.shown);
        // Without an after value the marker must be what was stored, or still absent if nothing
        // was.
        std::optional<std::string> expected;
        if (c.after)
            expected = *c.after;
        else if (c.stored)
            expected = *c.stored;
        EXPECT_EQ(Marker("WhatsNewShown"), expected);
        // A second check in the same version finds nothing new.
        WhatsNew::CheckVersion(Screen());
        EXPECT_EQ(TakeShown(), "");
    }
}

TEST_F(WhatsNewTest, NewInVersionFollowsTheLayoutSize) {
    Launch();
    RegisterFixtures({"NewInCurrentVersionIPhone", "NewInCurrentVersionIPad"});
    for (auto [size, shown] :
         std::vector<std::pair<const char*, const char*>>{{"iphone", "NewInCurrentVersionIPhone"},
                                                          {"ipad", "NewInCurrentVersionIPad"},
                                                          {"", "NewInCurrentVersionIPad"},
                                                          {"other", "NewInCurrentVersionIPad"}}) {
        // Only the exact text "iphone" selects the iPhone screen; an empty or unknown size falls
        // to the iPad one.
        layout::Layout::Target()->Set(layout::LProp::kSize, size);
        WhatsNew::ShowNewInVersion(Screen());
        EXPECT_EQ(TakeShown(), shown) << size;
    }
}

TEST_F(WhatsNewTest, PresentedScreensTakeTheAppearance) {
    Launch();
    RegisterFixtures({"Whatsnew"});
    Run("setdefault Appearance \"dark\"");
    WhatsNew::ShowIntro(Screen());
    // The same screen is kept for both checks, so the change to light must reach a view that is
    // already up.
    auto shown = Screen().PresentedViewController();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetView()->Traits().style, ui::InterfaceStyle::kDark);
    // And a change while it shows.
    Run("setdefault Appearance \"light\"");
    EXPECT_EQ(shown->GetView()->Traits().style, ui::InterfaceStyle::kLight);
}

// The settings' help rows close their popover and present at once, while it still fades out.
TEST_F(WhatsNewTest, PresentingWhileAPopoverFadesOutShowsTheScreen) {
    Launch();
    RegisterFixtures({"Whatsnew"});
    Run("tap topbar.settings");
    Run("wait 0.3");
    // Makes sure the popover is really open, or the case below would not be tested.
    ASSERT_TRUE(Screen().PresentedViewController());
    // Dismissed with animation and no wait before the next call, so the introduction is presented
    // while the popover is still on its way out.
    Screen().Dismiss(true);
    WhatsNew::ShowIntro(Screen());
    Run("wait 0.5");
    EXPECT_FALSE(Find("settings"));
    EXPECT_EQ(TakeShown(), "Whatsnew");
}

TEST_F(WhatsNewTest, MissingScreenShowsNothingAndWritesNothing) {
    Launch();
    // Sets up two ways of being missing: "ScribblePadTutorial" is not registered at all, while
    // "Whatsnew" is registered but has no controller to make.
    ui::Storyboard::ResetForTests();
    ui::Storyboard::Register("Whatsnew", {});  // no initial controller
    core::Bundle::OverrideShortVersion(std::string("3.2"));
    // Capturing starts before the two calls and ends before the checks, so the log holds their
    // messages and a failed check still prints normally.
    testing::internal::CaptureStderr();
    WhatsNew::CheckVersion(Screen());
    WhatsNew::ShowScribblePadTutorial(Screen(), true);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Screen().PresentedViewController());
    // No marker is left for a screen that could not be shown, so a later check still treats it as
    // unseen.
    EXPECT_EQ(Marker("WhatsNewShown"), std::nullopt);
    EXPECT_EQ(Marker("ScribblePadTutorialShown"), std::nullopt);
    EXPECT_NE(log.find("\"Whatsnew\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"ScribblePadTutorial\""), std::string::npos) << log;
}

TEST_F(WhatsNewTest, TutorialOnceUnlessForced) {
    Launch();
    RegisterFixtures({"ScribblePadTutorial"});
    core::Bundle::OverrideShortVersion(std::string("3.2"));
    WhatsNew::ShowScribblePadTutorial(Screen(), false);
    EXPECT_EQ(TakeShown(), "ScribblePadTutorial");
    EXPECT_EQ(Marker("ScribblePadTutorialShown"), "3.2");
    core::Bundle::OverrideShortVersion(std::string("3.3"));
    // The marker says 3.2 and the version is now 3.3, yet nothing shows: for the tutorial a stored
    // marker is enough, however old. Forcing it shows the screen and moves the marker to 3.3.
    WhatsNew::ShowScribblePadTutorial(Screen(), false);
    EXPECT_EQ(TakeShown(), "");
    EXPECT_EQ(Marker("ScribblePadTutorialShown"), "3.2");
    WhatsNew::ShowScribblePadTutorial(Screen(), true);
    EXPECT_EQ(TakeShown(), "ScribblePadTutorial");
    EXPECT_EQ(Marker("ScribblePadTutorialShown"), "3.3");
}

// The pad's first-use picture goes with every showing of the tutorial, forced or not, and stays
// while the tutorial is not due.
TEST_F(WhatsNewTest, ShowingTheTutorialFadesThePadsPicture) {
    Launch();
    RegisterFixtures({"ScribblePadTutorial"});
    auto pad = layout::Layout::View<scribble::ScribblePadView>(layout::ViewRef::kScribblePadView);
    ASSERT_TRUE(pad);
    // The order matters: the unforced pass shows the tutorial and leaves the marker that makes it
    // not due in the forced pass.
    for (bool force : {false, true}) {
        SCOPED_TRACE(force);
        pad->ShowTutorialOverlay();
        // The pad holds the picture weakly. This strong reference keeps the view alive, so its
        // superview can still be checked after the pad has let go of it.
        auto overlay = pad->TutorialOverlay.lock();
        ASSERT_TRUE(overlay);
        if (force) {
            WhatsNew::ShowScribblePadTutorial(Screen(), false);  // shown before: not due
            EXPECT_EQ(TakeShown(), "");
            EXPECT_EQ(pad->TutorialOverlay.lock(), overlay);
        }
        WhatsNew::ShowScribblePadTutorial(Screen(), force);
        // The pad forgets the picture at once, while the view itself stays in place until its fade
        // ends.
        EXPECT_FALSE(pad->TutorialOverlay.lock());
        EXPECT_EQ(overlay->Superview(), pad);           // fading
        EXPECT_EQ(TakeShown(), "ScribblePadTutorial");  // and 0.5 s
        // Together with the 0.5 s inside TakeShown this makes 0.6 s, by which time the picture
        // must have left the pad.
        Run("wait 0.1");
        EXPECT_FALSE(overlay->Superview());
    }
}

}  // namespace
