// The recognition coordinator with the confirmation popover on a headless window: the main screen
// is the controls' stand-in with a real calculator, the math-OCR service the loopback server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/layout/Layout.h"
#include "app/recognition/ApplyAsciimathPopoverController.h"
#include "app/recognition/ApplyAsciimathScreen.h"
#include "app/recognition/CalcVision.h"
#include "app/recognition/Mathpix.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryPasteboard.h"
#include "platform/host/HeadlessHost.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextView.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"
#include "tests/platform/core/TempDir.h"
#include "tests/support/HandwritingFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MathOcrScenarios.h"

namespace recognition {
namespace {

using nlohmann::json;
using test::LoopbackServer;

// Headers for replies built from AnswerOf, so the client receives the body labelled as JSON.
const std::vector<std::pair<std::string, std::string>> kJson = {
    {"Content-Type", "application/json"}};

// An answer whose "data" holds these AsciiMath values.
std::string AnswerOf(const std::vector<std::string>& values) {
    // The "text" field holds a word no test expects, so a coordinator that fell back to it instead
    // of joining "data" would show up at once. AnswerOf({"2 +", "+3"}) gives two asciimath entries
    // in that order.
    json data = json::array();
    for (const auto& v : values) data.push_back({{"type", "asciimath"}, {"value", v}});
    return json{{"text", "ignored"}, {"data", data}}.dump();
}

// Hands out what the test says, when the test says so.
struct TestPicker : ui::ImagePickerController {};

// Sets up process-wide state for each test: language, pasteboard, log sink, display view, picker
// factory and storyboards. The members exist before the constructor body runs, which matters
// because the log sink writes into warnings and the host needs the screen's controller.
class CalcVisionTest : public controls::testing::ControlsTest {
  protected:
    CalcVisionTest() {
        core::Localization::OverrideLanguage("en");
        core::Pasteboard::SetGeneral(pasteboard);
        // Keeps every line above trace level. The lambda holds this fixture, so the destructor has
        // to put the previous sink back before warnings is destroyed.
        previousSink_ = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level != core::Log::Level::kTrace) warnings.emplace_back(line);
        });
        host.SetRootViewController(screen.controller);
        // The display the popover points at.
        auto display = std::make_shared<ui::Label>();
        display->SetFrame({100, 40, 800, 120});
        screen.controller->GetView()->AddSubview(display);
        screen.displayLabel = display;
        layout::Layout::SetView(layout::ViewRef::kDisplayView, display);
        RegisterApplyAsciimathScreen();
        host.RunTurn();
    }
    // The order matters: what is still shown is dismissed without animation, pending work settles,
    // and two more seconds let delayed alerts come due while the factory, sink and pasteboard are
    // still the test's own. Only then is the global state put back.
    ~CalcVisionTest() override {
        if (auto shown = screen.controller->PresentedViewController()) shown->Dismiss(false);
        host.Settle(5);
        host.Advance(2);
        ui::ImagePickerController::SetFactory({});
        ui::Storyboard::ResetForTests();
        core::Log::SetSink(previousSink_);
        core::Pasteboard::SetGeneral(nullptr);
        core::Localization::OverrideLanguage(std::nullopt);
    }

    // Points the configuration at a server (its variables for the coordinator's own client).
    void Configure(const LoopbackServer& server) {
        // The optionals are filled here because only some tests want a service. The tests call
        // this before CalcVision::Make.
        url.emplace("TALLIVO_MATHOCR_URL", "http://127.0.0.1:" + std::to_string(server.Port()));
        id.emplace("TALLIVO_MATHOCR_APP_ID", "test_app");
        key.emplace("TALLIVO_MATHOCR_APP_KEY", "0123abcd");
    }

    // Whatever the main screen's controller presents, be it popover, alert or picker; null when
    // nothing is presented.
    std::shared_ptr<ui::ViewController> Shown() {
        return screen.controller->PresentedViewController();
    }
    // Null both when nothing is shown and when something else is, so a failed Popover() does not
    // prove an empty screen. Tests that mean an empty screen ask Shown().
    std::shared_ptr<ApplyAsciimathPopoverController> Popover() {
        return std::dynamic_pointer_cast<ApplyAsciimathPopoverController>(Shown());
    }
    std::shared_ptr<ui::AlertController> Alert() {
        return std::dynamic_pointer_cast<ui::AlertController>(Shown());
    }
    // Taps through the window as a finger would, so the view must really be reachable at its
    // place. A failed ASSERT leaves only this helper; the calling test runs on and fails at its
    // next expectation.
    void TapId(const std::string& identifier) {
        auto shown = Shown();
        ASSERT_TRUE(shown);
        auto view = shown->GetView()->FindByAccessibilityIdentifier(identifier);
        ASSERT_TRUE(view) << identifier;
        // A null target converts to window coordinates, which are the ones the host's tap takes.
        host.Tap(view->ConvertRectTo(view->Bounds(), nullptr).Center());
    }
    std::string DisplayText() { return screen.calc->Display.DisplayText(); }

    // Sends an image and waits (in real time, the clock standing) for the answer to arrive.
    void SendAndSettle(CalcVision& vision) {
        // The picture is blank because the loopback server answers with a scripted reply whatever
        // it is sent.
        vision.ProcessImage(gfx::Bitmap(40, 20));
        // Callers still have to advance the host's clock afterwards, since the popover's reveal
        // and the alerts run on it.
        ASSERT_TRUE(host.Settle(10));
    }

    std::shared_ptr<core::MemoryPasteboard> pasteboard = std::make_shared<core::MemoryPasteboard>();
    host::HeadlessHost host{host::HostOptions::Sized({1024, 768})};
    controls::testing::FakeMainScreen screen;
    std::vector<std::string> warnings;
    std::optional<core::testing::ScopedEnv> url, id, key;
    // Takes the service's address out of the environment for every test, so one that never calls
    // Configure is unconfigured even on a machine where the variable is set.
    core::testing::ScopedEnv noUrl{"TALLIVO_MATHOCR_URL", std::nullopt};
    core::Log::Sink previousSink_;
};

