/*
 * Drives the number label's long-press menu, its double-tap memorizing and its highlight through
 * simulated touches. A gesture reaches the label, which asks its callback for the number and then
 * writes to the pasteboard or to the calculator's memory. Two labels share one edit menu, so
 * showing it for one must release the other's first responder and fade its highlight. Time is the
 * host's own and moves only when a test advances it, which makes the fade checks exact.
 */
#include "app/controls/MemorizableLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/ThemeColor.h"
#include "platform/core/BindWeak.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ScopedLocale.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/app/controls/DisplayScreen.h"

namespace controls::testing {
namespace {

std::vector<std::string> Titles(const std::vector<ui::EditMenu::Item>& items) {
    std::vector<std::string> titles;
    for (const auto& item : items) titles.push_back(item.title);
    return titles;
}

// The display's label (number callback and paste handler installed) and a second label made
// interactive the same way, with the number 7 and no paste handler.
class MemorizableLabelTest : public DisplayTest {
  protected:
    // The handlers are bound weakly because the label owns its recognizers; a strong reference
    // back would keep both alive for good.
    MemorizableLabelTest() {
        other = ui::View::Make<MemorizableLabel>("7");
        other->SetFrame({20, 200, 100, 40});
        other->SetUserInteractionEnabled(true);
        auto twoTaps = std::make_shared<ui::TapGestureRecognizer>(
            core::BindWeak(*other, &MemorizableLabel::OnDoMemorize));
        twoTaps->SetNumberOfTapsRequired(2);
        other->AddGestureRecognizer(twoTaps);
        other->AddGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(
            core::BindWeak(*other, &MemorizableLabel::OnDoMenu)));
        other->RetrieveNumberCallback = [] { return num::BigFloat(7); };
        root->AddSubview(other);
        host.RunTurn();
    }
    // The finger stays down for 0.6 s of host time, so the recognizer fires before the touch is
    // lifted.
    void LongPress(const ui::View& v) {
        host.TouchDown(CenterOf(v));
        host.Advance(0.6);
        host.TouchUp(CenterOf(v));
    }
    // The taps are 0.1 s apart, close enough to count as one pair for a recognizer that wants two.
    void DoubleTap(const ui::View& v) {
        host.Tap(CenterOf(v));
        host.Advance(0.1);
        host.Tap(CenterOf(v));
        host.RunTurn();
    }
    static gfx::Color Highlighted() { return ResolvedForMainWindow(ThemeColor("NumberHl")); }
    // Reads the colour as currently drawn, so it moves during a fade. BackgroundColor() on the
    // layer gives the value that was set instead.
    static double Alpha(const ui::View& v) { return v.GetLayer().PresentedBackgroundColor().a; }

