// The onboarding animation view on a fixture animation (10 frames at 10 fps, 100 × 100, a 20-point
// square moving 8 points a frame; black in the light variant, white in the dark one).
#include "app/onboarding/CalcAnimationView.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "platform/host/HeadlessHost.h"
#include "platform/media/AnimationView.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The shipped resources with the fixture animations added.
class Resources {
  public:
    Resources() {
        fs::path shipped = std::getenv("TALLIVO_RESOURCES");
        for (const auto& e : fs::directory_iterator(shipped))
            if (e.path().filename() != "animations")
                fs::create_directory_symlink(e.path(), dir_.path() / e.path().filename());
        fs::create_directory(dir_.path() / "animations");
        for (const fs::path& from : {shipped / "animations", fs::path(FIXTURE_ANIMATIONS)}) {
            // With an error code, a directory that cannot be opened yields the end iterator, so
            // the loop is skipped instead of throwing.
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(from, ec))
                fs::create_symlink(e.path(), dir_.path() / "animations" / e.path().filename());
        }
    }

  private:
    // Must stay above env_, whose initialiser reads this directory's path.
    core::testing::TempDir dir_;
    core::testing::ScopedEnv env_{"TALLIVO_RESOURCES", dir_.path().string()};
};

// Member order is part of the setup: resources sets the resource variable before the host is
// built, and is destroyed after it. The constructor runs one turn, so the root view is on screen
// before a test adds anything.
struct Fixture {
    Resources resources;
    host::HeadlessHost host;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    explicit Fixture(ui::InterfaceStyle style = ui::InterfaceStyle::kUnspecified)
        : host([&] {
              // The style has to be in the options before the host exists, so the lambda prepares
              // them within the initialiser list.
              auto o = host::HostOptions::Sized({300, 200});
              o.style = style;
              return o;
          }()) {
        host.SetRootViewController(root);
        host.RunTurn();
    }
    // Adds the view to the given parent, or to the root view if there is none. The turn that
    // follows matters: the player is created once the view is in a window, so after it aniView can
    // be locked.
    std::shared_ptr<settings::CalcAnimationView> Add(const std::string& base,
                                                     ui::View* parent = nullptr) {
        auto v = ui::View::Make<settings::CalcAnimationView>(base);
        v->SetFrame({0, 0, 100, 100});
        (parent ? *parent : *root->GetView()).AddSubview(v);
        host.RunTurn();
        return v;
    }
    // The colour at the square's centre for a frame (window points).
    gfx::Color At(double x, double y) {
        auto bitmap = host.Render();
        double s = bitmap->Scale();
        return bitmap->PixelAt(static_cast<int>(x * s), static_cast<int>(y * s));
    }
};

// Call it only after the view has been in a window; before that aniView is expired and the lock
// gives null, which is dereferenced here.
std::string Name(const settings::CalcAnimationView& v) {
    return v.aniView.lock()->AnimationName();
}

// Each block destroys its Fixture before the next one is built, so two hosts or two resource
// overrides never overlap.
TEST(CalcAnimationView, VariantFollowsTheStyleItFirstShowsIn) {
    {
        Fixture f(ui::InterfaceStyle::kLight);
        EXPECT_EQ(Name(*f.Add("fixture")), "fixture_light");
    }
    {
        Fixture f(ui::InterfaceStyle::kDark);
        auto v = f.Add("fixture");
        EXPECT_EQ(Name(*v), "fixture_dark");
        // A later change keeps the variant.
        f.host.SetInterfaceStyle(ui::InterfaceStyle::kLight);
        f.host.RunTurn();
        EXPECT_EQ(Name(*v), "fixture_dark");
        // A second player added on the style change would show here as a second subview.
        EXPECT_EQ(v->Subviews().size(), 1u);
    }
    {
        Fixture f;
        // With no style specified, the light variant is chosen.
        EXPECT_EQ(Name(*f.Add("fixture")), "fixture_light");
        // Not yet in a window, no player; in a presented controller forced dark, the dark one.
        auto dialog = std::make_shared<ui::ViewController>();
        // The host has no style of its own here, so the dark variant can come only from this
        // override, which the view sees once the dialog is presented.
        dialog->SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kDark);
        auto v = ui::View::Make<settings::CalcAnimationView>("fixture");
        v->SetFrame({0, 0, 100, 100});
        dialog->GetView()->AddSubview(v);
        EXPECT_TRUE(v->aniView.expired());
        f.root->Present(dialog, false);
        f.host.RunTurn();
        EXPECT_EQ(Name(*v), "fixture_dark");
    }
}