// Needs no window or server, as the join is a static function of the JSON answer alone.
TEST(CalcVisionJoin, AsciiMathValuesJoinWithOneRepeatedCodePointDropped) {
    struct Case {
        const char* name;
        json answer;
        std::string joined;
    };
    const json a1 = {{"type", "asciimath"}, {"value", "2+3"}};
    // When one value ends with the code point the next begins with, one of the two is dropped:
    // "2+3" and "3*4" share the 3 and give "2+3*4", while "2+" and "3" share nothing. In UTF-8 "²"
    // is two bytes, so comparing last byte with first byte would miss the repeat and give "x²²+1".
    // Malformed entries are skipped one by one, and "text" is used only when the join yields
    // nothing and it is a string.
    const Case cases[] = {
        {"last equals first", {{"data", {a1, {{"type", "asciimath"}, {"value", "3*4"}}}}}, "2+3*4"},
        {"operator seam",
         {{"data",
           {{{"type", "asciimath"}, {"value", "2+"}}, {{"type", "asciimath"}, {"value", "3"}}}}},
         "2+3"},
        {"code points, not bytes",
         {{"data",
           {{{"type", "asciimath"}, {"value", "x²"}}, {{"type", "asciimath"}, {"value", "²+1"}}}}},
         "x²+1"},
        {"other types skipped", {{"data", {{{"type", "latex"}, {"value", "9"}}, a1}}}, "2+3"},
        {"text when nothing joined",
         {{"text", "1 + 2"}, {"data", {{{"type", "latex"}, {"value", "x"}}}}},
         "1 + 2"},
        {"neither", {{"data", json::array()}}, ""},
        {"data no list", {{"data", a1}, {"text", "7"}}, "7"},
        {"entries no objects, type 1, value 2",
         {{"data",
           {"2+3", 5, {{"type", 1}, {"value", "4"}}, {{"type", "asciimath"}, {"value", 2}}, a1}}},
         "2+3"},
        {"text no text", {{"text", 5}}, ""},
        {"answer no object", json::array({a1}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcVision::JoinedAsciiMath(c.answer), c.joined) << c.name;
}

TEST_F(CalcVisionTest, WaitingPopoverThenTheAnswerRevealedAndCalculatedAsShown) {
    // The shared "+" is dropped, so the join gives "2 +3". The popover is later expected to show
    // "2+3" without the space, which is the printed reading and not the joined string.
    LoopbackServer server([](const auto&) {
        return LoopbackServer::Reply(200, AnswerOf({"2 +", "+3"}), kJson);
    });
    Configure(server);
    auto vision = CalcVision::Make(true, false);
    EXPECT_TRUE(vision->UsesMathService());
    vision->ProcessImage(gfx::Bitmap(40, 20));
    // Waiting at once: no loop turn has run, so no answer can have come.
    auto popover = Popover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(vision->AsciimathController, popover);
    // The popover hands out weak references to its views. Locking them once keeps the same views
    // for the checks before and after the answer.
    auto text = popover->ExpressionView.lock();
    auto spinner = popover->Spinner.lock();
    auto button = popover->CalculateBtn.lock();
    ASSERT_TRUE(text && spinner && button);
    auto bar = popover->NavBar.lock();
    ASSERT_TRUE(bar && bar->HairlineImage());
    EXPECT_TRUE(bar->HairlineImage()->GetSize().IsEmpty());  // no line under the bar
    EXPECT_EQ(text->Text(), "");
    EXPECT_EQ(text->Alpha(), 0);
    EXPECT_TRUE(spinner->IsAnimating());
    EXPECT_FALSE(spinner->IsHidden());
    EXPECT_FALSE(button->IsEnabled());

    // Lets the reply arrive in real time; the reveal animation starts moving only with the Advance
    // calls below.
    ASSERT_TRUE(host.Settle(10));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Popover(), popover);  // filled in place
    // The reveal has two stages. By 0.16 s the button works and the spinner has stopped; by 0.41 s
    // in total the text is opaque and the spinner hidden.
    host.Advance(0.16);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_FALSE(spinner->IsAnimating());
    host.Advance(0.25);
    EXPECT_EQ(text->Text(), "2+3");
    EXPECT_EQ(text->Alpha(), 1);
    EXPECT_TRUE(spinner->IsHidden());

    // Gives the calculator content of its own first, so the 5 below has to come from the popover's
    // 2+3.
    screen.calc->RunScript({"|7"});
    TapId("asciimath.calculate");
    // The mark is set by the tap itself, before the closing animation has had any time.
    EXPECT_TRUE(popover->DismissedByCalculate);
    host.Advance(0.5);
    EXPECT_FALSE(Shown());
    // The coordinator lets go of its popover once it has closed, so a later request starts with
    // none.
    EXPECT_FALSE(vision->AsciimathController);
    EXPECT_EQ(DisplayText(), "5");
    EXPECT_GT(screen.refreshes, 0);
}

// The printed form of some readings does not read back to the same keys; an unchanged text is
// calculated from what was recognised, an edited one from the edit.
TEST_F(CalcVisionTest, UnchangedTextCalculatesTheRecognisedReadingAnEditTheEdit) {
    // The pointer tells the cases apart: nullptr leaves the text alone, while "" is an edit that
    // empties it.
    struct Case {
        const char* edit;  // none: unchanged
        std::string display;
    };
    // Unchanged, the inverse sine of 0.5 gives 30, an angle in degrees. The edit 2*(3+4) gives 14,
    // and an emptied text gives 0 instead of falling back to the recognised reading.
    const Case cases[] = {{nullptr, "30"}, {"2*(3+4)", "14"}, {"", "0"}};
    LoopbackServer server(
        [](const auto&) { return LoopbackServer::Reply(200, AnswerOf({"sin^(-1)(0.5)"}), kJson); });
    Configure(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit ? c.edit : "unchanged");
        // A new coordinator for each case, so no reading is carried over from the one before.
        auto vision = CalcVision::Make(true, false);
        SendAndSettle(*vision);
        host.Advance(0.5);
        auto popover = Popover();
        ASSERT_TRUE(popover);
        auto text = popover->ExpressionView.lock();
        ASSERT_TRUE(text);
        EXPECT_NE(text->Text(), "sin^(-1)(0.5)");  // shown as printed
        if (c.edit) text->SetText(c.edit);
        // Called directly, as the tap on the button is covered by the test above. The text must be
        // edited before this, because it is compared with the shown reading here.
        popover->Calculate();
        host.Advance(0.5);
        EXPECT_EQ(DisplayText(), c.display);
        EXPECT_FALSE(Shown());
    }
}