    std::shared_ptr<MemorizableLabel> other;
};

TEST_F(MemorizableLabelTest, MenuItemsFollowThePasteHandler) {
    LongPress(*label);
    EXPECT_EQ(Titles(ui::EditMenu::Shared().VisibleItems()),
              (std::vector<std::string>{"Copy", "Paste", "Memorize"}));
    // A tap away from both labels closes the first menu before the second label is pressed.
    host.Tap({390, 290});
    LongPress(*other);
    EXPECT_EQ(Titles(ui::EditMenu::Shared().VisibleItems()),
              (std::vector<std::string>{"Copy", "Memorize"}));
    // The platform's own edit commands never join the menu.
    EXPECT_FALSE(other->CanPerformAction("copy:", nullptr));
    EXPECT_FALSE(other->CanPerformAction("paste:", nullptr));
}

TEST_F(MemorizableLabelTest, LongPressHighlightsTheLayerAndShowsTheMenu) {
    LongPress(*label);
    EXPECT_EQ(label->GetLayer().BackgroundColor(), Highlighted());
    // On the layer only: the view keeps its clear background.
    EXPECT_EQ(label->BackgroundColor(), ui::Color::Clear());
    EXPECT_TRUE(label->IsFirstResponder());
    EXPECT_TRUE(ui::EditMenu::Shared().IsVisible());
}

TEST_F(MemorizableLabelTest, CopyPutsTheDisplayFormattingOnThePasteboard) {
    struct Case {
        const char* locale;
        const char* copied;
    };
    for (const Case& c : {Case{"en_US.UTF-8", "1,234,567.5"}, Case{"de_DE.UTF-8", "1.234.567,5"}}) {
        core::ScopedLocale locale(c.locale);
        // The skip leaves the whole test, so a missing second locale ends it after the first one
        // has been checked.
        if (!locale.Ok()) GTEST_SKIP() << c.locale << " is not installed";
        screen.calc->Display.SetResult(*num::BigFloat::Parse("1234567.5"), true);
        LongPress(*label);
        // Items are addressed by position, and Copy comes first.
        ui::EditMenu::Shared().Perform(0);
        EXPECT_EQ(pasteboard->String(), c.copied);
        // The menu hid and the label gave up first responder.
        EXPECT_FALSE(ui::EditMenu::Shared().IsVisible());
        EXPECT_FALSE(label->IsFirstResponder());
        // Lets the fade finish, so the next locale starts from an unhighlighted label.
        host.Advance(1);
    }
}

TEST_F(MemorizableLabelTest, DismissingFadesOverSixTenthsAndStopsListening) {
    LongPress(*label);
    host.Tap({390, 290});  // elsewhere: the menu hides
    EXPECT_FALSE(ui::EditMenu::Shared().IsVisible());
    EXPECT_FALSE(label->IsFirstResponder());
    host.Advance(0.3);
    // Halfway through the fade the alpha must lie strictly between none and full; 0.3 + 0.31 =
    // 0.61 s is just past its end.
    EXPECT_GT(Alpha(*label), 0.01);
    EXPECT_LT(Alpha(*label), Highlighted().a - 0.01);
    host.Advance(0.31);
    EXPECT_EQ(Alpha(*label), 0);

    // A later hide of some other menu no longer reaches the label.
    label->Highlight();
    // Highlights again and posts the hide notification by hand. Were the label still subscribed,
    // this would start another fade and the colour below would be gone.
    core::NotificationCenter::Default().Post(ui::EditMenu::kDidHideNotification);
    host.Advance(1);
    EXPECT_EQ(label->GetLayer().BackgroundColor(), Highlighted());
}

TEST_F(MemorizableLabelTest, ASecondLabelTakesTheMenuOver) {
    LongPress(*label);
    LongPress(*other);
    // The menu stays visible throughout the handover, so responder status and highlight tell which
    // label owns it.
    EXPECT_FALSE(label->IsFirstResponder());
    EXPECT_TRUE(other->IsFirstResponder());
    EXPECT_TRUE(ui::EditMenu::Shared().IsVisible());
    // Longer than the fade of 0.6 s, so the label that lost the menu has reached exactly zero.
    host.Advance(0.7);
    EXPECT_EQ(Alpha(*label), 0);
    EXPECT_EQ(other->GetLayer().BackgroundColor(), Highlighted());
    EXPECT_EQ(Titles(ui::EditMenu::Shared().VisibleItems()),
              (std::vector<std::string>{"Copy", "Memorize"}));

    // Shown from code while the first one's menu is up (no touch hid it): the same handover.
    other->ShowMenu();
    label->Highlight();
    label->ShowMenu();
    host.Advance(0.7);
    EXPECT_EQ(Alpha(*other), 0);
    EXPECT_TRUE(label->IsFirstResponder());
    EXPECT_EQ(label->GetLayer().BackgroundColor(), Highlighted());
    EXPECT_TRUE(ui::EditMenu::Shared().IsVisible());

    // Its own menu again: the menu moves, the highlight stays.
    label->ShowMenu();
    // Waits past a full fade: had the label treated its own menu's move as a dismissal, the
    // highlight would have vanished by now.
    host.Advance(0.7);
    EXPECT_TRUE(label->IsFirstResponder());
    EXPECT_EQ(label->GetLayer().BackgroundColor(), Highlighted());
}

TEST_F(MemorizableLabelTest, DoubleTapMemorizesOnceAndFlashes) {
    Type("42");
    DoubleTap(*label);
    ASSERT_EQ(screen.calc->Memory.memData.size(), 1u);
    EXPECT_EQ(screen.calc->Memory.memData.back(), num::BigFloat(42));
    EXPECT_EQ(screen.memoryUpdates, 1);
    // The flash starts at once and uses the same fade, so it is over after 0.61 s.
    EXPECT_GT(Alpha(*label), 0.01);
    host.Advance(0.61);
    EXPECT_EQ(Alpha(*label), 0);

    // The sixth value pushes the oldest out.
    for (int i = 0; i < 5; ++i) {
        // The pause ends the previous flash and keeps this pair of taps from running together with
        // the last one.
        host.Advance(1);
        DoubleTap(*other);
    }
    // One 42 and five 7s make six values for five places. New values go to the back, so a 7 at the
    // front shows that 42 was dropped, while the update count still reaches 1 + 5 = 6.
    EXPECT_EQ(screen.calc->Memory.memData.size(), 5u);
    EXPECT_EQ(screen.calc->Memory.memData.front(), num::BigFloat(7));
    EXPECT_EQ(screen.memoryUpdates, 6);
}

// An empty callback means there is no number to take: the double tap neither flashes nor stores,
// and no memory update is announced.
TEST_F(MemorizableLabelTest, WithoutANumberNothingHappens) {
    other->RetrieveNumberCallback = nullptr;
    pasteboard->SetString("before");
    DoubleTap(*other);
    EXPECT_EQ(Alpha(*other), 0);
    EXPECT_TRUE(screen.calc->Memory.memData.empty());
    EXPECT_EQ(screen.memoryUpdates, 0);
    // The menu still opens; its items do nothing.
    LongPress(*other);
    ASSERT_TRUE(ui::EditMenu::Shared().IsVisible());
    // Copy runs but finds no number, so the earlier pasteboard text survives.
    ui::EditMenu::Shared().Perform(0);
    EXPECT_EQ(pasteboard->String(), "before");
    // The direct call must tolerate the empty callback too, not just the gesture path.
    other->Memorize();
    EXPECT_TRUE(screen.calc->Memory.memData.empty());
}

}  // namespace
}  // namespace controls::testing
