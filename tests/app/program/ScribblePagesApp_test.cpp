// The scribble pages in the application: the page store opened at launch, the shown page kept
// in the state file across restarts, the pages' place beside the calculator and the layout
// menu's item, and a run whose store cannot be opened.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/controls/CalcButton.h"
#include "app/layout/ViewRef.h"
#include "app/program/AppState.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/PencilDrawingArea.h"
#include "app/scribble/ScribblePadView.h"
#include "app/scribble/ScribblePageInfoView.h"
#include "app/scribble/ScribblePagesView.h"
#include "app/scribble/UserNotice.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuAction.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;
using layout::Layout;
using layout::LProp;
using layout::ViewRef;

class ScribblePagesApp : public AppFixture {
  protected:
    std::shared_ptr<scribble::ScribblePagesView> Strip() {
        auto pad = Layout::View<scribble::ScribblePadView>(ViewRef::kScribblePadView);
        return pad ? pad->Switcher : nullptr;
    }
    std::string Counter() {
        return Strip()->CurrentPage->PageInfoView->CounterButton.lock()->CurrentTitle();
    }
    size_t Strokes() {
        auto canvas = Strip()->CurrentPage->DrawingArea.lock();
        return canvas ? canvas->Drawing().Strokes().size() : 0;
    }
    // Stored pages after the existing ones, up to `count`.
    void FillPages(int count) {
        auto db = scribble::CalcDatabase::Shared();
        ASSERT_TRUE(db);
        db->UpdatePageCount();
        for (int p = db->ScribblePadPageCount; p < count; ++p) db->InsertPage(p);
        db->UpdatePageCount();
    }
    std::filesystem::path StateFile() {
        return home_.path() / "data/tallivo/Documents" / program::AppState::kFileName;
    }
    nlohmann::json State() {
        std::ifstream in(StateFile());
        return nlohmann::json::parse(in, nullptr, false);
    }
    std::shared_ptr<ui::MenuAction> PadItem() {
        auto button = Layout::View<controls::CalcButton>(ViewRef::kLayoutMenuButton);
        if (!button || !button->GetMenu()) return nullptr;
        for (const auto& child : button->GetMenu()->Children())
            if (auto* action = std::get_if<std::shared_ptr<ui::MenuAction>>(&child))
                if ((*action)->Identifier() == "layoutmenu.scribblepad") return *action;
        return nullptr;
    }
    // Every identifier in the window names one view.
    void ExpectUniqueIdentifiers(const std::string& when) {
        std::multiset<std::string> ids;
        std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
            if (!v.AccessibilityIdentifier().empty()) ids.insert(v.AccessibilityIdentifier());
            for (const auto& s : v.Subviews()) walk(*s);
        };
        walk(host_->GetWindow());
        for (const auto& id : ids) EXPECT_EQ(ids.count(id), 1u) << id << " " << when;
    }
    // The script's dump of the window, written and read back.
    nlohmann::json Dump() {
        const std::string file = (home_.path() / "dump.json").string();
        Run("dump " + file);
        std::ifstream in(file);
        return nlohmann::json::parse(in, nullptr, false);
    }
    static const nlohmann::json* Node(const nlohmann::json& tree, const std::string& id) {
        if (tree.value("id", "") == id) return &tree;
        for (const auto& s : tree["subviews"])
            if (const auto* found = Node(s, id)) return found;
        return nullptr;
    }
    static std::string Text(const nlohmann::json& tree, const std::string& id) {
        const auto* n = Node(tree, id);
        return n && n->contains("text") ? (*n)["text"].get<std::string>() : "<none>";
    }
};

TEST_F(ScribblePagesApp, FirstStartShowsThePagesBesideTheCalculatorAndTheMenuOpensAndClosesThem) {
    Launch();
    CloseScribblePadFirstUse();
    ASSERT_TRUE(Strip());
    EXPECT_EQ(Layout::Applied()->Get(LProp::kScribblePad), "open");
    EXPECT_EQ(Counter(), "1 of 1");
    ASSERT_TRUE(PadItem());
    EXPECT_FALSE(PadItem()->Has(ui::MenuAction::kDisabled));
    // The strip inside the pad, its top 30 below the pad's (the pad's test has the rest).
    const gfx::Rect slot = FrameOf("scribblepad"), pages = FrameOf("scribblepad.pages");
    EXPECT_GT(pages.X(), slot.X());
    EXPECT_LT(pages.MaxX(), slot.MaxX());
    EXPECT_NEAR(pages.Y(), slot.Y() + 30, 0.5);
    EXPECT_LT(pages.MaxY(), slot.MaxY());
    ExpectUniqueIdentifiers("at start");

    // Two fingers pull a new note in after the last page; the calculator still calculates.
    Run("drag2 scribblepad.page -320 0 0.4");
    Run("wait 1");
    EXPECT_EQ(Counter(), "2 of 2");
    ExpectUniqueIdentifiers("after a switch");
    RunAll({"type 2+3=", "wait 0.5"});
    EXPECT_EQ(Display(), "5");

    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.calculatoronly", "wait 1"});
    EXPECT_EQ(Layout::Applied()->Get(LProp::kScribblePad), "closed");
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
    EXPECT_EQ(Layout::Applied()->Get(LProp::kScribblePad), "open");
    EXPECT_EQ(Counter(), "2 of 2");
    ExpectUniqueIdentifiers("opened again");
}

