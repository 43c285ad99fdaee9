// The math-OCR client's alerts as the user gets them: presented on the main screen's controller
// in a headless window, their texts on screen, and their buttons closing them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/controls/ThemeColor.h"
#include "app/recognition/Mathpix.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/host/HeadlessHost.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/app/controls/FakeMainScreen.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MathOcrScenarios.h"
#include "tests/support/PumpUntil.h"

namespace recognition {
namespace {

using test::LoopbackServer;
using test::MathOcrScenarios;

// The host is declared before the screen, so the screen goes first at the end of a test. Each test
// gets a new window and a new error count.
struct MathpixAlertTest : ::testing::Test {
    host::HeadlessHost host{host::HostOptions::Sized({800, 600})};
    // Held by pointer so that a test can destroy the main screen while the window lives on.
    std::unique_ptr<controls::testing::FakeMainScreen> screen =
        std::make_unique<controls::testing::FakeMainScreen>();
    int errors = 0;

    MathpixAlertTest() {
        host.SetRootViewController(screen->controller);
        host.RunTurn();
    }
    // The language is process-wide, and the table below switches it.
    ~MathpixAlertTest() override { core::Localization::OverrideLanguage(std::nullopt); }

    // Answers are dropped and errors counted, since only the alerts matter here. An empty config
    // stands for an installation without the service. The error callback holds this fixture, so
    // clients live inside the tests.
    std::shared_ptr<Mathpix> Client(std::optional<MathOcrConfig> config) {
        return std::make_shared<Mathpix>([](const nlohmann::json&) {}, [this] { ++errors; },
                                         std::move(config));
    }
    static MathOcrConfig Config(const LoopbackServer& server) {
        return {"http://127.0.0.1:" + std::to_string(server.Port()), "alert_test_id",
                "alert_test_key", 5};
    }