TEST_F(CalcVisionTest, WithoutConfigurationOnlyTheClientsAlertAppears) {
    auto vision = CalcVision::Make(true, false);
    vision->ProcessImage(gfx::Bitmap(40, 20));
    // Looks at 0.0, 0.1 and so on up to 0.8 s and leaves the clock at 0.9 s, short of the one
    // second the client's alert waits.
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(Shown()) << i;  // no popover at any moment
        host.Advance(0.1);
    }
    // Brings the clock to 1.1 s, just past the alert's delay.
    host.Advance(0.2);
    auto alert = Alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), Mathpix::kNotSetUpTitle);
    EXPECT_FALSE(vision->AsciimathController);
}

// The cut is at the first "=", so "1=2=3" leaves "1", and "=7" leaves an empty expression. Text
// without an "=" is kept whole.
TEST(CalcVisionHandwriting, TheExpressionIsTheTextBeforeItsEquals) {
    struct Case {
        const char* text;
        const char* expression;
    };
    // clang-format off
    const Case cases[] = {
        {"12+3", "12+3"}, {"12+3=", "12+3"}, {"12+3=?", "12+3"}, {"12+3=15", "12+3"},
        {"1=2=3", "1"}, {"=7", ""}, {"", ""},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(CalcVision::HandwrittenExpression(c.text), c.expression) << c.text;
}

// What the handwriting recognizer reads of a sum is shown as the service's answer is, and its
// Calculate replays it on the calculator.
TEST_F(CalcVisionTest, HandwrittenSumsAreShownAndCalculated) {
    // Each row follows one reading from recognizer to popover to display. Signs are brought to the
    // calculator's form first: "7:8" is shown as "7/8" and gives 0.875, the letter in "6x7" counts
    // as a times sign, and the typographic minus in "96−18" becomes a plain one.
    struct Case {
        const char* read;
        const char* shown;
        const char* display;
    };
    // clang-format off
    const Case cases[] = {
        {"12+3", "12+3", "15"},         {"6×7", "6*7", "42"},        {"96-18", "96-18", "78"},
        {"7÷8", "7/8", "0.875"},        {"2×(3+4)", "2*(3+4)", "14"}, {"1.5+2.25", "1.5+2.25", "3.75"},
        {"12+3=", "12+3", "15"},        {"12+3=?", "12+3", "15"},    {"6x7", "6*7", "42"},
        {"7:8", "7/8", "0.875"},        {"96−18", "96-18", "78"},
    };
    // clang-format on
    auto vision = CalcVision::Make(false, false);
    // One coordinator serves all rows, so each must leave it ready for the next: popover closed,
    // earlier expression gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        // Enters where the recognizer's callback would, so neither strokes nor a model are needed.
        vision->MathStrokesProcessed(c.read);
        host.Advance(0.5);
        auto popover = Popover();
        ASSERT_TRUE(popover);
        auto text = popover->ExpressionView.lock();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Text(), c.shown);
        popover->Calculate();
        host.Advance(0.5);
        EXPECT_EQ(DisplayText(), c.display);
        EXPECT_FALSE(Shown());
    }
}