TEST_F(ScribblePagesApp, TheShownPageAndItsInkSurviveARestart) {
    Launch();
    CloseScribblePadFirstUse();
    FillPages(6);
    Strip()->GoToPage(3);
    Run("wait 1");
    Run("drag scribblepad.canvas 60 40 0.2");
    ASSERT_EQ(Strokes(), 1u);
    Run("background");
    EXPECT_EQ(State()[program::AppState::kPageKey], 3);
    Run("foreground");
    // Every save writes the page shown at that moment.
    Strip()->GoToPage(1);
    Run("wait 1");
    Run("background");
    EXPECT_EQ(State()[program::AppState::kPageKey], 1);
    Run("foreground");
    Strip()->GoToPage(3);
    Run("wait 1");
    ASSERT_EQ(Counter(), "4 of 6");
    ASSERT_EQ(Strokes(), 1u);
    Quit();
    SetUp();
    Launch();
    EXPECT_EQ(Counter(), "4 of 6");
    EXPECT_EQ(Strokes(), 1u);
    EXPECT_EQ(State()[program::AppState::kPageKey], 3);
}

TEST_F(ScribblePagesApp, APositionBeyondThePagesShowsAPlaceholderThatAddsANoteEitherWay) {
    for (double dx : {-320.0, 320.0}) {
        StartOver();
        Launch();
        CloseScribblePadFirstUse();
        FillPages(5);
        Quit();
        nlohmann::json state = State();
        ASSERT_TRUE(state.is_object());
        state[program::AppState::kPageKey] = 9;
        std::ofstream(StateFile()) << state.dump();

        SetUp();
        Launch();
        EXPECT_EQ(Counter(), "10 of 6") << dx;
        Run("drag2 scribblepad.page " + std::to_string(dx) + " 0 0.4");
        Run("wait 1");
        EXPECT_EQ(Counter(), "6 of 6") << dx;
        auto db = scribble::CalcDatabase::Shared();
        db->UpdatePageCount();
        EXPECT_EQ(db->ScribblePadPageCount, 6) << dx;
    }
}

TEST_F(ScribblePagesApp, AStoreThatCannotBeOpenedLeavesTheCalculatorWorkingWithoutPages) {
    // A plain file where the data folder should be: nothing can be made under it, also as root.
    std::filesystem::create_directories(home_.path() / "data");
    const auto blocker = home_.path() / "data/tallivo";
    std::ofstream(blocker) << "not a folder";
    testing::internal::CaptureStderr();
    Launch();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unresolved error "), std::string::npos) << err;
    EXPECT_NE(err.find(", "), std::string::npos) << err;
    EXPECT_FALSE(scribble::CalcDatabase::Shared());
    EXPECT_FALSE(Strip());
    EXPECT_FALSE(Find("scribblepad.pages"));
    EXPECT_EQ(Layout::Applied()->Get(LProp::kScribblePad), "closed");
    // Told at start; the layout menu's pad stays there: choosing it tries again.
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(Screen().PresentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "The Scribble Pad Is Unavailable");
    ASSERT_TRUE(PadItem());
    EXPECT_FALSE(PadItem()->Has(ui::MenuAction::kDisabled));
    RunAll({"tap alert.OK", "wait 0.5", "type 12*3=", "wait 0.5"});
    EXPECT_EQ(Display(), "36");
    Quit();
    std::ifstream in(blocker);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "not a folder");
}

