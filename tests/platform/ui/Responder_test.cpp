/*
 * Sends key presses, typed text and lifecycle calls through a headless host and checks what
 * arrives at responders and at the application delegate. The test classes record what they receive
 * in strings, counters and vectors, which the tests then compare exactly. State carries over from
 * step to step within a test, so the logs are cleared between phases and the steps depend on their
 * order.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/ViewController.h"

namespace {

class Field : public ui::View {
  public:
    bool CanBecomeFirstResponder() const override { return true; }
    bool AcceptsTextInput() const override { return true; }
    void InsertText(const std::string& t) override { text += t; }
    void DeleteBackward() override {
        // Calling pop_back on an empty string is undefined, so deleting in an empty field does
        // nothing.
        if (!text.empty()) text.pop_back();
    }
    // Counts every request before the base class answers, so a refused one would count as well.
    bool ResignFirstResponder() override {
        resigned++;
        return ui::View::ResignFirstResponder();
    }
    std::string text;
    int resigned = 0;
};

class MainController : public ui::ViewController {
  public:
    bool CanBecomeFirstResponder() const override { return true; }
    std::vector<ui::KeyCommand> KeyCommands() const override {
        // The handler captures the controller by raw pointer, so the controller must outlive any
        // command it hands out.
        auto cmd = [this](std::string input, uint32_t mods, std::string action, bool hidden) {
            ui::KeyCommand c;
            c.input = std::move(input);
            c.modifiers = mods;
            // Copied rather than moved, because the handler below captures the same string
            // afterwards.
            c.action = action;
            c.hidden = hidden;
            c.handler = [this, action](const ui::KeyCommand&) { log.push_back(action); };
            return c;
        };
        // Order matters: both "\r" entries can apply to keypad Enter, and the test expects
        // "equals", the earlier one, to run instead of "padEquals".
        return {cmd("\r", 0, "equals", true), cmd("c", ui::kModCommand, "copy", false),
                cmd("\r", ui::kModNumericPad, "padEquals", true), cmd("+", 0, "plus", true)};
    }
    // With enabled false the answer is no for every action and the base class is not asked.
    bool CanPerformAction(const std::string& action, const ui::Responder* s) const override {
        return enabled && ui::ViewController::CanPerformAction(action, s);
    }
    // Keeps only the first press of the batch, and needs the batch to be non-empty.
    void PressesBegan(const std::vector<ui::Press>& p) override { presses.push_back(p[0].keyCode); }
    // Mutable because the handlers are created in a const method and so see a const controller.
    mutable std::vector<std::string> log;
    std::vector<int> presses;
    bool enabled = true;
};

TEST(Responder, KeyCommandsFirstResponderAndText) {
    host::HeadlessHost h(host::HostOptions::Sized({300, 300}));
    auto vc = std::make_shared<MainController>();
    h.SetRootViewController(vc);
    EXPECT_TRUE(vc->BecomeFirstResponder());
    EXPECT_TRUE(vc->IsFirstResponder());

    EXPECT_TRUE(h.KeyPress(40));                  // Return
    EXPECT_TRUE(h.KeyPress(6, ui::kModCommand));  // Ctrl+C
    EXPECT_TRUE(h.KeyPress(46, ui::kModShift));   // Shift+= types "+"
    // The "+" command asks for no modifiers, yet the keypad key is expected to trigger it just as
    // Shift+= does.
    EXPECT_TRUE(h.KeyPress(87));                  // keypad +
    EXPECT_EQ(vc->log, (std::vector<std::string>{"equals", "copy", "plus", "plus"}));
    vc->log.clear();
    // Keypad Enter (HID 88): the first matching command wins.
    EXPECT_TRUE(h.KeyPress(88));
    EXPECT_EQ(vc->log, (std::vector<std::string>{"equals"}));
    // A key without a command reaches PressesBegan with its HID usage.
    EXPECT_FALSE(h.KeyPress(83));
    // KeyPress returned false although the press was delivered: here true means that a command
    // ran.
    EXPECT_EQ(vc->presses, (std::vector<int>{83}));
    // Commands are offered only while the responder can perform them.
    vc->enabled = false;
    EXPECT_FALSE(h.KeyPress(40));

    // A text field takes first responder; the old one resigns; text goes to it.
    auto field = std::make_shared<Field>();
    vc->GetView()->AddSubview(field);
    EXPECT_TRUE(field->BecomeFirstResponder());
    EXPECT_FALSE(vc->IsFirstResponder());
    h.Text("12");
    EXPECT_EQ(field->text, "12");
    // While it edits, plain keys are typing (no Return command, Backspace deletes) but chords
    // still reach the controller's commands.
    vc->enabled = true;
    vc->log.clear();
    EXPECT_FALSE(h.KeyPress(40));
    // The false result again only says that no command ran; the deletion shows in the text, which
    // goes from "12" to "1".
    EXPECT_FALSE(h.KeyPress(42));
    EXPECT_EQ(field->text, "1");
    EXPECT_TRUE(h.KeyPress(6, ui::kModCommand));
    // Holding "copy" alone also proves that the Return press above logged nothing.
    EXPECT_EQ(vc->log, (std::vector<std::string>{"copy"}));
    // Called on the controller's view, this reaches the field through the subview tree and makes
    // it resign for the first time.
    vc->GetView()->EndEditing(true);
    EXPECT_EQ(field->resigned, 1);
    EXPECT_FALSE(field->IsFirstResponder());
    // A removed view stops being first responder; focus goes back to the root controller.
    field->BecomeFirstResponder();
    // The local pointer still owns the field, so focus moves because of the removal and not
    // because the field is destroyed.
    field->RemoveFromSuperview();
    EXPECT_EQ(h.GetWindow().FirstResponder(), vc);
}

class RecordingDelegate : public ui::ApplicationDelegate {
  public:
    bool WillFinishLaunching() override { return Log("willFinish"); }
    bool DidFinishLaunching() override { return Log("didFinish"); }
    void SceneWillConnect(ui::Window& w) override {
        Log("connect");
        // The launch test later asks the window for its root controller, so one has to be
        // installed here.
        w.SetRootViewController(std::make_shared<ui::ViewController>());
    }
    void OpenUrl(const std::string& u) override { Log("open " + u); }
    void DidBecomeActive() override { Log("active"); }
    void WillResignActive() override { Log("resign"); }
    void DidEnterBackground() override { Log("background"); }
    void WillEnterForeground() override { Log("foreground"); }
    void SceneDidDisconnect() override { Log("disconnect"); }
    void WillTerminate() override { Log("terminate"); }
    // Returns true so that the two launch callbacks can record themselves and report success in
    // one expression.
    bool Log(const std::string& s) {
        log.push_back(s);
        return true;
    }
    std::vector<std::string> log;
};

TEST(Application, LifecycleCallbacksInOrderAndOnce) {
    host::HeadlessHost h(host::HostOptions::Sized({300, 300}));
    auto d = std::make_shared<RecordingDelegate>();
    auto& app = h.Launch(d, {"tallivo://ui.openmem"});
    // The launch URL is expected after the scene connects but before the application becomes
    // active.
    EXPECT_EQ(d->log, (std::vector<std::string>{"willFinish", "didFinish", "connect",
                                                "open tallivo://ui.openmem", "active"}));
    EXPECT_TRUE(h.GetWindow().RootViewController()->IsViewLoaded());
    d->log.clear();
    app.Deactivate();
    app.Deactivate();
    app.Activate();
    app.EnterBackground();
    app.Activate();
    app.Terminate();
    app.Terminate();
    // Traced by call: Deactivate gives "resign" and its repeat nothing; Activate gives "active";
    // EnterBackground from the active state gives "resign", "background"; Activate gives
    // "foreground", "active"; Terminate passes through "resign" and "background" before
    // "disconnect" and "terminate", and its repeat adds nothing.
    EXPECT_EQ(d->log, (std::vector<std::string>{"resign", "active", "resign", "background",
                                                "foreground", "active", "resign", "background",
                                                "disconnect", "terminate"}));
}

}  // namespace

// Shift that a command does not ask for belongs to the character: Shift+1 is "!", Shift+= is "+"
// and Shift+9 is "(", never the unshifted key's command.
TEST(Responder, ShiftedCharactersMatchOnlyTheirOwnCommands) {
    class Keys : public ui::ViewController {
      public:
        bool CanBecomeFirstResponder() const override { return true; }
        std::vector<ui::KeyCommand> KeyCommands() const override {
            std::vector<ui::KeyCommand> out;
            // Lists the plain and the shifted character of the same three keys, so a wrong match
            // shows up as the other character of the pair.
            for (const char* input : {"1", "!", "=", "+", "9", "("}) {
                ui::KeyCommand c;
                c.input = input;
                c.action = std::string("cmd") + input;
                c.handler = [this](const ui::KeyCommand& k) { log.push_back(k.input); };
                out.push_back(c);
            }
            return out;
        }
        mutable std::vector<std::string> log;
    };
    host::HeadlessHost h(host::HostOptions::Sized({300, 300}));
    auto vc = std::make_shared<Keys>();
    h.SetRootViewController(vc);
    // Asserted, since the cases below mean little if the controller does not receive the keys.
    ASSERT_TRUE(vc->BecomeFirstResponder());
    struct Case {
        int usage;
        uint32_t modifiers;
        const char* expected;
    };
    // Each key is pressed with and without Shift: usage 30 must give "!" and then "1".
    for (const Case& c :
         {Case{30, ui::kModShift, "!"}, Case{46, ui::kModShift, "+"}, Case{38, ui::kModShift, "("},
          Case{30, 0, "1"}, Case{46, 0, "="}, Case{38, 0, "9"}}) {
        vc->log.clear();
        EXPECT_TRUE(h.KeyPress(c.usage, c.modifiers));
        // Comparing the whole log also fails if a second command runs for the same press.
        EXPECT_EQ(vc->log, (std::vector<std::string>{c.expected})) << c.usage << " " << c.modifiers;
    }
}
