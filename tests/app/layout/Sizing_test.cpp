/*
 * Checks the sizes derived from the window: fonts, spacings, the display limit, the main
 * container's width and the width of a guide. The fixture registers one guide and one constraint
 * with the layout machine. Its Show helper then runs the full sequence of target state, switcher,
 * apply and recompute, and the tests read results back through Sizing and those two objects.
 * Recompute must come last, because it works from the layout that was just applied. Other tests
 * cover the values before the first recompute, the notification, and names that are not known.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/layout/SROtherSize.h"
#include "app/layout/Sizing.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "tests/app/layout/LayoutTestSupport.h"

namespace {

using layout::Layout;
using layout::LayoutSwitcher;
using layout::Sizing;
using P = layout::LProp;

// Relies on the base fixture being built first: its layout machine must exist before this
// constructor adds the guide and registers the constraint.
class SizingTest : public layout::testing::LayoutTest {
  protected:
    SizingTest() {
        Layout::AddEtalonedGuide(guide, layout::EtalonedGuide::Dimension::kWidth, 1);
        Layout::Register(mainWidth, "maincont_width");
    }
    // The user's choices, then what the switcher and the root view's pass do for the window.
    void Show(gfx::Size window, const char* varCalc, const char* varTape, const char* pad) {
        auto& t = *Layout::Target();
        t.Set(P::kPlatform, "phone");
        t.Set(P::kSize, "");  // each window on its own, not as a change from the last one
        t.Set(P::kVarCalc, varCalc);
        t.Set(P::kVarTape, varTape);
        t.Set(P::kScribblePad, pad);
        LayoutSwitcher::Switch(window.width, window.height);
        Layout::Apply();
        Sizing::Recompute(window);
    }
    // Reads the front entry of the etaloned guides, so it holds only while the fixture's guide is
    // the first one added.
    double Gap() const { return Layout::EtalonedGuides().front().Constr()->Constant(); }

    // Must stay above mainWidth, whose initialiser builds a constraint from this guide's width
    // anchor.
    std::shared_ptr<ui::LayoutGuide> guide = std::make_shared<ui::LayoutGuide>();
    std::shared_ptr<ui::LayoutConstraint> mainWidth =
        guide->WidthAnchor().ConstraintEqualToConstant(0);
};

TEST_F(SizingTest, RulesAtSeveralWindows) {
    struct Case {
        const char* name;
        gfx::Size window;
        // A null landscapeMode means the setting is removed for that row, not set to an empty
        // text.
        const char *varCalc, *varTape, *pad, *landscapeMode;
        bool compactNotch;
        const char* size;
        double mainWidth;  // < 0: not checked
        // Where mainWidth is given, L equals it; in the other rows L is the window's width. The
        // phone portrait row shows the scaling: 390 / 375 = 1.04, so basic is 26 * 1.04 = 27.04,
        // degRad 12 * 1.04 = 12.48 and gap 14 * 1.04 = 14.56. With the compact notch, basic drops
        // to 25 * 1.04 = 26.
        double L, basic, science, degRad, gap, mpsc;
        int limit;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"phone portrait", {390, 844}, "withScience", "above", "open", nullptr, false, "iphone",
         -1, 390, 27.04, 16.64, 12.48, 14.56, 18.72, 12},
        {"phone portrait, notch", {390, 844}, "withScience", "above", "open", nullptr, true,
         "iphone", -1, 390, 26.0, 16.0, 12.48, 14.56, 18.72, 12},
        {"phone landscape sci", {844, 390}, "noScience", "above", "closed", nullptr, false,
         "iphone", -1, 844, 22.88, 14.08, 12.48, 10.99, 22.51, 24},
        {"phone landscape tape", {844, 390}, "withScience", "above", "closed", "tape", false,
         "iphone", -1, 844, 22.88, 14.08, 12.48, 10.99, 40.51, 12},
        {"tablet portrait basic", {1024, 1366}, "noScience", "above", "closed", nullptr, false,
         "ipad", 438, 438, 32.0, 19.69, 14.77, 12.0, 21.02, 12},
        {"tablet landscape sci", {1366, 1024}, "withScience", "above", "closed", nullptr, false,
         "ipad", 920, 920, 33.61, 20.68, 15.51, 11.98, 19.63, 24},
        {"tablet side tape", {1366, 1024}, "noScience", "aside", "open", nullptr, false, "ipad",
         920, 920, 33.61, 20.68, 15.51, 11.98, 44.16, 12},
        {"small desktop", {460, 560}, "noScience", "aside", "closed", nullptr, false, "iphone",
         -1, 460, 26.99, 16.61, 14.72, 5.99, 12.27, 24},
        {"short desktop", {1366, 560}, "noScience", "above", "closed", nullptr, false, "iphone",
         -1, 1366, 32.85, 20.22, 17.92, 17.79, 36.43, 24},
        {"large desktop, first start", {2560, 1440}, "withScience", "above", "open", nullptr,
         false, "ipad", 460, 460, 33.61, 20.68, 15.51, 11.98, 9.81, 24},
        {"large desktop basic", {2560, 1440}, "noScience", "above", "closed", nullptr, false,
         "ipad", 438, 438, 32.0, 19.69, 14.77, 12.0, 21.02, 12},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The rows share one fixture, so a failure message needs the row's name to be traceable.
        SCOPED_TRACE(c.name);
        // Written for every row, as the "tape" of one phone landscape row would otherwise still
        // apply to the tablet rows after it.
        Setting("LandscapeMode",
                c.landscapeMode ? std::optional<std::string>(c.landscapeMode) : std::nullopt);
        Layout::SetCompactNotch(c.compactNotch);
        Show(c.window, c.varCalc, c.varTape, c.pad);
        EXPECT_EQ(Layout::Applied()->Get(P::kSize), c.size);
        if (c.mainWidth >= 0) {
            EXPECT_NEAR(mainWidth->Constant(), c.mainWidth, 1e-9);
        }
        const double L = Sizing::ReferenceLength();
        EXPECT_NEAR(L, c.L, 1e-9);
        // The table is rounded to two decimals, an error of up to 0.005, so 0.006 leaves a little
        // room for float arithmetic.
        EXPECT_NEAR(Sizing::Get("BasicFont"), c.basic, 0.006);
        EXPECT_NEAR(Sizing::Get("ScienceFont"), c.science, 0.006);
        // Compared with the computed basic font, not the rounded table, so the ratio is held to
        // float precision: 32 * 8 / 13 gives the 19.69 of the tablet rows.
        EXPECT_FLOAT_EQ(Sizing::Get("ScienceFont"), Sizing::Get("BasicFont") * (8.0f / 13.0f));
        EXPECT_EQ(Sizing::Get("TapeFont"), Sizing::Get("BasicFont"));
        EXPECT_NEAR(Sizing::Get("DegRadFont"), c.degRad, 0.006);
        EXPECT_NEAR(Gap(), c.gap, 0.006);
        EXPECT_NEAR(Sizing::Get("MemoryPopupSizeChar"), c.mpsc, 0.006);
        EXPECT_EQ(Sizing::DisplayLimit(), c.limit);
        // Scales with the reference length: at L = 390 the bottom space is 2.08 and the spacing
        // below is 4.16.
        EXPECT_NEAR(Sizing::Get("TapeItemViewBottomSpace"), 2.0 / 375 * L, 1e-3);
        EXPECT_NEAR(Sizing::Get("TapeItemViewSpacing"), 4.0 / 375 * L, 1e-3);
        // Does not scale: the same 30 is expected for a 390-point phone and a 2560-point desktop.
        EXPECT_EQ(Sizing::Get("DisplayFont"), 30.0f);
        EXPECT_NEAR(Sizing::Get("DegRadLabelOffset"), 0.008 * L, 1e-3);
        EXPECT_EQ(Sizing::CurrentSize(), c.window);
    }
}

// Show is not called here, so these are the values code sees before the first Recompute. The basic
// font is the exception among the fonts: it already has medium weight and takes its size from its
// rule, while the others checked are bold 22.
TEST_F(SizingTest, FirstUseValues) {
    EXPECT_EQ(Sizing::CurrentSize(), (gfx::Size{100, 100}));
    EXPECT_EQ(Sizing::ReferenceLength(), 100);
    EXPECT_EQ(Sizing::DisplayLimit(), 12);
    EXPECT_EQ(Sizing::FontScience(), gfx::Font::BoldSystem(22));
    EXPECT_EQ(Sizing::FontTape(), gfx::Font::BoldSystem(22));
    EXPECT_EQ(Sizing::FontBasicPressed(), gfx::Font::BoldSystem(22));
    EXPECT_EQ(Sizing::FontBasic().GetWeight(), gfx::Font::Weight::kMedium);
    EXPECT_NEAR(Sizing::FontBasic().PointSize(), Sizing::Get("BasicFont"), 1e-6);
    EXPECT_EQ(Gap(), 2.0);
}

// A missing base rule acts as a factor of 1, so the result is the plain 3.5 whatever the window.
// Sizing::Get differs: there an unknown name ends the program.
TEST_F(SizingTest, OtherSizeWithoutItsRuleCountsOne) {
    layout::SROtherSize rule("NoSuchRule", 3.5f);
    EXPECT_EQ(rule.Value({390, 844}, 390), 3.5f);
}

TEST_F(SizingTest, RecomputeNotifiesOnceWithEverythingUpdated) {
    // Holds copies taken inside the handler, so a font, limit or gap updated only after the
    // notification would show up here with its old value.
    struct Seen {
        int limit;
        gfx::Font basic, basicPressed, science, sciencePressed;
        double gap;
    };
    std::vector<Seen> seen;
    auto token = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged", [&](const core::Notification&) {
            seen.push_back({Sizing::DisplayLimit(), Sizing::FontBasic(), Sizing::FontBasicPressed(),
                            Sizing::FontScience(), Sizing::FontSciencePressed(), Gap()});
        });
    Show({1366, 1024}, "noScience", "above", "closed");
    // Has to be an ASSERT, since the lines below index seen[0]. The count also shows that the
    // switch and apply steps inside Show do not post this notification.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].limit, 12);
    EXPECT_NEAR(seen[0].gap, 438 / 36.5, 1e-3);
    // Refers into the vector, which may reallocate when the next Recompute appends an entry, so
    // use it only before that call.
    const gfx::Font& basic = seen[0].basic;
    EXPECT_EQ(basic.GetWeight(), gfx::Font::Weight::kMedium);
    EXPECT_EQ(basic.Features(), (std::vector<std::string>{"ss01", "ss02", "case"}));
    EXPECT_NEAR(basic.PointSize(), 32.0, 0.006);
    // The pressed font is 0.85 of the normal one, here 32 * 0.85 = 27.2, and keeps its features.
    EXPECT_NEAR(seen[0].basicPressed.PointSize(), basic.PointSize() * 0.85, 1e-9);
    EXPECT_EQ(seen[0].basicPressed.Features(), basic.Features());
    EXPECT_NEAR(seen[0].sciencePressed.PointSize(), seen[0].science.PointSize() * 0.85, 1e-9);

    // The same size again still runs every step and posts once.
    Sizing::Recompute({1366, 1024});
    EXPECT_EQ(seen.size(), 2u);

    Layout::Target()->Set(P::kVarCalc, "withScience");
    Layout::Apply();
    Sizing::Recompute({1366, 1024});
    EXPECT_EQ(seen.back().limit, 24);
    // The target is emptied with no Apply after it, and the limit stays at 24 instead of dropping
    // back to 12.
    Layout::Target()->Set(P::kVarCalc, "");
    Sizing::Recompute({1366, 1024});
    EXPECT_EQ(seen.back().limit, 24);
    // One entry from Show and one from each of the three direct Recompute calls.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(SizingTest, MainContainerWidthIsSetWhileInactiveAndSkippedWhenUnregistered) {
    EXPECT_FALSE(mainWidth->IsActive());
    Show({390, 844}, "noScience", "above", "closed");  // phone: applied noScience, posTape above
    // The constant is written although the constraint is inactive: 390 * 438 / 516 is about
    // 331.05. The reference length stays at the window's 390 and does not follow this width.
    EXPECT_NEAR(mainWidth->Constant(), 390 * 438.0 / 516, 1e-9);
    EXPECT_EQ(Sizing::ReferenceLength(), 390);

    // The registration of "maincont_width" was made with the fixture's machine, so this new one
    // has no constraint for Recompute to write to.
    layout::LayoutMachine fresh;
    Sizing::Recompute({1366, 1024});  // nothing registered: no crash, the size is still taken
    EXPECT_EQ(Sizing::CurrentSize(), (gfx::Size{1366, 1024}));
}

// The death check runs the call in a child process and matches its error output, so the message
// must contain the misspelt name.
TEST(SizingDeathTest, UnknownRuleNameStopsTheProgram) {
    EXPECT_DEATH(Sizing::Get("BasicFontt"), "BasicFontt");
}

}  // namespace