TEST(CalcAnimationView, FramesFollowTheClockAtHalfSpeed) {
    Fixture f(ui::InterfaceStyle::kLight);
    auto v = f.Add("fixture");
    auto player = v->aniView.lock();
    ASSERT_TRUE(player && player->HasAnimation());
    EXPECT_TRUE(player->IsPlaying());
    struct Step {
        double advance;
        long frame;
    };
    double t = 0;
    // Ten frames a second at half speed is five. The running times 0, 1.0, 1.95, 2.0 and 2.25 s
    // give 0, 5, 9.75, 10 and 11.25 frames; rounded down and wrapped at ten, that is 0, 5, 9, 0
    // and 1.
    for (Step s : {Step{0, 0}, Step{1.0, 5}, Step{0.95, 9}, Step{0.05, 0}, Step{0.25, 1}}) {
        f.host.Advance(s.advance);
        t += s.advance;
        SCOPED_TRACE(t);
        EXPECT_EQ(player->CurrentFrame(), s.frame);
        // The square's centre is black; the spot it leaves is clear.
        double x = 14 + 8 * s.frame;
        // The centre starts at 14 and moves 8 a frame, so frame 5 is at 54 and frame 9 at 86.
        EXPECT_EQ(f.At(x, 50).a, 1.0);
        EXPECT_LT(f.At(x, 50).r, 0.1);
        // Same x, but below the 20-point square around y = 50. The check rejects only opaque
        // black, so a clear pixel or a background colour both pass.
        auto off = f.At(x, 85);
        EXPECT_FALSE(off.a == 1.0 && off.r < 0.1);
    }
    // Between frame changes nothing is drawn.
    f.host.RenderFrame();
    // The time goes from 2.25 to about 2.27 s, or 11.33 frames, so frame 1 stays. The further 0.2
    // s below reaches 12.33 and changes it to frame 2.
    f.host.Advance(1.0 / 60);
    EXPECT_TRUE(f.host.RenderFrame().empty());
    f.host.Advance(0.2);
    auto damage = f.host.RenderFrame();
    ASSERT_FALSE(damage.empty());
    // Repainting must stay within the view's own 100 × 100 area of the 300 × 200 window.
    for (const auto& r : damage) {
        EXPECT_GE(r.X(), 0);
        EXPECT_GE(r.Y(), 0);
        EXPECT_LE(r.MaxX(), 100);
        EXPECT_LE(r.MaxY(), 100);
    }
}

TEST(CalcAnimationView, OutOfTheWindowItStopsTicking) {
    Fixture f(ui::InterfaceStyle::kLight);
    auto v = f.Add("fixture");
    auto player = v->aniView.lock();
    EXPECT_TRUE(ui::DisplayLink::AnyRunning());
    v->RemoveFromSuperview();
    // Draws the removal itself, so the empty result expected after the next second speaks for the
    // animation alone.
    f.host.RenderFrame();
    EXPECT_FALSE(ui::DisplayLink::AnyRunning());
    f.host.Advance(1.0);
    EXPECT_TRUE(f.host.RenderFrame().empty());
    f.root->GetView()->AddSubview(v);
    f.host.Advance(0);
    EXPECT_TRUE(ui::DisplayLink::AnyRunning());
    // The position comes from elapsed time, not from ticks received: the second spent outside the
    // window still counts, giving 1.0 * 5 = 5 frames.
    EXPECT_EQ(player->CurrentFrame(), 5);
    EXPECT_EQ(v->Subviews().size(), 1u);  // set up once only
}

TEST(CalcAnimationView, ThemeStopsAtTheViewAndMissingNamesDrawNothing) {
    Fixture f(ui::InterfaceStyle::kLight);
    controls::SelectTheme("default");
    auto v = f.Add("fixture");
    controls::ApplyTheme(*f.root->GetView());
    // The theme was applied from the root view down, yet the player has no background colour, so
    // the walk did not reach it.
    EXPECT_FALSE(v->aniView.lock()->BackgroundColor());
    // The selected theme is global, so it is put back for the tests that follow.
    controls::ResetTheme();
    // Each of these still gets a player, but one without an animation that stays at frame 0. The
    // last name tries to leave the animations directory through "..".
    for (const char* base : {"nosuch", "", "../colors/system"}) {
        auto missing = f.Add(base);
        auto player = missing->aniView.lock();
        ASSERT_TRUE(player);
        EXPECT_FALSE(player->HasAnimation());
        EXPECT_EQ(player->CurrentFrame(), 0);
        missing->RemoveFromSuperview();
    }
    f.host.Advance(0.5);
    f.host.Render();
}

}  // namespace