// Without a service the strokes are read here: the popover waits at once, then shows the
// reading; nothing is sent. A popover closed before the reading stays closed, and a selection
// without ink is told.
TEST_F(CalcVisionTest, WithoutAServiceStrokesAreReadOnThisMachine) {
    std::string written;
    auto strokes = ink::testing::HandwritingFixture(
        std::string(TALLIVO_SOURCE_DIR) + "/tests/fixtures/handwriting/expression.json", &written);
    ASSERT_FALSE(strokes.empty());
    // Pins what the fixture holds, because the expected "3*(4+5)" and 27 below are written for
    // just this expression.
    ASSERT_EQ(written, "3×(4+5)");
    auto vision = CalcVision::Make(true, true);
    // No Configure call was made, so the strokes take the local path.
    EXPECT_FALSE(vision->UsesMathService());
    vision->ProcessStrokes(strokes);
    auto popover = Popover();
    ASSERT_TRUE(popover);
    EXPECT_FALSE(popover->defExpr);  // waiting
    ASSERT_TRUE(host.Settle(10));
    host.Advance(0.5);
    EXPECT_EQ(Popover(), popover);
    auto text = popover->ExpressionView.lock();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "3*(4+5)");
    // The client never started a request.
    EXPECT_FALSE(vision->Mpx->Task);
    TapId("asciimath.calculate");
    host.Advance(0.5);
    EXPECT_EQ(DisplayText(), "27");
    EXPECT_FALSE(Shown());

    vision->ProcessStrokes(strokes);
    ASSERT_TRUE(Popover());
    // No loop turn runs between sending and closing, so the reading is certain to find its popover
    // already dismissed.
    Popover()->Dismiss(true);  // as its close button does, before the reading is back
    ASSERT_TRUE(host.Settle(10));
    // Long enough for a popover or a delayed alert to show itself if the late reading caused one.
    host.Advance(1.5);
    EXPECT_FALSE(Shown());

    // No strokes at all still goes through the recognizer, whose empty-area message comes back
    // under the calculation's title. The copy path uses another title for the same message.
    vision->ProcessStrokes({});
    ASSERT_TRUE(host.Settle(10));
    host.Advance(0.5);
    EXPECT_FALSE(vision->AsciimathController);
    auto alert = Alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Calculation Unsuccessful");
    EXPECT_EQ(alert->Message(), "It looks like you have selected an empty area.");
}

