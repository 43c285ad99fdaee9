#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

#include "platform/core/MemoryPasteboard.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr int kA = 4, kC = 6, kV = 25, kX = 27, k1 = 30, kReturn = 40, kBackspace = 42;
constexpr int kRight = 79, kLeft = 80, kDown = 81, kUp = 82, kHome = 74, kEnd = 77;

// The calculator behind the view: a digit key of its own and the keys it sees.
class Screen : public ui::ViewController {
  public:
    bool CanBecomeFirstResponder() const override { return true; }
    std::vector<ui::KeyCommand> KeyCommands() const override {
        ui::KeyCommand one;
        one.input = "1";
        one.action = "screen.one";
        one.handler = [this](const ui::KeyCommand&) { ++digits; };
        return {one};
    }
    mutable int digits = 0;
};

class TextViewTest : public ::testing::Test {
  protected:
    TextViewTest() : host(host::HostOptions::Sized({400, 300}, 2)) {
        core::Pasteboard::SetGeneral(pasteboard);
        screen = std::make_shared<Screen>();
        host.SetRootViewController(screen);
        screen->BecomeFirstResponder();
        view = ui::View::Make<ui::TextView>();
        view->SetFrame({20, 20, 200, 100});
        view->SetDidChange([this](ui::TextView& v) { changes.push_back(v.Text()); });
        screen->GetView()->AddSubview(view);
        host.RunTurn();
    }
    ~TextViewTest() override { core::Pasteboard::SetGeneral(nullptr); }

    // A key that types: its press, then its text (as the SDL host delivers them).
    void Type(const std::string& text) {
        for (char c : text) {
            int usage = c >= 'a' && c <= 'z' ? kA + (c - 'a') : c == '1' ? k1 : 44 /* space */;
            host.KeyDown(usage);
            host.Text(std::string(1, c));
            host.KeyUp(usage);
        }
    }
    void Begin() {
        host.Tap({120, 40});
        ASSERT_TRUE(view->IsEditing());
    }

    host::HeadlessHost host;
    std::shared_ptr<core::MemoryPasteboard> pasteboard = std::make_shared<core::MemoryPasteboard>();
    std::shared_ptr<Screen> screen;
    std::shared_ptr<ui::TextView> view;
    std::vector<std::string> changes;
};

TEST_F(TextViewTest, ATapEditsAndTheKeysTypeIntoItNotTheCalculator) {
    host.KeyPress(k1);
    EXPECT_EQ(screen->digits, 1) << "not editing yet: the calculator has its key";
    Begin();
    EXPECT_EQ(host.GetWindow().FirstResponder(), view);
    Type("ab1");
    EXPECT_EQ(view->Text(), "ab1");
    EXPECT_EQ(screen->digits, 1);
    host.KeyPress(kBackspace);
    EXPECT_EQ(view->Text(), "ab");
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "ab1", "ab"}));
    view->SetText("set");  // from code: no call
    EXPECT_EQ(changes.size(), 4u);

    // Ctrl+A then typing replaces everything; Ctrl+C / Ctrl+X / Ctrl+V use the pasteboard.
    host.KeyPress(kA, ui::kModCommand);
    host.KeyPress(kC, ui::kModCommand);
    EXPECT_EQ(pasteboard->String(), "set");
    Type("x");
    EXPECT_EQ(view->Text(), "x");
    pasteboard->SetString("2*(3+4)\r\nz\x01");
    host.KeyPress(kV, ui::kModCommand);
    EXPECT_EQ(view->Text(), "x2*(3+4)\nz");
    host.KeyPress(kA, ui::kModCommand);
    host.KeyPress(kX, ui::kModCommand);
    EXPECT_EQ(view->Text(), "");
    EXPECT_EQ(pasteboard->String(), "x2*(3+4)\nz");
    host.KeyPress(kReturn);
    EXPECT_EQ(view->Text(), "\n");

    // It leaves the window (its popover closed): focus goes back, the keys drive the calculator.
    view->RemoveFromSuperview();
    host.RunTurn();
    EXPECT_FALSE(view->IsEditing());
    EXPECT_EQ(host.GetWindow().FirstResponder(), screen);
    host.KeyPress(k1);
    EXPECT_EQ(screen->digits, 2);
}

TEST_F(TextViewTest, CompositionShowsInPlaceAndCommitsOnce) {
    Begin();
    Type("a");
    host.Preedit("ni", 2);
    EXPECT_EQ(view->MarkedText(), "ni");
    EXPECT_EQ(view->Text(), "a");
    host.Preedit("", 0);
    host.Text("你");
    EXPECT_EQ(view->Text(), "a你");
    EXPECT_TRUE(view->MarkedText().empty());
    EXPECT_EQ(changes.back(), "a你");
}

TEST_F(TextViewTest, LongTextWrapsMovesByLinesAndScrollsToTheCaret) {
    Begin();
    double oneLine = view->CaretRect().Y();
    Type("one two three four five six seven");  // wider than the view
    gfx::Rect caret = view->CaretRect();
    EXPECT_GT(caret.Y(), oneLine + 10) << "the caret follows the wrapped line";
    EXPECT_LE(caret.MaxX(), 200);
    EXPECT_EQ(view->ContentOffset(), 0);

    // Home and End stay on the shown line; Up goes to the line above.
    host.KeyPress(kHome);
    size_t lineStart = view->SelectedRange().location;
    EXPECT_GT(lineStart, 0u);
    EXPECT_LT(lineStart, view->Text().size());
    host.KeyPress(kUp);
    EXPECT_LT(view->SelectedRange().location, lineStart);
    host.KeyPress(kEnd);
    EXPECT_LE(view->SelectedRange().location, lineStart);
    host.KeyPress(kDown, ui::kModShift);
    EXPECT_GT(view->SelectedRange().length, 0u);
    host.KeyPress(kRight);
    host.KeyPress(kLeft);

    // Many lines: it scrolls so the caret stays inside; the wheel scrolls back, within bounds.
    for (int i = 0; i < 8; ++i) host.KeyPress(kReturn);
    caret = view->CaretRect();
    EXPECT_GT(view->ContentOffset(), 0);
    EXPECT_GE(caret.Y(), 0);
    EXPECT_LE(caret.MaxY(), 100);
    EXPECT_GT(view->ContentHeight(), 100);
    host.Wheel({120, 60}, 0, -1000);
    EXPECT_EQ(view->ContentOffset(), 0);
    host.Wheel({120, 60}, 0, 1000);
    EXPECT_DOUBLE_EQ(view->ContentOffset(), view->ContentHeight() - 100);

    // Replacing the long text with a short one scrolls back to the top.
    host.KeyPress(kA, ui::kModCommand);
    Type("x");
    EXPECT_EQ(view->ContentOffset(), 0);
}

TEST_F(TextViewTest, DraggingSelectsAndADoubleClickSelectsAWord) {
    view->SetText("alpha beta gamma");
    Begin();
    host.Drag({28, 30}, {200, 30}, 0.2);
    EXPECT_GT(view->SelectedRange().length, 5u);
    host.Advance(0.5);
    host.Tap({40, 30});
    host.Tap({40, 30});
    EXPECT_EQ(view->SelectedRange().location, 0u);
    EXPECT_EQ(view->SelectedRange().length, 5u);
}

}  // namespace
