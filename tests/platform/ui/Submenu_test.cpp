/*
 * Drives nested menus from end to end: a tap on a button opens the root panel, and taps, pointer
 * rests and keys open further panels, close them or pick from them. The fixture builds the window,
 * the menu tree and the button, and turns panel levels and row numbers into window points for the
 * input. Actions record their titles and whether the menu was still open, so tests can check both
 * the choice and the order of closing and running. The later tests cover elements supplied on
 * demand, whose provider may answer at once, late, or after closing.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/DeferredMenuElement.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuOverlayView.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr int kReturn = 40, kEscape = 41, kDown = 81, kRight = 79, kLeft = 80;

class Root : public ui::ViewController {
  public:
    void LoadView() override {
        auto v = ui::View::Make<ui::View>();
        key = ui::View::Make<ui::Button>();
        // The centre is (630, 675), clear of the menus opened at x = 100, so a tap there is
        // outside every panel.
        key->SetFrame({600, 650, 60, 50});
        key->AddAction(ui::kTouchUpInside, [this](ui::Control&) { ++keyTaps; });
        v->AddSubview(key);
        SetView(v);
    }
    std::shared_ptr<ui::Button> key;
    int keyTaps = 0;
};

class AttachedButton : public ui::Button {
  public:
    gfx::Point MenuAttachmentPoint() const override { return {0, 60}; }
};

// Actions capture this, and the fixture owns the button that holds the menu, so a Fixture must
// outlive any use of the actions it made.
struct Fixture {
    Fixture() : host(host::HostOptions::Sized({1024, 768})) {
        root = std::make_shared<Root>();
        host.SetRootViewController(root);
        host.RunTurn();
    }
    std::shared_ptr<ui::MenuAction> Action(const std::string& title) {
        return std::make_shared<ui::MenuAction>(
            title, nullptr,
            [this](ui::MenuAction& a) {
                picked.push_back(a.Title());
                // Read while the action runs: the flag starts true, so false afterwards means an
                // action ran and found the menu already closed.
                openWhenRun = host.GetWindow().OpenMenu() != nullptr;
            },
            "row." + title);
    }
    std::shared_ptr<ui::Menu> Submenu(const std::string& title,
                                      std::vector<ui::Menu::Child> children) {
        auto m = std::make_shared<ui::Menu>(title, "menu." + title, std::move(children));
        m->SetAccessibilityIdentifier("row." + title);
        return m;
    }
    // One, Share ▸ (Image, Text, More ▸ (Deep)), Off ▸ (disabled), Two
    std::shared_ptr<ui::Menu> Nested() {
        auto off = Submenu("Off", {Action("Never")});
        off->SetOptions(ui::Menu::kDisabled);
        return std::make_shared<ui::Menu>(
            "", "root",
            std::vector<ui::Menu::Child>{Action("One"),
                                         Submenu("Share", {Action("Image"), Action("Text"),
                                                           Submenu("More", {Action("Deep")})}),
                                         off, Action("Two")});
    }
    // Opens `menu` from a button whose leading edge is at x.
    void Open(std::shared_ptr<ui::Menu> menu, double x = 100) {
        button = ui::View::Make<AttachedButton>();
        button->SetFrame({x, 300, 80, 50});
        button->SetMenu(std::move(menu));
        button->SetShowsMenuAsPrimaryAction(true);
        root->GetView()->AddSubview(button);
        // Lays the new button out before the tap, which goes to its centre: 40 is half its width,
        // and 325 is 300 plus half of 50. Tests that reopen the menu tap (140, 325), which is this
        // point for x = 100.
        host.RunTurn();
        host.Tap({x + 40, 325});
    }
    std::shared_ptr<ui::MenuOverlayView> Overlay() { return host.GetWindow().OpenMenu(); }
    size_t PanelCount() {
        auto m = Overlay();
        return m ? m->Panels().size() : 0;
    }
    // Needs an open menu and an existing level; at throws for a level that is not there. The
    // result is in window coordinates, ready for Tap and Hover.
    gfx::Rect PanelFrame(size_t level) {
        auto panel = Overlay()->Panels().at(level);
        return panel->ConvertRectTo(panel->Bounds(), nullptr);
    }
    gfx::Point RowCentre(size_t level, int row) {
        gfx::Rect p = PanelFrame(level);
        // Rows are 44 high, so row 2 has its centre 22 + 88 = 110 below the panel's top.
        return {p.MidX(), p.Y() + 22 + 44 * row};
    }
    std::vector<std::string> Titles(size_t level) {
        std::vector<std::string> out;
        for (const auto& r : Overlay()->Panels().at(level)->Rows()) out.push_back(r.title);
        return out;
    }
    // The view carrying an accessibility identifier, searched from `v` down.
    static std::shared_ptr<ui::View> Find(const std::shared_ptr<ui::View>& v,
                                          const std::string& id) {
        // Depth first, a view before its subviews; the first match in that order is returned, or
        // null if there is none.
        if (v->AccessibilityIdentifier() == id) return v;
        for (const auto& s : v->Subviews())
            if (auto found = Find(s, id)) return found;
        return nullptr;
    }
    host::HeadlessHost host;
    std::shared_ptr<Root> root;
    std::shared_ptr<AttachedButton> button;
    std::vector<std::string> picked;
    bool openWhenRun = true;
};

TEST(Submenu, OpensBesideItsRowOnTheTrailingSideOrTheLeadingSideNearTheEdge) {
    struct Case {
        double buttonX;
        bool trailing;
    };
    for (Case c : {Case{100, true}, Case{800, false}}) {
        Fixture f;
        f.Open(f.Nested(), c.buttonX);
        ASSERT_EQ(f.PanelCount(), 1u);
        // Row 1 is Share. With the button at x = 800 the trailing side of the 1024-point window
        // has no room for another panel, so the child must open on the leading side.
        f.host.Tap(f.RowCentre(0, 1));
        ASSERT_EQ(f.PanelCount(), 2u) << c.buttonX;
        gfx::Rect parent = f.PanelFrame(0), child = f.PanelFrame(1);
        EXPECT_EQ(child.Y(), parent.Y() + 44) << "first row level with the submenu row";
        if (c.trailing)
            EXPECT_EQ(child.X(), parent.MaxX());
        else
            EXPECT_EQ(child.MaxX(), parent.X());
        EXPECT_GE(child.X(), 8);
        EXPECT_LE(child.MaxX(), 1024 - 8);
        EXPECT_EQ(f.Titles(1), (std::vector<std::string>{"Image", "Text", "More"}));
        EXPECT_EQ(f.Overlay()->Panel()->Highlighted(), 1) << "the parent row stays highlighted";
        EXPECT_TRUE(f.picked.empty());
        // The submenu row and the child's rows carry their identifiers.
        auto window = f.host.WindowPtr();
        EXPECT_TRUE(Fixture::Find(window, "row.Share"));
        auto text = Fixture::Find(window, "row.Text");
        ASSERT_TRUE(text);
        // The view found by its identifier must really lie in the child panel, not just exist
        // somewhere in the window.
        EXPECT_TRUE(child.Contains(text->ConvertRectTo(text->Bounds(), nullptr).Center()));
    }
}

TEST(Submenu, ClampedIntoTheWindowNearTheBottom) {
    Fixture f;
    f.Open(f.Nested(), 100);
    f.host.Tap(f.RowCentre(0, 1));
    f.host.Tap(f.RowCentre(1, 2));  // More
    ASSERT_EQ(f.PanelCount(), 3u);
    // More is row 2, and two rows of 44 make 88: at the full window height nothing is clamped yet.
    EXPECT_EQ(f.PanelFrame(2).Y(), f.PanelFrame(1).Y() + 88);
    f.host.Resize({1024, 520});  // the parent's row now lies low: the deep panel moves up
    f.host.RunTurn();
    ASSERT_EQ(f.PanelCount(), 3u);
    EXPECT_LE(f.PanelFrame(2).MaxY(), 520 - 8);
}

TEST(Submenu, HoverRightLeftAndEscape) {
    Fixture f;
    f.Open(f.Nested());
    // Resting 0.3 s on the submenu row opens it; passing over it does not.
    f.host.Hover(f.RowCentre(0, 1));
    f.host.Advance(0.2);
    // Leaving after 0.2 s cancels the wait: by the check below 0.4 s have passed since the first
    // hover, yet no panel opens, as the rest on Share fell short of 0.3 s.
    f.host.Hover(f.RowCentre(0, 0));
    f.host.Advance(0.2);
    EXPECT_EQ(f.PanelCount(), 1u);
    f.host.Hover(f.RowCentre(0, 1));
    f.host.Advance(0.31);
    EXPECT_EQ(f.PanelCount(), 2u);
    // Into the child and back onto another parent row: it closes after the same rest.
    f.host.Hover(f.RowCentre(1, 0));
    EXPECT_EQ(f.Overlay()->Panels()[1]->Highlighted(), 0);
    f.host.Hover(f.RowCentre(0, 3));
    f.host.Advance(0.31);
    EXPECT_EQ(f.PanelCount(), 1u);
    // A disabled submenu row opens neither by hover nor by a tap.
    f.host.Hover(f.RowCentre(0, 2));
    f.host.Advance(0.5);
    // The tap must also leave the menu open, since a disabled row neither picks nor counts as
    // outside.
    f.host.Tap(f.RowCentre(0, 2));
    EXPECT_EQ(f.PanelCount(), 1u);
    EXPECT_TRUE(f.Overlay());

    // Keyboard: Down to Share, Right opens it with its first row highlighted, Left closes only it.
    f.host.Hover({900, 50});
    // The pointer has just left the panels, so the keys start without a highlighted row: the first
    // Down goes to One, the second to Share.
    f.host.KeyPress(kDown);
    f.host.KeyPress(kDown);
    f.host.KeyPress(kRight);
    ASSERT_EQ(f.PanelCount(), 2u);
    EXPECT_EQ(f.Overlay()->Panels()[1]->Highlighted(), 0);
    f.host.KeyPress(kLeft);
    EXPECT_EQ(f.PanelCount(), 1u);
    EXPECT_TRUE(f.Overlay());
    // Return opens it too; Escape closes only the child, a second Escape the menu.
    f.host.KeyPress(kReturn);
    // Share kept its highlight when Left closed its panel, so Return acts on it.
    EXPECT_EQ(f.PanelCount(), 2u);
    f.host.KeyPress(kEscape);
    EXPECT_EQ(f.PanelCount(), 1u);
    f.host.KeyPress(kEscape);
    EXPECT_FALSE(f.Overlay());
    EXPECT_TRUE(f.picked.empty());
}

TEST(Submenu, APickAtAnyDepthClosesEveryPanelThenRunsOnce) {
    Fixture f;
    f.Open(f.Nested());
    f.host.Tap(f.RowCentre(0, 1));
    f.host.Tap(f.RowCentre(1, 2));
    ASSERT_EQ(f.PanelCount(), 3u);
    f.host.Tap(f.RowCentre(2, 0));
    EXPECT_EQ(f.picked, (std::vector<std::string>{"Deep"}));
    EXPECT_FALSE(f.openWhenRun);
    EXPECT_FALSE(f.Overlay());
    f.host.Advance(0.3);
    EXPECT_EQ(f.picked.size(), 1u);

    // By keyboard in the child.
    f.host.Tap({140, 325});
    f.host.KeyPress(kDown);
    f.host.KeyPress(kDown);
    f.host.KeyPress(kRight);
    // Right has put the highlight on Image, so one Down reaches Text.
    f.host.KeyPress(kDown);
    f.host.KeyPress(kReturn);
    EXPECT_EQ(f.picked, (std::vector<std::string>{"Deep", "Text"}));
    EXPECT_FALSE(f.Overlay());
}

TEST(Submenu, ATouchOutsideEveryPanelClosesAllAndReachesNothing) {
    Fixture f;
    f.Open(f.Nested());
    f.host.Tap(f.RowCentre(0, 1));
    ASSERT_EQ(f.PanelCount(), 2u);
    f.host.Tap({630, 675});  // the root's key
    EXPECT_FALSE(f.Overlay());
    EXPECT_EQ(f.root->keyTaps, 0);
    EXPECT_TRUE(f.picked.empty());
    f.host.Advance(0.3);
    // The same point now reaches the key, which shows that the earlier 0 was the menu's doing and
    // not a missed target.
    f.host.Tap({630, 675});
    EXPECT_EQ(f.root->keyTaps, 1);
}

TEST(DeferredMenuElement, LoadsOnFirstDisplayShowsLoadingThenItsElementsAndCaches) {
    Fixture f;
    int runs = 0;
    ui::DeferredMenuElement::Completion later;
    // The provider only stores its completion, so the test decides when the elements arrive.
    auto deferred = ui::DeferredMenuElement::Make([&](ui::DeferredMenuElement::Completion done) {
        ++runs;
        later = std::move(done);
    });
    deferred->SetAccessibilityIdentifier("row.loading");
    auto menu = std::make_shared<ui::Menu>(
        "", "root", std::vector<ui::Menu::Child>{f.Action("One"), deferred, f.Action("Two")});
    EXPECT_EQ(runs, 0) << "nothing runs before the menu shows";

    f.Open(menu);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f.Titles(0), (std::vector<std::string>{"One", "Loading…", "Two"}));
    EXPECT_TRUE(f.Overlay()->Panel()->Rows()[1].disabled);
    EXPECT_TRUE(Fixture::Find(f.host.WindowPtr(), "row.loading"));
    f.host.Tap(f.RowCentre(0, 1));  // disabled: nothing
    EXPECT_TRUE(f.Overlay());

    // The completion fills the open panel in place.
    later({f.Action("Image"), f.Submenu("Formats", {f.Action("PDF")})});
    EXPECT_EQ(f.Titles(0), (std::vector<std::string>{"One", "Image", "Formats", "Two"}));
    // Lets layout catch up before the frame is read: the placeholder gave way to two rows, and
    // four rows of 44 make 176.
    f.host.RunTurn();
    EXPECT_EQ(f.PanelFrame(0).Height(), 4 * 44);
    f.host.Tap(f.RowCentre(0, 2));
    EXPECT_EQ(f.Titles(1), (std::vector<std::string>{"PDF"}));
    // A second call changes nothing.
    later({f.Action("Other")});
    EXPECT_EQ(f.Titles(0), (std::vector<std::string>{"One", "Image", "Formats", "Two"}));
    // Formats is still open: the ignored call must not disturb the panels on screen.
    EXPECT_EQ(f.PanelCount(), 2u);
    f.host.KeyPress(kEscape);
    f.host.KeyPress(kEscape);
    f.host.Advance(0.3);

    // The same menu object again: its elements at once, the provider not asked again.
    f.host.Tap({140, 325});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f.Titles(0), (std::vector<std::string>{"One", "Image", "Formats", "Two"}));
    f.host.Tap(f.RowCentre(0, 1));
    EXPECT_EQ(f.picked, (std::vector<std::string>{"Image"}));
}

TEST(DeferredMenuElement, ANewMenuAsksAgainAndACompletionAfterClosingOnlyFillsTheCache) {
    Fixture f;
    int runs = 0;
    ui::DeferredMenuElement::Completion later;
    // Both menus made here write to the same counter and the same completion, so later belongs to
    // the provider that ran last.
    auto make = [&] {
        return std::make_shared<ui::Menu>(
            "", "root",
            std::vector<ui::Menu::Child>{
                ui::DeferredMenuElement::Make([&](ui::DeferredMenuElement::Completion done) {
                    ++runs;
                    later = std::move(done);
                })});
    };
    f.Open(make());
    EXPECT_EQ(runs, 1);
    f.host.KeyPress(kEscape);
    f.host.Advance(0.3);
    later({f.Action("Late")});  // closed: nothing shows, nothing breaks
    EXPECT_FALSE(f.Overlay());
    f.host.Tap({140, 325});
    // The late answer was cached by the element, so opening the same menu shows it without a
    // second run.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f.Titles(0), (std::vector<std::string>{"Late"}));
    f.host.KeyPress(kEscape);
    f.host.Advance(0.3);

    // A fresh menu object (a page switch) runs its own provider.
    f.button->SetMenu(make());
    f.host.Tap({140, 325});
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(f.Titles(0), (std::vector<std::string>{"Loading…"}));

    // A provider that answers at once shows its elements on the first display, no "Loading…".
    auto now = std::make_shared<ui::Menu>(
        "", "root",
        std::vector<ui::Menu::Child>{ui::DeferredMenuElement::Make(
            [&](ui::DeferredMenuElement::Completion done) { done({f.Action("Now")}); })});
    // The previous menu is still open with its placeholder; it is closed first so that the next
    // tap opens the new one.
    f.host.KeyPress(kEscape);
    f.host.Advance(0.3);
    f.button->SetMenu(now);
    f.host.Tap({140, 325});
    EXPECT_EQ(f.Titles(0), (std::vector<std::string>{"Now"}));
}

TEST(Submenu, InlineMenusStayGroupsAndAnEmptySubmenuIsDisabled) {
    Fixture f;
    auto group = std::make_shared<ui::Menu>(
        "G", "g", std::vector<ui::Menu::Child>{f.Action("A"), f.Action("B")});
    group->SetOptions(ui::Menu::kDisplayInline);
    auto empty = f.Submenu("Empty", {});
    f.Open(std::make_shared<ui::Menu>("", "root",
                                      std::vector<ui::Menu::Child>{f.Action("One"), group, empty}));
    // The inline group adds its two rows to the parent panel but no row for its own title G; a
    // separator before A marks where it begins.
    EXPECT_EQ(f.Titles(0), (std::vector<std::string>{"One", "A", "B", "Empty"}));
    const auto& rows = f.Overlay()->Panel()->Rows();
    EXPECT_TRUE(rows[1].separatorBefore);
    EXPECT_TRUE(rows[3].disabled);
    // Row 3 counts the group's rows too: One, A, B, Empty.
    f.host.Tap(f.RowCentre(0, 3));
    EXPECT_EQ(f.PanelCount(), 1u);
}

}  // namespace