TEST_F(CalcVisionTest, ServiceErrorClosesThePopoverBeforeTheAlert) {
    LoopbackServer server(
        [](const auto&) { return *test::MathOcrScenarios::Answer("status-429"); });
    Configure(server);
    auto vision = CalcVision::Make(true, false);
    SendAndSettle(*vision);
    // Half a second is enough for the popover to go but too short for the alert, which would
    // otherwise have to be presented over a popover still on screen.
    host.Advance(0.5);
    EXPECT_FALSE(Popover());
    EXPECT_FALSE(vision->AsciimathController);
    // 1.1 s after the answer in all, past the client's one second delay.
    host.Advance(0.6);
    EXPECT_TRUE(Alert());
}

TEST_F(CalcVisionTest, ClosingTheWaitingPopoverCancelsTheRequestSilently) {
    LoopbackServer server([](const auto&) { return *test::MathOcrScenarios::Answer("slow"); });
    Configure(server);
    auto vision = CalcVision::Make(true, false);
    vision->ProcessImage(gfx::Bitmap(40, 20));
    host.Advance(0.5);
    // Shows that a request is really running; otherwise its absence after closing would prove
    // nothing.
    ASSERT_TRUE(vision->Mpx->Task);
    TapId("asciimath.close");
    host.Advance(0.5);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(vision->Mpx->Task);
    EXPECT_TRUE(host.Settle(10));
    // Outlasts the alert's delay, so an alert queued by the cancelled request would be seen.
    host.Advance(2);
    EXPECT_FALSE(Shown());  // no alert, no popover
}

