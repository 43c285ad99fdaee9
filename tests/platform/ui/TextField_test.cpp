/*
 * Runs a single-line text field through keys, committed text, pasting, touches and composition in
 * a headless window at scale 2. Behind the field, a view controller that was first responder
 * records the commands and presses that reach it, which shows what the field lets through. A
 * delegate can refuse editing and logs its calls, and the control's events are collected by name.
 * Most tests make the field first responder, feed input through the host and compare text,
 * selection and these logs. Selections are a start and a length in UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/MemoryPasteboard.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr int kA = 4, kZ = 29, kEscape = 41, kTab = 43, kHome = 74, kPadEnter = 88;

// The screen behind the field: its own commands and key presses must not fire while it edits.
class Screen : public ui::ViewController {
  public:
    bool CanBecomeFirstResponder() const override { return true; }
    std::vector<ui::KeyCommand> KeyCommands() const override {
        ui::KeyCommand copy;
        copy.input = "c";
        copy.modifiers = ui::kModCommand;
        copy.action = "screen.copy";
        copy.handler = [this](const ui::KeyCommand&) { log.push_back("copy"); };
        // Starts as a copy of the first command and so keeps its action name; the two are told
        // apart by what their handlers log.
        ui::KeyCommand left = copy;
        left.input = ui::KeyCommand::kLeftArrow;
        left.modifiers = 0;
        // The harder case for the field: even a command that claims priority must not run while it
        // edits.
        left.wantsPriorityOverSystemBehavior = true;
        left.handler = [this](const ui::KeyCommand&) { log.push_back("left"); };
        return {copy, left};
    }
    void PressesBegan(const std::vector<ui::Press>& p) override { presses.push_back(p[0].keyCode); }
    // Mutable because the handlers are built in a const method and write through its const this.
    mutable std::vector<std::string> log;
    std::vector<int> presses;
};

class Recorder : public ui::TextFieldDelegate {
  public:
    // Not logged, so the log can be compared exactly with the begin and end calls.
    bool ShouldBeginEditing(ui::TextField&) override { return allowBegin; }
    void DidBeginEditing(ui::TextField&) override { log.push_back("didBegin"); }
    bool ShouldReturn(ui::TextField&) override {
        log.push_back("shouldReturn");
        return true;
    }
    void DidEndEditing(ui::TextField&) override { log.push_back("didEnd"); }
    bool allowBegin = true;
    std::vector<std::string> log;
};

class TextFieldTest : public ::testing::Test {
  protected:
    TextFieldTest() : host(host::HostOptions::Sized({400, 200}, 2)) {
        // An in-memory pasteboard stands in for the general one, so tests can set and read it; the
        // destructor takes it out again before the fixture's own pointer goes.
        core::Pasteboard::SetGeneral(pasteboard);
        screen = std::make_shared<Screen>();
        host.SetRootViewController(screen);
        // Makes the screen the active responder first, so its commands and presses would be
        // recorded if the field let them by.
        screen->BecomeFirstResponder();
        field = ui::View::Make<ui::TextField>();
        field->SetFrame({20, 20, 240, 40});
        field->SetDelegate(delegate);
        for (auto [event, name] : {std::pair{ui::kEditingDidBegin, "begin"},
                                   {ui::kEditingChanged, "changed"},
                                   {ui::kEditingDidEnd, "end"},
                                   {ui::kEditingDidEndOnExit, "exit"}}) {
            // The lambda needs a plain variable, since C++17 does not allow capturing a structured
            // binding.
            std::string n = name;
            field->AddAction(event, [this, n](ui::Control&) { events.push_back(n); });
        }
        screen->GetView()->AddSubview(field);
        host.RunTurn();
    }
    ~TextFieldTest() override { core::Pasteboard::SetGeneral(nullptr); }

    int Count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
    // "K:80" a key, "K:80:S" with Shift, ":C" Ctrl, ":CS" both; "T:text" committed text.
    void Run(const std::vector<std::string>& steps) {
        for (const std::string& s : steps) {
            if (s.rfind("T:", 0) == 0) {
                host.Text(s.substr(2));
                continue;
            }
            // For "K:80:CS" the text after "K:" is "80:CS": reading the number stops at the colon,
            // and the rest, ":CS", sets both modifiers.
            std::istringstream in(s.substr(2));
            int key = 0;
            in >> key;
            uint32_t mods = 0;
            std::string rest;
            std::getline(in, rest);
            if (rest.find('S') != std::string::npos) mods |= ui::kModShift;
            if (rest.find('C') != std::string::npos) mods |= ui::kModCommand;
            host.KeyPress(key, mods);
        }
    }
    // Dark pixels (text) in a rectangle of the field, window points.
    int Ink(const gfx::Bitmap& b, gfx::Rect r) const {
        int n = 0;
        // Turns window points into pixels: at scale 2 the rectangle {20, 48, 60, 10} covers x 40
        // to 159 and y 96 to 115.
        double s = b.Scale();
        for (int y = int(r.MinY() * s); y < int(r.MaxY() * s); ++y)
            for (int x = int(r.MinX() * s); x < int(r.MaxX() * s); ++x) {
                gfx::Color c = b.PixelAt(x, y);
                // White sums to 3, so anything clearly off white counts, including soft glyph
                // edges and coloured marks. This works only on a light background.
                if (c.r + c.g + c.b < 2.7) ++n;
            }
        return n;
    }

    host::HeadlessHost host;
    std::shared_ptr<core::MemoryPasteboard> pasteboard = std::make_shared<core::MemoryPasteboard>();
    std::shared_ptr<Screen> screen;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
    std::vector<std::string> events;
};

TEST_F(TextFieldTest, KeyAndTextScripts) {
    // One visible character each, but several code points: 3 bytes for the accented letter and 8
    // for each of the emoji. A single caret step or backspace must take the whole of it.
    const std::string accent = "e\u0301", thumb = "\U0001F44D\U0001F3FD",
                      flag = "\U0001F1E9\U0001F1EA";
    struct Case {
        std::string name;
        std::string start;
        std::vector<std::string> steps;
        std::string text;
        ui::TextRange selection;
        int changes;
        // Left empty, the pasteboard is not compared for that case.
        std::optional<std::string> pasteboard = std::nullopt;
    };
    // The caret starts at the end of the text. In "shift home", Left goes from 11 to 10 and
    // Shift+Home selects {0, 10}. In "cut and paste", the cut and two pastes make 3 changes, while
    // selecting all sends none. In "backspace one of a cluster", just the last code point goes,
    // leaving 1 + 3 = 4 bytes.
    const Case cases[] = {
        {"typing", "", {"T:a", "T:b"}, "ab", {2, 0}, 2},
        {"backspace accent", "a" + accent, {"K:42"}, "a", {1, 0}, 1},
        {"backspace emoji", "a" + thumb, {"K:42"}, "a", {1, 0}, 1},
        {"backspace one of a cluster", "a\u0915\u093F", {"K:42"}, "a\u0915", {4, 0}, 1},
        {"left over accent", "a" + accent, {"K:80"}, "a" + accent, {1, 0}, 0},
        {"left over emoji", "a" + thumb, {"K:80"}, "a" + thumb, {1, 0}, 0},
        {"left over flag", "a" + flag, {"K:80"}, "a" + flag, {1, 0}, 0},
        {"delete forward", "a" + flag + "b", {"K:74", "K:79", "K:76"}, "ab", {1, 0}, 1},
        {"home end", "hello world", {"K:74", "K:79", "K:77"}, "hello world", {11, 0}, 0},
        {"up down", "hello world", {"K:82", "K:81:S"}, "hello world", {0, 11}, 0},
        {"shift home", "hello world", {"K:80", "K:74:S"}, "hello world", {0, 10}, 0},
        {"word left", "hello world", {"K:80:C"}, "hello world", {6, 0}, 0},
        {"word left extend", "hello world", {"K:80:CS"}, "hello world", {6, 5}, 0},
        {"word right", "hello world", {"K:74", "K:79:C"}, "hello world", {5, 0}, 0},
        {"word right extend",
         "hello world",
         {"K:74", "K:79:CS", "K:79:CS"},
         "hello world",
         {0, 11},
         0},
        {"left collapses selection", "hello", {"K:4:C", "K:80"}, "hello", {0, 0}, 0},
        {"select all then type", "hello", {"K:4:C", "T:z"}, "z", {1, 0}, 1},
        {"copy", "abc", {"K:80", "K:80:S", "K:6:C"}, "abc", {1, 1}, 0, "b"},
        {"cut and paste",
         "abc",
         {"K:4:C", "K:27:C", "K:25:C", "K:25:C"},
         "abcabc",
         {6, 0},
         3,
         "abc"},
        {"nothing to delete", "", {"K:42", "K:76"}, "", {0, 0}, 0},
        {"delete at end", "ab", {"K:76"}, "ab", {2, 0}, 0},
        {"cut nothing", "ab", {"K:27:C"}, "ab", {2, 0}, 0},
        {"selection deleted", "abcd", {"K:80:S", "K:80:S", "K:42"}, "ab", {2, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard->Clear();
        field->SetText(c.start);
        ASSERT_TRUE(field->BecomeFirstResponder());
        // Drops the "begin" event and whatever came before, so the counts cover the steps alone.
        events.clear();
        Run(c.steps);
        EXPECT_EQ(field->Text(), c.text);
        EXPECT_EQ(field->SelectedRange(), c.selection);
        EXPECT_EQ(Count("changed"), c.changes);
        if (c.pasteboard) {
            EXPECT_EQ(pasteboard->String(), c.pasteboard);
        }
        EXPECT_TRUE(field->IsEditing());
        // Ending the edit lets the next case begin afresh, with its caret at the end of its own
        // text.
        field->ResignFirstResponder();
    }
    // Nothing of the screen behind ran: not its Ctrl+C, not its priority Left.
    EXPECT_TRUE(screen->log.empty());
}

TEST_F(TextFieldTest, EverythingEnteringIsOneLineOfValidText) {
    ASSERT_TRUE(field->BecomeFirstResponder());
    // The pair \r\n counts as one break and gives one space, as does the tab.
    pasteboard->SetString("a\r\nb\tc");
    Run({"K:25:C"});
    EXPECT_EQ(field->Text(), "a b c");
    // The explicit length 6 keeps the zero byte, which would otherwise end the string. Control
    // characters vanish, while \r\n and the three Unicode breaks give one space each, four in all.
    pasteboard->SetString(std::string("x\0y\x01z\x7f", 6) + "\r\n\u2028\u2029\u0085q");
    Run({"K:4:C", "K:25:C"});
    EXPECT_EQ(field->Text(), "xyz    q");
    host.Text("1\n2");
    EXPECT_EQ(field->Text(), "xyz    q1 2");
    // Two pastes and one typed text, each sent once however many characters were replaced.
    EXPECT_EQ(Count("changed"), 3);

    // From code: nothing sent; invalid bytes become U+FFFD, one caret step.
    events.clear();
    // Split in two because a hex escape would otherwise take the following b as one of its digits.
    field->SetText(
        "a\xff"
        "b");
    EXPECT_EQ(field->Text(), "a\uFFFDb");
    EXPECT_TRUE(events.empty());
    // The text is 1 + 3 + 1 bytes long, so two steps left go from 5 to 4 and then to 1.
    // Shift+Right selects the 3 bytes of U+FFFD.
    Run({"K:80", "K:80"});
    EXPECT_EQ(field->SelectedRange(), (ui::TextRange{1, 0}));
    Run({"K:79:S"});
    EXPECT_EQ(field->SelectedRange(), (ui::TextRange{1, 3}));
}

TEST_F(TextFieldTest, ReturnAsksTheDelegateAndKeepsEditing) {
    ASSERT_TRUE(field->BecomeFirstResponder());
    Run({"K:40"});
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "shouldReturn"), 1);
    EXPECT_EQ(Count("exit"), 1);
    EXPECT_TRUE(field->IsEditing());
    host.KeyPress(kPadEnter);
    EXPECT_EQ(Count("exit"), 2);
    // The field uses up both Return keys, so neither press reaches the screen.
    EXPECT_TRUE(screen->presses.empty());
}

TEST_F(TextFieldTest, UnhandledKeysPassOnTypingKeysDoNot) {
    ASSERT_TRUE(field->BecomeFirstResponder());
    host.KeyPress(kEscape);
    host.KeyPress(kTab);
    host.KeyPress(kZ, ui::kModCommand);
    host.KeyPress(kA);  // its text comes as a text event
    // The plain A is missing because the field keeps typing keys, even though the press alone
    // inserts nothing.
    EXPECT_EQ(screen->presses, (std::vector<int>{kEscape, kTab, kZ}));
    EXPECT_TRUE(field->IsEditing());
}

TEST_F(TextFieldTest, BeginAndEnd) {
    delegate->allowBegin = false;
    EXPECT_FALSE(field->BecomeFirstResponder());
    host.Tap({100, 40});
    EXPECT_FALSE(field->IsEditing());
    delegate->allowBegin = true;
    field->SetEnabled(false);
    host.Tap({100, 40});
    EXPECT_FALSE(field->IsEditing());
    field->SetEnabled(true);

    field->SetText("hello");
    // The field's left edge is at x 20, so this touch is 2 points in and puts the caret before the
    // first letter.
    host.Tap({22, 40});  // at the start of the text
    EXPECT_TRUE(field->IsEditing());
    EXPECT_TRUE(field->IsFirstResponder());
    EXPECT_EQ(field->SelectedRange(), (ui::TextRange{0, 0}));
    // A single "begin" also shows that the refused and disabled attempts above sent nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"didBegin"}));

    screen->GetView()->EndEditing(true);
    EXPECT_FALSE(field->IsEditing());
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"didBegin", "didEnd"}));

    // Code begins at the end; another responder taking over ends it.
    field->BecomeFirstResponder();
    EXPECT_EQ(field->SelectedRange(), (ui::TextRange{5, 0}));
    screen->BecomeFirstResponder();
    EXPECT_FALSE(field->IsEditing());
    EXPECT_EQ(Count("end"), 2);
}

TEST_F(TextFieldTest, TouchesPlaceSelectAndDrag) {
    field->SetText("alpha beta gamma");
    field->BecomeFirstResponder();
    // Lays out the same text in the same font, so caret positions can be computed rather than
    // written as fixed numbers. The helper below adds the field's left edge, 20, and uses y 40,
    // its vertical middle.
    gfx::TextLayout layout(gfx::AttributedString(field->Text()), field->Font(),
                           gfx::Color::Black());
    auto at = [&](size_t i) { return gfx::Point{20 + layout.CaretRect(i).X(), 40}; };
    host.Tap(at(3));
    EXPECT_EQ(field->SelectedRange(), (ui::TextRange{3, 0}));
    host.Advance(1);  // no double tap
    host.Drag(at(1), at(8), 0.2, 4);
    // From byte 1 to byte 8 is a length of 7.
    EXPECT_EQ(field->SelectedRange(), (ui::TextRange{1, 7}));
    host.Advance(1);
    host.Tap(at(8));
    host.Tap(at(8));  // a double tap
    // Byte 8 lies inside "beta", which covers bytes 6 to 9, so the double tap selects {6, 4}.
    EXPECT_EQ(field->SelectedRange(), (ui::TextRange{6, 4}));
}

TEST_F(TextFieldTest, CompositionIsShownButNotText) {
    field->BecomeFirstResponder();
    host.Preedit("abc", 3);
    EXPECT_EQ(field->MarkedText(), "abc");
    EXPECT_EQ(field->Text(), "");
    // No "changed" yet: composing text is shown in the field but sends nothing until it is
    // committed.
    EXPECT_TRUE(events == std::vector<std::string>{"begin"});
    auto composing = host.Render();
    host.Text("abc");
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_EQ(field->MarkedText(), "");
    EXPECT_EQ(Count("changed"), 1);
    host.Advance(0.6);  // caret off in both pictures
    auto committed = host.Render();
    // The underline: ink below the text in the composing picture only.
    gfx::Rect below{20, 48, 60, 10};
    // Taking the difference cancels ink that both pictures share below the text, leaving the
    // underline.
    EXPECT_GT(Ink(*composing, below) - Ink(*committed, below), 20);

    // Ending the edit drops a composition; the host is told to clear it.
    host.Preedit("xy", 1);
    // Checked before the end as well, so the true below can only come from ending the edit.
    EXPECT_FALSE(host.GetWindow().TakeCompositionCancelled());
    screen->GetView()->EndEditing(true);
    EXPECT_EQ(field->MarkedText(), "");
    EXPECT_EQ(field->Text(), "abc");
    EXPECT_TRUE(host.GetWindow().TakeCompositionCancelled());
}

TEST_F(TextFieldTest, HiddenOrRemovedFieldResignsAtTheEndOfTheTurn) {
    // The three rounds hide the field, hide its parent view and remove the field.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        if (!field->Superview()) screen->GetView()->AddSubview(field);
        field->BecomeFirstResponder();
        ASSERT_TRUE(field->IsEditing());
        if (how == 0) field->SetHidden(true);
        if (how == 1) screen->GetView()->SetHidden(true);
        if (how == 2) field->RemoveFromSuperview();
        // The field gives up editing when the turn ends, so the checks need this; the text sent
        // afterwards must not reach it.
        host.RunTurn();
        EXPECT_FALSE(field->IsEditing());
        EXPECT_NE(host.GetWindow().FirstResponder(), field);
        host.Text("x");
        EXPECT_EQ(field->Text(), "");
        field->SetHidden(false);
        screen->GetView()->SetHidden(false);
    }
}

TEST_F(TextFieldTest, CaretBlinksAndFollowsLongText) {
    field->BecomeFirstResponder();
    host.Advance(0.2);
    EXPECT_TRUE(field->IsCaretShown());
    host.Advance(0.5);
    EXPECT_FALSE(field->IsCaretShown());
    // Typing brings the caret back at once, even in the dark half of its blink.
    host.Text("a");
    EXPECT_TRUE(field->IsCaretShown());
    // The caret is drawn in the tint colour.
    gfx::Rect caret = field->ConvertRectTo(field->CaretRect(), nullptr);
    auto shot = host.Render();
    // The caret rectangle is in window points and the picture has two pixels to a point.
    gfx::Color c = shot->PixelAt(int(caret.MidX() * 2), int(caret.MidY() * 2));
    gfx::Color tint = field->EffectiveTintColor().Resolved(ui::InterfaceStyle::kLight);
    EXPECT_NEAR(c.b, tint.b, 0.05);
    EXPECT_NEAR(c.r, tint.r, 0.05);

    field->SetText(std::string(9999, 'x'));
    // Truncation belongs to the field at rest, so editing has to end before it can be seen.
    field->ResignFirstResponder();
    EXPECT_TRUE(field->IsTruncated());
    field->BecomeFirstResponder();
    host.Text("y");
    // However long the text, scrolling keeps the caret within the field's bounds, and Home brings
    // it back to the left edge.
    gfx::Rect r = field->CaretRect();
    EXPECT_GE(r.MinX(), 0);
    EXPECT_LE(r.MaxX(), field->Bounds().Width());
    EXPECT_GT(field->TextInputRect()->X(), 200);
    host.KeyPress(kHome);
    EXPECT_LE(field->CaretRect().MinX(), 3);
    EXPECT_FALSE(field->IsTruncated());  // editing scrolls instead
}

TEST_F(TextFieldTest, PlaceholderOnlyWhenEmpty) {
    // Wide letters make the placeholder reach the tail area from x 120, while the single narrow
    // "i" set later stays left of it. Ink in the tail can then come from the placeholder alone.
    field->SetPlaceholder("MMMMMMMMMM");
    auto empty = host.Render();
    gfx::Rect tail{120, 25, 100, 30};
    EXPECT_GT(Ink(*empty, tail), 0);
    field->SetText("i");
    auto filled = host.Render();
    EXPECT_EQ(Ink(*filled, tail), 0);
    EXPECT_GT(Ink(*filled, {20, 25, 20, 30}), 0);
    field->SetPlaceholder("");
    field->SetText("");
    // With no text, no placeholder and no editing, the field must leave its whole area blank.
    EXPECT_EQ(Ink(*host.Render(), {20, 20, 240, 40}), 0);
    // The height depends on the font alone, so an empty field keeps its size.
    EXPECT_DOUBLE_EQ(field->IntrinsicContentSize().height, field->Font().LineHeight() + 4);
}

}  // namespace
