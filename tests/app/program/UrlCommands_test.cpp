// Deep links of the sumvio: scheme, while running and at a cold start.
#include <gtest/gtest.h>

#include "app/controls/CalcButton.h"
#include "app/program/SceneDelegate.h"
#include "app/tape/MemoryPopoverController.h"
#include "app/tape/TapeMovesController.h"
#include "platform/core/Log.h"
#include "platform/ui/PresentationController.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;
using layout::Layout;
using layout::LProp;

// Collects the warning lines logged while a test runs, so each test can check both what a link did
// and how often the log complained.
class UrlCommands : public AppFixture {
  protected:
    std::vector<std::string> warnings_;
    core::Log::Sink previous_;
    void SetUp() override {
        AppFixture::SetUp();
        // The sink captures this fixture, so it must be replaced before the fixture goes. Lines of
        // other levels are dropped here and do not reach the previous sink.
        previous_ = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kWarning) warnings_.emplace_back(line);
        });
    }
    void TearDown() override {
        AppFixture::TearDown();
        // Put back after the base teardown, so warnings logged while the app closes still land in
        // warnings_, which is alive until the fixture is destroyed.
        core::Log::SetSink(previous_);
    }
};

TEST_F(UrlCommands, TypedKeysWhileRunning) {
    Launch();
    Run("url sumvio://command.typed?type=12");
    EXPECT_EQ(Display(), "12");
    Run("url sumvio://command.typed?type=C");
    EXPECT_EQ(Display(), "0");
}

TEST_F(UrlCommands, IgnoredLinksChangeNothingAndWarnOnce) {
    Launch();
    Run("type 5");
    // The display holds 5 because a C that got through would turn it into 0. In "C D" the first
    // key is valid on its own, so an unchanged 5 also shows that the text is judged whole before a
    // key is typed.
    for (const char* url :
         {"sumvio://command.typed?type=", "sumvio://command.typed?Type=C", "sumvio://command.typed",
          "sumvio://other.host?type=C", "sumvio:type=C", "http://command.typed?type=C",
          "sumvio://command.typed?type=%G1", "sumvio://command.typed?type=C D"}) {
        // Cleared for each link, so the count of one below belongs to that link alone.
        warnings_.clear();
        ASSERT_EQ(script_->RunLine(std::string("url ") + url, 1), DriveScript::Result::kContinue);
        EXPECT_EQ(Display(), "5") << url;
        EXPECT_EQ(warnings_.size(), 1u) << url;
    }
}

TEST_F(UrlCommands, TypedKeysLongerThanTheLimitAreIgnoredWithOneWarning) {
    Launch();
    Run("type 5");
    // One C, kMaxTypedKeys - 2 zeros and one 7 make exactly kMaxTypedKeys characters. The C clears
    // the 5 and the leading zeros leave no trace, so typing it all shows 7.
    const std::string atLimit =
        "C" + std::string(program::SceneDelegate::kMaxTypedKeys - 2, '0') + "7";
    // Its first kMaxTypedKeys characters are atLimit, so cutting the text to the limit would show
    // 7. The 5 expected below proves that nothing is typed.
    const std::string overLimit = atLimit + "0";
    warnings_.clear();
    Run("url sumvio://command.typed?type=" + overLimit);
    EXPECT_EQ(Display(), "5");
    EXPECT_EQ(warnings_.size(), 1u);
    warnings_.clear();
    Run("url sumvio://command.typed?type=" + atLimit);
    EXPECT_EQ(Display(), "7");
    EXPECT_TRUE(warnings_.empty());
    // A megabyte link is quoted, not copied, into its one line.
    const std::string megabyte = "sumvio://command.typed?type=" + std::string(1000000, '1');
    Run("url " + megabyte);
    EXPECT_EQ(Display(), "7");
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_LT(warnings_[0].size(), 2 * core::Log::kExcerptBytes);
    // The prefix has 28 characters and the digits are 1000000, hence 1000028 bytes: the line gives
    // the full length though it quotes only an excerpt.
    EXPECT_NE(warnings_[0].find("(1000028 bytes)"), std::string::npos);
}

TEST_F(UrlCommands, ColdStartTypesOnlyTheLastText) {
    // Typing both texts would show 12.
    Launch(apptest::TabletPortrait(),
           {"sumvio://command.typed?type=1", "sumvio://command.typed?type=2"});
    EXPECT_EQ(Display(), "2");
    EXPECT_FALSE(Context().typeOnLaunch);
}

TEST_F(UrlCommands, ColdStartOpenMemoryTypesFirstThenOpensWithoutDelay) {
    Launch(apptest::TabletPortrait(), {"sumvio://ui.openmem", "sumvio://command.typed?type=7"});
    EXPECT_EQ(Display(), "7");
    EXPECT_TRUE(Screen().MemoryPopover());
    EXPECT_FALSE(Context().uiOnLaunch);
}

TEST_F(UrlCommands, OpenMemoryWhileRunningBringsTheDisplayBackThenPressesTheKeyHalfASecondLater) {
    Launch();
    tape::TapeMovesController::SetDisplayAtBottom();
    Layout::Apply();
    Run("wait 0.5");
    ASSERT_EQ(Layout::Applied()->Get(LProp::kDragState), "displayAtBottom");
    Run("url sumvio://ui.openmem");
    EXPECT_EQ(Layout::Applied()->Get(LProp::kDragState), "displayAtNormal");
    // 0.49 and 0.01 seconds add up to the half second: the panel must be absent just before it and
    // present right at it.
    Run("wait 0.49");
    EXPECT_FALSE(Screen().MemoryPopover());
    Run("wait 0.01");
    ASSERT_TRUE(Screen().MemoryPopover());
    auto key = Screen().VisibleMemoryKey();
    ASSERT_TRUE(key);
    // The first start shows the scientific keypad: its M key opened the panel.
    EXPECT_EQ(key->AccessibilityIdentifier(), "key.sci.M");
    Run("wait 0.5");
    EXPECT_TRUE(key->ShowsPressedLook());
    Screen().MemoryPopover()->Dismiss(false);
    Run("wait 0.5");
    EXPECT_FALSE(Screen().MemoryPopover());
    EXPECT_FALSE(key->ShowsPressedLook());
}

TEST_F(UrlCommands, SecondOpenMemoryKeepsTheKeyPressedUntilThePanelCloses) {
    Launch();
    // Ctrl+M stores the 5 first. Each wait of one second outlasts the half-second delay of the
    // link, so the second link arrives with the panel already open.
    RunAll({"type 5", "key ctrl+m", "url sumvio://ui.openmem", "wait 1", "url sumvio://ui.openmem",
            "wait 1"});
    auto key = Screen().VisibleMemoryKey();
    ASSERT_TRUE(key);
    ASSERT_TRUE(Screen().MemoryPopover());
    auto presentation = Screen().MemoryPopover()->GetPresentationController();
    EXPECT_TRUE(presentation && presentation->IsShowing());
    EXPECT_TRUE(key->ShowsPressedLook());
    Screen().MemoryPopover()->Dismiss(false);
    Run("wait 0.5");
    EXPECT_FALSE(Screen().MemoryPopover());
    EXPECT_FALSE(key->ShowsPressedLook());
}

}  // namespace
