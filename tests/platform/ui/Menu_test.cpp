/*
 * Drives button menus, the edit menu, focus and the main menu through a headless host, with
 * synthetic taps, hovers, clicks and key presses, and checks what opened, what ran and who holds
 * focus. Input goes in at fixed window points, so the frames given to the views and the points
 * tapped must change together. The root controller, the number label and the menu items each
 * record what they were asked to do, and the tests read those records. The host's time moves by
 * explicit calls, which is how long presses and closings are stepped through. The edit menu is
 * shared by the whole process, so the fixture sets its items at the start and hides it at the end.
 */
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuBarView.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/MenuIdentifier.h"
#include "platform/ui/MenuSystem.h"
#include "platform/ui/PopupMenuView.h"
#include "platform/ui/ViewController.h"

namespace {

// The values are USB HID keyboard usage ids, not character codes. Letters count up from a = 4, so
// c is 6, m is 16, n is 17 and v is 25.
constexpr int kReturn = 40, kEscape = 41, kUp = 82, kDown = 81, kRight = 79, kF10 = 67;
constexpr int kLeftAlt = 226, kC = 6, kV = 25, kM = 16;

// Lets a test choose where the button's menu attaches. The point is in the button's own
// coordinates: {0, 60} on a button at y = 300 puts the menu's top edge at 360. It may be changed
// between two openings, and the next opening follows it.
class AttachedButton : public ui::Button {
  public:
    gfx::Point MenuAttachmentPoint() const override { return point; }
    gfx::Point point;
};

// Accepts focus, performs "memorize:" and its own key command.
class Root : public ui::ViewController {
  public:
    // The key covers x 500 to 560 and y 500 to 550, so the taps at {530, 525} land on its centre.
    // It serves as the thing underneath when a test touches outside a menu.
    void LoadView() override {
        auto v = ui::View::Make<ui::View>();
        key = ui::View::Make<ui::Button>();
        key->SetFrame({500, 500, 60, 50});
        key->AddAction(ui::kTouchUpInside, [this](ui::Control&) { ++keyTaps; });
        v->AddSubview(key);
        SetView(v);
    }
    bool CanBecomeFirstResponder() const override { return true; }
    // Return on the root counts in equals. A menu or alert that takes Return for itself must leave
    // that count alone, which is how the tests tell who received the key.
    std::vector<ui::KeyCommand> KeyCommands() const override {
        ui::KeyCommand c;
        c.input = "\r";
        c.action = "equals";
        c.handler = [this](const ui::KeyCommand&) { ++equals; };
        return {c};
    }
    // "copy:" is refused until a test sets copies. In the edit menu tests, therefore, Copy can
    // only come from the label, and in the main menu test the copy shortcut starts out with nobody
    // to perform it.
    bool CanPerformAction(const std::string& a, const ui::Responder* s) const override {
        return a == "memorize:" || a == "appCopy:" || (a == "copy:" && copies) ||
               ui::ViewController::CanPerformAction(a, s);
    }
    // An accepted name is recorded only if it ends in a colon; everything else is left to the base
    // class. The order of performed is the order of the calls, and the main menu test relies on
    // that.
    bool PerformAction(const std::string& a, ui::Responder* s) override {
        if (CanPerformAction(a, s) && a.back() == ':') {
            performed.push_back(a);
            return true;
        }
        return ui::ViewController::PerformAction(a, s);
    }
    std::shared_ptr<ui::Button> key;
    std::vector<std::string> performed;
    int keyTaps = 0;
    bool copies = false;
    // Mutable because the handler that increments it is created in the const KeyCommands(), where
    // this points to a const object.
    mutable int equals = 0;
};

// A number label: long press (or right click) takes focus and shows the edit menu; it resigns
// when the menu hides.
class NumberLabel : public ui::Label {
  public:
    using ui::Label::Label;
    void DidMake() override {
        ui::Label::DidMake();
        SetUserInteractionEnabled(true);
        auto press = std::make_shared<ui::LongPressGestureRecognizer>();
        press->AddTarget([this](ui::GestureRecognizer& g) {
            // The recognizer reports later states of the same press too. Acting on kBegan alone
            // keeps one press from showing the menu and subscribing more than once.
            if (g.GetState() != ui::GestureRecognizer::State::kBegan) return;
            // Focus is taken before the menu is shown, because the menu offers what the responder
            // chain can perform. In the other order the label's own "copy:" would not be in the
            // chain yet.
            BecomeFirstResponder();
            // Kept in a member so that the subscription outlives this callback. It serves one
            // hide: the first notification clears it and gives up focus, and the next press
            // subscribes afresh.
            hide = core::NotificationCenter::Default().Subscribe(ui::EditMenu::kDidHideNotification,
                                                                 [this](const core::Notification&) {
                                                                     hide = {};
                                                                     ResignFirstResponder();
                                                                 });
            ui::EditMenu::Shared().ShowFrom(*this, Bounds());
        });
        AddGestureRecognizer(press);
    }
    bool CanBecomeFirstResponder() const override { return true; }
    // Does not ask the base class, so the label answers for "copy:" alone. "memorize:" has to be
    // found further up the chain, at the root.
    bool CanPerformAction(const std::string& a, const ui::Responder*) const override {
        return a == "copy:";
    }
    bool PerformAction(const std::string& a, ui::Responder*) override {
        performed.push_back(a);
        return true;
    }
    std::vector<std::string> performed;
    core::Subscription hide;
};

// A 1024 × 768 window whose root controller already has focus, with helpers that build menus and
// find their rows in window coordinates.
struct Fixture {
    Fixture() : host(host::HostOptions::Sized({1024, 768})) {
        root = std::make_shared<Root>();
        host.SetRootViewController(root);
        root->BecomeFirstResponder();
        ui::EditMenu::Shared().SetItems(
            {{"Copy", "copy:"}, {"Paste", "paste:"}, {"Memorize", "memorize:"}});
        host.RunTurn();
    }
    // Some tests end with the edit menu still showing, and it would carry over into the next test.
    // The destructor's body runs before the members are destroyed, so the host and its views still
    // exist when the menu hides.
    ~Fixture() { ui::EditMenu::Shared().Hide(); }
    // Each item notes its title and whether the window still had an open menu when its handler
    // ran. That second note shows the order of closing and running.
    std::shared_ptr<ui::Menu> ThreeItems() {
        std::vector<ui::Menu::Child> items;
        for (auto t : {"One", "Two", "Three"})
            items.emplace_back(
                std::make_shared<ui::MenuAction>(t, nullptr, [this](ui::MenuAction& a) {
                    picked.push_back(a.Title());
                    openWhenRun = host.GetWindow().OpenMenu() != nullptr;
                }));
        return std::make_shared<ui::Menu>("Layout", "layout", items);
    }
    // The button spans x 100 to 180 and y 300 to 350, and the taps at {140, 325} hit its centre.
    // The turn run before returning lets the new view settle before any input arrives.
    std::shared_ptr<AttachedButton> MenuButton(gfx::Point point, bool primary) {
        auto b = ui::View::Make<AttachedButton>();
        b->SetFrame({100, 300, 80, 50});
        b->point = point;
        b->SetMenu(ThreeItems());
        b->SetShowsMenuAsPrimaryAction(primary);
        b->AddAction(ui::kMenuActionTriggered, [this](ui::Control&) { ++triggered; });
        root->GetView()->AddSubview(b);
        host.RunTurn();
        return b;
    }
    // The null target converts to window coordinates, the ones that Tap and Hover take. With no
    // menu open the result is an empty rectangle.
    gfx::Rect PanelFrame() {
        auto m = host.GetWindow().OpenMenu();
        return m ? m->Panel()->ConvertRectTo(m->Panel()->Bounds(), nullptr) : gfx::Rect{};
    }
    // Rows are 44 points high and start at the panel's top. With the panel at y = 360, row 1 is
    // centred at 360 + 22 + 44 = 426. Call it only while a menu is open, since otherwise the point
    // is worked out from an empty rectangle.
    gfx::Point RowCentre(int row) {
        gfx::Rect p = PanelFrame();
        return {p.MidX(), p.Y() + 22 + 44 * row};
    }
    host::HeadlessHost host;
    std::shared_ptr<Root> root;
    std::vector<std::string> picked;
    // Starts true, so that finding it false proves a handler ran and saw the menu already closed.
    bool openWhenRun = true;
    int triggered = 0;
};

TEST(ButtonMenu, PrimaryMenuOpensAtItsAttachmentPoint) {
    Fixture f;
    auto below = f.MenuButton({0, 60}, true);  // (0, h + 10)
    f.host.Tap({140, 325});
    ASSERT_TRUE(f.host.GetWindow().OpenMenu());
    EXPECT_EQ(f.triggered, 1);
    EXPECT_FALSE(below->IsHighlighted());
    EXPECT_EQ(f.PanelFrame().Y(), 300 + 60);
    EXPECT_EQ(f.PanelFrame().X(), 100);
    EXPECT_GE(f.PanelFrame().Width(), 250);

    // Pick: the menu closes, then the handler runs.
    f.host.Tap(f.RowCentre(1));
    EXPECT_EQ(f.picked, (std::vector<std::string>{"Two"}));
    EXPECT_FALSE(f.openWhenRun);
    f.host.Advance(0.3);

    // A point above the button makes the panel grow upwards: its bottom edge, not its top, sits at
    // 300 - 10 = 290.
    below->point = {0, -10};  // above
    f.host.Tap({140, 325});
    EXPECT_EQ(f.PanelFrame().MaxY(), 300 - 10);
    EXPECT_EQ(f.triggered, 2);
}

TEST(ButtonMenu, KeysHoverAndOutsideTaps) {
    Fixture f;
    f.MenuButton({0, 60}, true);
    f.host.Tap({140, 325});
    auto menu = f.host.GetWindow().OpenMenu();
    f.host.Hover(f.RowCentre(2));
    EXPECT_EQ(menu->Panel()->Highlighted(), 2);
    f.host.Hover({900, 50});
    EXPECT_EQ(menu->Panel()->Highlighted(), -1);
    // With nothing highlighted (-1), the first Down goes to row 0 and the second to row 1. Up then
    // returns to row 0, so Return picks "One".
    f.host.KeyPress(kDown);
    f.host.KeyPress(kDown);
    EXPECT_EQ(menu->Panel()->Highlighted(), 1);
    f.host.KeyPress(kUp);
    f.host.KeyPress(kReturn);
    EXPECT_EQ(f.picked, (std::vector<std::string>{"One"}));
    EXPECT_EQ(f.root->equals, 0);  // Return went to the menu

    f.host.Advance(0.3);
    f.host.Tap({140, 325});
    f.host.KeyPress(kEscape);
    EXPECT_FALSE(f.host.GetWindow().OpenMenu());

    // A tap outside closes it and reaches nothing below.
    f.host.Advance(0.3);
    f.host.Tap({140, 325});
    f.host.Tap({530, 525});
    EXPECT_FALSE(f.host.GetWindow().OpenMenu());
    EXPECT_EQ(f.root->keyTaps, 0);
    f.host.Advance(0.3);
    // The same tap with no menu open does reach the key, which shows that the zero above came from
    // the menu and not from a missed target.
    f.host.Tap({530, 525});
    EXPECT_EQ(f.root->keyTaps, 1);
}

TEST(ButtonMenu, LongPressAndRightClickOpenANonPrimaryMenu) {
    Fixture f;
    auto b = f.MenuButton({0, 60}, false);
    int taps = 0;
    b->AddAction(ui::kTouchUpInside, [&](ui::Control&) { ++taps; });
    f.host.Tap({140, 325});
    EXPECT_FALSE(f.host.GetWindow().OpenMenu());
    EXPECT_EQ(taps, 1);
    f.host.TouchDown({140, 325});
    // Held for longer than the 0.5 s a long press needs. The menu opens while the finger is still
    // down, and the release that follows must not count as a tap, so taps stays at 1.
    f.host.Advance(0.6);
    EXPECT_TRUE(f.host.GetWindow().OpenMenu());
    EXPECT_FALSE(b->IsHighlighted());
    f.host.TouchUp({140, 325});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(f.triggered, 1);
    f.host.KeyPress(kEscape);
    f.host.Advance(0.3);
    f.host.SecondaryClick({140, 325});
    EXPECT_TRUE(f.host.GetWindow().OpenMenu());
    EXPECT_EQ(taps, 1);
}

TEST(EditMenu, ShowsWhatTheChainCanPerformAndHidesOncePerHide) {
    Fixture f;
    auto label = ui::View::Make<NumberLabel>("123");
    label->SetFrame({300, 300, 100, 40});
    f.root->GetView()->AddSubview(label);
    f.host.RunTurn();
    int hides = 0;
    // The subscription is held in a local so that it keeps counting until the test ends.
    auto sub = core::NotificationCenter::Default().Subscribe(
        ui::EditMenu::kDidHideNotification, [&](const core::Notification&) { ++hides; });
    auto& menu = ui::EditMenu::Shared();

    f.host.SecondaryClick({350, 320});  // at once, no 0.5 s wait
    ASSERT_TRUE(menu.IsVisible());
    EXPECT_TRUE(label->IsFirstResponder());
    std::vector<std::string> titles;
    for (auto& i : menu.VisibleItems()) titles.push_back(i.title);
    // "paste:" nobody performs; "copy:" the label, "memorize:" the root controller.
    EXPECT_EQ(titles, (std::vector<std::string>{"Copy", "Memorize"}));
    // The label's top is at y = 300 and there is room above it, so the callout sits over the label
    // with its arrow at the bottom, pointing at the middle, x = 350.
    EXPECT_FALSE(menu.ArrowOnTop());
    EXPECT_EQ(menu.ArrowTip().x, 350);
    EXPECT_LE(menu.CalloutFrame().MaxY(), 300);

    // Shown again while visible: moved, no hide reported.
    menu.ShowFrom(*label, label->Bounds());
    EXPECT_EQ(hides, 0);

    // An item performs on the first responder and hides.
    gfx::Rect c = menu.CalloutFrame();
    // Twenty points in from the callout's left edge falls on the first item, Copy.
    f.host.Tap({c.X() + 20, c.MidY()});
    EXPECT_EQ(label->performed, (std::vector<std::string>{"copy:"}));
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_EQ(hides, 1);

    // An outside touch hides it and still presses the key under it; focus returns to the root,
    // so its key command works again.
    f.host.SecondaryClick({350, 320});
    // Unlike a button's menu, which swallows the outside tap, the edit menu lets it through to the
    // key.
    f.host.Tap({530, 525});
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_EQ(hides, 2);
    EXPECT_EQ(f.root->keyTaps, 1);
    EXPECT_TRUE(f.root->IsFirstResponder());
    f.host.KeyPress(kReturn);
    EXPECT_EQ(f.root->equals, 1);

    // Escape hides it too; Hide() when hidden reports nothing.
    f.host.SecondaryClick({350, 320});
    f.host.KeyPress(kEscape);
    EXPECT_EQ(hides, 3);
    menu.Hide();
    EXPECT_EQ(hides, 3);
}

TEST(EditMenu, BelowWhenNoRoomAboveAndThroughAFlip) {
    Fixture f;
    auto top = ui::View::Make<NumberLabel>("1");
    // Only 5 points are free above this label, too few for the callout, so it must go below the
    // label's bottom edge at 5 + 30 = 35.
    top->SetFrame({300, 5, 100, 30});
    f.root->GetView()->AddSubview(top);
    f.host.RunTurn();
    ui::EditMenu::Shared().ShowFrom(*top, top->Bounds());
    EXPECT_TRUE(ui::EditMenu::Shared().ArrowOnTop());
    EXPECT_GE(ui::EditMenu::Shared().CalloutFrame().Y(), 35);

    // A label in a flipped container: the arrow points at its top as the screen shows it.
    auto flipped = ui::View::Make<ui::View>();
    flipped->SetFrame({0, 200, 400, 400});
    flipped->SetTransform(gfx::Transform::Scale(1, -1));
    auto inner = ui::View::Make<NumberLabel>("2");
    inner->SetFrame({100, 0, 100, 40});  // at the flipped view's top: the screen's bottom
    inner->SetTransform(gfx::Transform::Scale(1, -1));
    flipped->AddSubview(inner);
    f.root->GetView()->AddSubview(flipped);
    f.host.RunTurn();
    ui::EditMenu::Shared().ShowFrom(*inner, inner->Bounds());
    EXPECT_FALSE(ui::EditMenu::Shared().ArrowOnTop());
    // The container covers y 200 to 600 and is flipped about its middle, so the label at its local
    // 0 to 40 appears at 560 to 600. The arrow's tip is 2 points above that, at 558, and its x is
    // 100 + 50 = 150.
    EXPECT_EQ(ui::EditMenu::Shared().ArrowTip(), (gfx::Point{150, 600 - 40 - 2}));
}

TEST(Focus, ReturnsAfterAnAlertCloses) {
    Fixture f;
    auto label = ui::View::Make<NumberLabel>("1");
    f.root->GetView()->AddSubview(label);
    label->BecomeFirstResponder();
    auto alert = std::make_shared<ui::AlertController>("Not a Number", "");
    alert->AddAction(std::make_shared<ui::AlertAction>("OK", ui::AlertAction::Style::kCancel));
    f.root->Present(alert, false);
    EXPECT_TRUE(alert->IsFirstResponder());
    // Return goes to the alert, which holds focus, and closes it through its only action. The
    // label gets focus back without asking for it.
    f.host.KeyPress(kReturn);
    f.host.Advance(0.3);
    EXPECT_TRUE(label->IsFirstResponder());
    // The label leaves the window: focus falls back to the root, whose commands work again.
    label->RemoveFromSuperview();
    // Checked with no turn run in between: focus must move as part of the removal itself.
    EXPECT_TRUE(f.root->IsFirstResponder());
    f.host.KeyPress(kReturn);
    EXPECT_EQ(f.root->equals, 1);
}

TEST(Presentation, AMenuGivesWayToAPresentation) {
    Fixture f;
    f.MenuButton({0, 60}, true);
    f.host.Tap({140, 325});
    ASSERT_TRUE(f.host.GetWindow().OpenMenu());
    auto alert = std::make_shared<ui::AlertController>("Not a Number", "");
    alert->AddAction(std::make_shared<ui::AlertAction>("OK", ui::AlertAction::Style::kCancel));
    f.root->Present(alert, false);
    // No time passes between presenting and this check, so the menu has to close within Present.
    EXPECT_FALSE(f.host.GetWindow().OpenMenu());
    EXPECT_TRUE(alert->GetPresentationController());
}

// The calculator's main menu: the standard Edit menu without Ctrl+C/V, three menus before View.
class Delegate : public ui::ApplicationDelegate {
  public:
    explicit Delegate(std::shared_ptr<Root> root) : root_(std::move(root)) {}
    void SceneWillConnect(ui::Window& w) override { w.SetRootViewController(root_); }
    // Counts every build, filtered or not, so that a test can tell how often the menus were
    // rebuilt. With filter off the standard menus stay as they are.
    void BuildMenu(ui::MenuBuilder& b) override {
        ++builds;
        if (!filter) return;
        auto edit = b.MenuFor(ui::MenuIdentifier::kStandardEdit);
        std::vector<ui::Menu::Child> kept;
        for (auto& c : edit->Children()) {
            // A child may be something other than a key command. get_if gives null for those, and
            // they are kept.
            auto* k = std::get_if<ui::KeyCommand>(&c);
            if (k && (k->input == "c" || k->input == "v")) continue;
            kept.push_back(c);
        }
        b.ReplaceMenu(ui::MenuIdentifier::kStandardEdit, edit->ByReplacingChildren(kept));
        auto command = [](std::string title, std::string input, std::string action) {
            ui::KeyCommand k;
            k.title = std::move(title);
            k.input = std::move(input);
            k.modifiers = ui::kModCommand;
            k.action = std::move(action);
            return k;
        };
        // Each menu goes directly before View, so they end up in the order listed here. "Edit "
        // has a trailing space and its own identifier, which keeps it apart from the standard Edit
        // menu.
        for (auto [title, child] : {std::pair{"Calculator", command("Copy Value", "c", "appCopy:")},
                                    std::pair{"Edit ", command("Nothing", "n", "nobody:")},
                                    std::pair{"Memory", command("Memorize", "m", "memorize:")}})
            b.InsertSiblingMenuBefore(
                std::make_shared<ui::Menu>(title, std::string("app.") + title,
                                           std::vector<ui::Menu::Child>{child}),
                ui::MenuIdentifier::kView);
    }
    std::shared_ptr<Root> root_;
    bool filter = false;
    int builds = 0;
};

TEST(MainMenu, BuilderCommandsAndTheMenuBar) {
    host::HeadlessHost h(host::HostOptions::Sized({1024, 768}));
    auto root = std::make_shared<Root>();
    auto delegate = std::make_shared<Delegate>(root);
    h.Launch(delegate);
    // The root becomes the window's controller during Launch, through SceneWillConnect, so it asks
    // for focus only afterwards.
    root->BecomeFirstResponder();
    EXPECT_EQ(delegate->builds, 1);

    // Before the filter Ctrl+C sends "copy:": inert while nobody performs it.
    EXPECT_FALSE(h.KeyPress(kC, ui::kModCommand));
    // The menus are not rebuilt for this: whether someone can perform a command is asked when the
    // key is pressed.
    root->copies = true;
    EXPECT_TRUE(h.KeyPress(kC, ui::kModCommand));
    EXPECT_EQ(root->performed, (std::vector<std::string>{"copy:"}));
    root->performed.clear();
    delegate->filter = true;
    // The filter only takes effect in a new build, so one has to be requested. Reading the menus
    // and pressing keys afterwards must cost exactly one more build, hence 2 below.
    ui::MenuSystem::SetNeedsRebuild();
    std::vector<std::string> titles;
    for (auto& m : ui::MenuSystem::Shared().TopLevelMenus()) titles.push_back(m->Title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Tallivo", "Edit", "Calculator", "Edit ", "Memory",
                                                "View"}));
    EXPECT_EQ(delegate->builds, 2);
    EXPECT_TRUE(h.KeyPress(kC, ui::kModCommand));
    EXPECT_EQ(root->performed, (std::vector<std::string>{"appCopy:"}));
    EXPECT_FALSE(h.KeyPress(17 /* n */, ui::kModCommand));  // no responder performs "nobody:"
    EXPECT_FALSE(h.KeyPress(kV, ui::kModCommand));          // Paste's command is gone

    // F10 shows the bar with the first menu open; Escape hides it.
    h.KeyPress(kF10);
    // The cast gives null both when nothing is open and when the open menu is not the bar, so the
    // assertion covers both.
    auto bar = std::dynamic_pointer_cast<ui::MenuBarView>(h.GetWindow().OpenMenu());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->OpenIndex(), 0u);
    h.KeyPress(kEscape);
    EXPECT_FALSE(h.GetWindow().OpenMenu());
    h.Advance(0.3);
    // Alt with another key between does not show it; a lone Alt does.
    h.KeyDown(kLeftAlt);
    h.KeyPress(kM, ui::kModAlternate);
    h.KeyUp(kLeftAlt);
    EXPECT_FALSE(h.GetWindow().OpenMenu());
    h.KeyDown(kLeftAlt);
    h.KeyUp(kLeftAlt);
    bar = std::dynamic_pointer_cast<ui::MenuBarView>(h.GetWindow().OpenMenu());
    ASSERT_TRUE(bar);

    // Keyboard: Right to "Memory", Down, Return performs on the first responder.
    for (int i = 0; i < 4; ++i) h.KeyPress(kRight);
    // The bar opens at index 0, and four steps right pass Edit, Calculator and "Edit " to reach
    // Memory at index 4.
    EXPECT_EQ(bar->OpenIndex(), 4u);
    h.KeyPress(kDown);
    h.KeyPress(kReturn);
    EXPECT_EQ(root->performed.back(), "memorize:");
    EXPECT_FALSE(h.GetWindow().OpenMenu());
    h.Advance(0.3);

    // Mouse: open the bar, click "Calculator", click its row.
    h.KeyPress(kF10);
    bar = std::dynamic_pointer_cast<ui::MenuBarView>(h.GetWindow().OpenMenu());
    ASSERT_TRUE(bar);
    auto title = bar->Subviews()[2];  // the titles come first, in order
    h.Tap(title->ConvertRectTo(title->Bounds(), nullptr).Center());
    EXPECT_EQ(bar->OpenIndex(), 2u);
    auto panel = bar->Panel();
    // The first row is the top 44 points of the panel, turned into window coordinates for the tap.
    gfx::Rect row = panel->ConvertRectTo({0, 0, panel->Bounds().Width(), 44}, nullptr);
    h.Tap(row.Center());
    EXPECT_EQ(root->performed.back(), "appCopy:");
    // Since the list was cleared it holds "appCopy:" from the shortcut, "memorize:" from the
    // keyboard and "appCopy:" from the mouse. The refused shortcuts added nothing.
    EXPECT_EQ(root->performed.size(), 3u);
}

}  // namespace