    // Null when nothing is presented, and also when what is presented is no alert.
    std::shared_ptr<ui::AlertController> Shown() {
        return std::dynamic_pointer_cast<ui::AlertController>(
            screen->controller->PresentedViewController());
    }
    // The texts the shown alert puts on screen above its buttons, top to bottom.
    std::vector<std::string> ShownTexts() {
        std::vector<std::string> texts;
        auto alert = Shown();
        if (!alert) return texts;
        // A std::function because the lambda calls itself for the subviews. Going through them in
        // order puts the title before the message.
        std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
            // The title and message labels carry tags 1 and 2; the check on them leaves out the
            // labels inside the buttons.
            if (auto* label = dynamic_cast<const ui::Label*>(&v);
                label && (v.Tag() == 1 || v.Tag() == 2))
                texts.push_back(label->Text());
            for (const auto& s : v.Subviews()) walk(*s);
        };
        walk(*alert->GetView());
        return texts;
    }
    std::shared_ptr<ui::Button> ShownButton(const std::string& id) {
        auto alert = Shown();
        return alert ? std::dynamic_pointer_cast<ui::Button>(
                           alert->GetView()->FindByAccessibilityIdentifier(id))
                     : nullptr;
    }
    // Presses the button in window coordinates and then gives the alert half a second to close, so
    // callers can check at once that it is gone.
    void Tap(const std::string& id) {
        auto button = ShownButton(id);
        ASSERT_TRUE(button) << id;
        host.Tap(button->ConvertRectTo(button->Bounds(), nullptr).Center());
        host.Advance(0.5);
    }
    // Runs loop turns in real time until `done` (the network answers on its own thread), bounded.
    bool PumpUntil(const std::function<bool()>& done) {
        return test::PumpUntil(done, 10, [this] { host.RunTurn(); });
    }
};

// Each failure that never reaches the network, in English and in German: the alert comes a second
// after the error callback, shows its title and message, and "OK" closes it.
TEST_F(MathpixAlertTest, ErrorAlertShowsItsTextsAndOkClosesIt) {
    // A row fails for one of two reasons: no configuration with a 6 by 6 image, or a configuration
    // with a 0 by 0 image. The configured address is never contacted, because the empty image is
    // refused first.
    struct Case {
        const char* language;
        bool configured;
        int width;
        std::vector<std::string> texts;
        const char* ok;
    };
    const Case cases[] = {
        {"en", false, 6, {Mathpix::kNotSetUpTitle, Mathpix::kNotSetUpMessage}, "OK"},
        {"en",
         true,
         0,
         {"Calculation Unsuccessful",
          "Handwriting transmission to computing service failed. Try again later."},
         "OK"},
        {"de",
         false,
         6,
         {"Mathematikerkennung nicht eingerichtet",
          "Handschrift, die Sie auf dem Notizblock auswählen, wird auf diesem Rechner berechnet. "
          "Fotos brauchen den Mathe-OCR-Dienst dieser Installation, der auch Brüche mit "
          "Bruchstrich, hochgestellte Potenzen und Wurzeln liest; er braucht die Adresse und "
          "Zugangsdaten des Dienstes. Setzen Sie TALLIVO_MATHOCR_URL (https), "
          "TALLIVO_MATHOCR_APP_ID und TALLIVO_MATHOCR_APP_KEY oder tragen Sie „url“, „app_id“ und "
          "„app_key“ in ~/.config/tallivo/mathocr.json ein, die nur Sie lesen dürfen (chmod 600)."},
         "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.configured ? " empty image" : " not configured"));
        // Set before the client makes its alert, so the texts are looked up in the row's language.
        core::Localization::OverrideLanguage(c.language);
        errors = 0;
        auto client =
            Client(c.configured ? std::optional(MathOcrConfig{"http://127.0.0.1:1", "a", "b", 5})
                                : std::nullopt);
        client->ProcessImage(gfx::Bitmap(c.width, c.width), Mathpix::RequestOptions());
        // The error callback has already run when ProcessImage returns; only the alert is delayed.
        EXPECT_EQ(errors, 1);
        // Pins the delay from both sides: nothing at 0.99 s, and the alert is due at 1.00 s.
        host.Advance(0.99);
        EXPECT_FALSE(Shown());
        host.Advance(0.01);
        host.Advance(0.5);  // the alert's own appearance
        auto alert = Shown();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->GetStyle(), ui::AlertController::Style::kAlert);
        EXPECT_EQ(ShownTexts(), c.texts);
        auto ok = ShownButton("alert.OK");
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->CurrentTitle(), c.ok);
        EXPECT_EQ(ok->CurrentTitleColor(),
                  controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
        Tap("alert.OK");
        EXPECT_FALSE(Shown());
        // Checks the window as well, so that no presentation is left behind over the main screen.
        EXPECT_TRUE(host.GetWindow().Presentations().empty());
    }
}

// An answer from the service: the request stays the client's until "OK" on screen lets it go.
TEST_F(MathpixAlertTest, OkOnAServiceErrorEndsItsRequest) {
    LoopbackServer server([](const auto&) { return *MathOcrScenarios::Answer("status-429"); });
    auto client = Client(Config(server));
    client->ProcessImage(gfx::Bitmap(6, 4), Mathpix::RequestOptions());
    // The answer comes over a real connection, so this waits in real time; the alert's delay
    // starts on the host's clock only after that.
    ASSERT_TRUE(PumpUntil([&] { return errors > 0; }));
    // The failed request is kept after the error callback, so the client still counts as busy
    // while its alert is pending or shown.
    EXPECT_TRUE(client->Task);
    // One second of delay and half a second for the alert to appear.
    host.Advance(1.5);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(
        ShownTexts(),
        (std::vector<std::string>{
            "Too Many Requests",
            "You have made too many recognition requests. Wait a few minutes and try again."}));
    Tap("alert.OK");
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(client->Task);
}

// Asked while a request runs: "Let It Be" keeps it, "Run a New One" starts the new one.
TEST_F(MathpixAlertTest, AskRestartTaskOffersBothButtonsOnScreen) {
    // The slow answer keeps a single request running through both questions.
    LoopbackServer server([](const auto&) { return *MathOcrScenarios::Answer("slow"); });
    auto client = Client(Config(server));
    int started = 0;
    // With no request running the call neither asks nor starts anything; the new run is left to
    // the caller.
    client->AskRestartTask([&] { ++started; });
    host.Advance(1.5);
    EXPECT_FALSE(Shown());  // nothing runs, nothing asked

    client->ProcessImage(gfx::Bitmap(6, 4), Mathpix::RequestOptions());
    // The order is deliberate: "Let It Be" must leave the request running, or the second round
    // would have nothing to ask about.
    for (const char* answer : {"alert.Let It Be", "alert.Run a New One"}) {
        SCOPED_TRACE(answer);
        client->AskRestartTask([&] { ++started; });
        host.Advance(1.5);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(ShownTexts(),
                  (std::vector<std::string>{
                      "Calculation In Progress",
                      "Recognition task is already running. Cancel it and run a new one?"}));
        EXPECT_TRUE(ShownButton("alert.Let It Be"));
        EXPECT_TRUE(ShownButton("alert.Run a New One"));
        Tap(answer);
        EXPECT_FALSE(Shown());
        // Holds for both buttons. "Run a New One" only calls the given function, which here just
        // counts, so the old request is still there.
        EXPECT_TRUE(client->Task);
    }
    // One start in all: neither the call without a request nor "Let It Be" ran the function.
    EXPECT_EQ(started, 1);
    // The slow request is still running, so it is ended before the server goes away.
    client->CancelTask();
}

// A program without a main screen gets a warning naming the alert, and nothing is presented.
TEST_F(MathpixAlertTest, WithoutAMainScreenOnlyAWarning) {
    screen.reset();
    // Makes sure that destroying the fake screen also cleared the shared pointer the alert's
    // presentation depends on.
    ASSERT_EQ(controls::MainScreen::Shared(), nullptr);
    std::vector<std::string> warnings;
    auto previous = core::Log::SetSink([&](core::Log::Level level, std::string_view line) {
        if (level == core::Log::Level::kWarning) warnings.emplace_back(line);
    });
    auto client = Client(std::nullopt);
    client->ProcessImage(gfx::Bitmap(6, 4), Mathpix::RequestOptions());
    // Passes the alert's delay, since the main screen is looked for when the alert is due to be
    // shown.
    host.Advance(1.5);
    core::Log::SetSink(previous);
    // The caller still learns of the failure through its callback, even though no alert can be
    // shown.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(host.GetWindow().Presentations().empty());
    bool named = false;
    // Both parts must stand in the same line. Other warnings may be logged as well, so one match
    // among them is enough.
    for (const auto& w : warnings)
        named |= w.find("no main screen") != std::string::npos &&
                 w.find(Mathpix::kNotSetUpTitle) != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace recognition