// Ink on a note another program deleted becomes a copy of that note when the program quits; the
// alert made then is never seen, so the next start tells it, and once closed it is not told again.
TEST_F(ScribblePagesApp, ACopyOfADeletedNoteMadeAtQuitIsToldAtTheNextStart) {
    Launch();
    CloseScribblePadFirstUse();
    FillPages(2);
    ASSERT_EQ(Strip()->CurrentPage->Position, 0);
    const std::string title = Strip()->CurrentPage->Title;
    Run("drag scribblepad.canvas 60 40 0.2");
    ASSERT_EQ(Strokes(), 1u);
    {
        std::string error;
        auto other = scribble::CalculatorModel::Open(std::nullopt, &error);
        ASSERT_TRUE(other) << error;
        scribble::CalcDatabase theirs(*other);
        theirs.UpdatePageCount();
        theirs.DeletePage(theirs.PageAt(0));
    }
    Quit();
    SetUp();
    Launch();
    Run("wait 0.5");
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(Screen().PresentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "This note was deleted by another program");
    EXPECT_EQ(alert->Message(), "What you drew on it is kept as the note “" + title + " copy”.");
    EXPECT_EQ(Counter(), "1 of 2");
    EXPECT_EQ(Strip()->CurrentPage->Title, title + " copy");
    EXPECT_EQ(Strokes(), 1u);
    RunAll({"tap alert.OK", "wait 0.5"});
    EXPECT_FALSE(Screen().PresentedViewController());
    Quit();
    SetUp();
    Launch();
    Run("wait 0.5");
    EXPECT_FALSE(Screen().PresentedViewController());
}

// A notice told while the screen comes up is among the unseen ones it then shows: one alert, not
// two. A stored entry with nothing to tell is dropped, so the defaults do not keep it for ever.
TEST_F(ScribblePagesApp, ANoticeIsShownOnceARunAndEmptyOnesAreDropped) {
    Launch();
    CloseScribblePadFirstUse();
    core::UserDefaults::Standard().Set(
        "UnseenNotices",
        core::Value(core::Value::Dictionary{
            {"00000000000000000000-empty", core::Value(core::Value::Dictionary{})}}));
    scribble::UserNotice::ShowUntilSeen("Told", "Once.");
    scribble::UserNotice::ShowUnseen();
    Run("wait 0.5");
    int told = 0;
    for (auto top = Screen().PresentedViewController(); top; top = top->PresentedViewController()) {
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(top);
        if (alert && alert->Title() == "Told") ++told;
    }
    EXPECT_EQ(told, 1);
    RunAll({"tap alert.OK", "wait 0.5"});
    EXPECT_FALSE(Screen().PresentedViewController());
    EXPECT_FALSE(core::UserDefaults::Standard().Object("UnseenNotices"));
}

TEST_F(ScribblePagesApp, TheScriptPullsInRenamesListsAndPagesByTouchpad) {
    Launch();
    RunAll({"tap topbar.layout", "tap layoutmenu.scribblepad", "wait 0.5"});
    CloseScribblePadTutorial();
    RunAll({"drag2 scribblepad.page -320 0 0.4", "wait 1", "tap scribblepad.name", "key ctrl+a"});
    auto tree = Dump();
    ASSERT_TRUE(Node(tree, "scribblepad.name"));
    EXPECT_EQ((*Node(tree, "scribblepad.name"))["editing"], true);
    RunAll({"text Groceries ../../x \u2713", "key Return", "tap scribblepad.counter", "wait 0.5"});
    tree = Dump();
    EXPECT_EQ(Text(tree, "pagelist.row.0"), "New Note 1");
    EXPECT_EQ(Text(tree, "pagelist.row.1"), "Groceries ../../x \u2713");
    EXPECT_EQ((*Node(tree, "scribblepad.name"))["editing"], false);
    RunAll({"tap pagelist.row.0", "wait 1"});
    tree = Dump();
    EXPECT_EQ(Text(tree, "scribblepad.counter"), "1 of 2");
    EXPECT_EQ(Text(tree, "scribblepad.name"), "New Note 1");
    RunAll({"scroll scribblepad.page 320 0 0.3", "wait 1"});
    tree = Dump();
    EXPECT_EQ(Text(tree, "scribblepad.counter"), "2 of 2");
    EXPECT_EQ(Text(tree, "scribblepad.name"), "Groceries ../../x \u2713");

    // Keys typed into the field, at its start and its end.
    RunAll({"tap scribblepad.name", "key Home", "type A", "key End", "type Z", "key Return"});
    EXPECT_EQ(scribble::CalcDatabase::Shared()->PageAt(1)->Name().value_or("<none>"),
              "AGroceries ../../x \u2713Z");
    EXPECT_EQ(Display(), "0");
}

}  // namespace