// The receiver is good for one text: "34" goes to it and uses it up, and "56" then lands on the
// pasteboard as "12" did before it was set.
TEST_F(CalcVisionTest, RecognisedTextGoesToTheReceiverOnceElseToThePasteboard) {
    auto vision = CalcVision::Make(false, false);
    vision->DIStrokesProcessed("12");
    EXPECT_EQ(pasteboard->String(), "12");

    std::vector<std::string> received;
    vision->DIStrokesRecognizedHandler = [&](const std::string& text) { received.push_back(text); };
    vision->DIStrokesProcessed("34");
    vision->DIStrokesProcessed("56");
    EXPECT_EQ(received, std::vector<std::string>{"34"});
    EXPECT_EQ(pasteboard->String(), "56");

    // An error drops the receiver uncalled and says so.
    vision->DIStrokesRecognizedHandler = [&](const std::string& text) { received.push_back(text); };
    // Had the receiver stayed set, the next copy would go to a receiver whose request had already
    // failed.
    vision->DIProcessError("It looks like you have selected an empty area.");
    EXPECT_FALSE(vision->DIStrokesRecognizedHandler);
    host.Advance(0.5);
    auto alert = Alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Cannot Be Copied");
    EXPECT_EQ(alert->Message(), "It looks like you have selected an empty area.");
    EXPECT_EQ(received, std::vector<std::string>{"34"});
}

TEST_F(CalcVisionTest, PickedPhotoIsSentNoPhotoIsSaidAndARunningRequestIsAskedAbout) {
    LoopbackServer server([](const auto&) { return *test::MathOcrScenarios::Answer("slow"); });
    Configure(server);
    // Keeps each picker the coordinator asks the factory for, so the size of the list tells how
    // often one was opened.
    std::vector<std::shared_ptr<TestPicker>> pickers;
    ui::ImagePickerController::SetFactory([&] {
        pickers.push_back(std::make_shared<TestPicker>());
        return pickers.back();
    });
    auto vision = CalcVision::Make(true, false);

    // No image: "No photo".
    vision->PickPhoto();
    host.Advance(0.5);
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_EQ(Shown(), pickers[0]);
    EXPECT_TRUE(pickers[0]->allowsEditing);
    pickers[0]->Finish({});
    host.Advance(0.5);
    auto alert = Alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "No photo");
    EXPECT_EQ(alert->Message(), "No photo was shot");
    // The controller has to be free again before the next picker can be presented on it.
    alert->Dismiss(false);
    host.Advance(0.5);

    // An edited image is sent, and waits in the popover.
    vision->PickPhoto();
    host.Advance(0.5);
    ASSERT_EQ(pickers.size(), 2u);
    pickers[1]->Finish({std::make_shared<gfx::Bitmap>(30, 30)});
    // Waits in real time until the request has reached the server, whose slow answer keeps it
    // running for the rest of the test.
    ASSERT_TRUE(server.WaitForRequests(1, 5));
    host.Advance(0.5);
    EXPECT_TRUE(vision->Mpx->Task);
    EXPECT_TRUE(Popover());

    // While it runs, the question comes first; "Run a New One" opens the picker.
    vision->PickPhoto();
    host.Advance(1.5);
    // Still two pickers: the question holds the new one back until it is answered.
    EXPECT_EQ(pickers.size(), 2u);
    alert = Alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Calculation In Progress");
    // An alert button's identifier is "alert." followed by its title.
    TapId("alert.Run a New One");
    host.Advance(0.5);
    EXPECT_EQ(pickers.size(), 3u);
}

}  // namespace
}  // namespace recognition
