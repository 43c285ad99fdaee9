/*
 * Takes the print flow from the printer list to the finished job, with fake lpstat and lp programs
 * in place of the system's. Presenting asks lpstat for destinations and ends in a dialog or
 * directly in a failure; picking a button then cancels or hands the item to lp. The fakes read
 * their answers from environment variables, so a test sets those for lpstat before it presents and
 * those for lp before it picks. The recorded calls show exactly what each program was given. Text
 * is also rendered to PDF and read back through poppler.
 */
#include "platform/share/PrintInteractionController.h"

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-page.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/Localization.h"
#include "platform/core/ScopedLocale.h"
#include "platform/host/HeadlessHost.h"
#include "platform/render/Paper.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "tests/platform/share/ShareFixture.h"
#include "tests/support/PumpUntil.h"

namespace {

using share::PrintInteractionController;
using share::testing::ShareEnv;
using test::PumpUntil;
using Outcome = PrintInteractionController::Outcome;
using Failure = PrintInteractionController::Failure;
namespace fs = std::filesystem;
using core::testing::ScopedEnv;

struct Fixture {
    Fixture() : host(host::HostOptions::Sized({1024, 768})) {
        root = std::make_shared<ui::ViewController>();
        host.SetRootViewController(root);
        host.RunTurn();
        print.SetWindow(host.WindowPtr());
        // Both limits are short so that the cases in which a fake sleeps for 5 seconds fail
        // quickly.
        print.destinationsTimeout = 0.5;
        print.jobTimeout = 0.5;
        print.SetPrintInfo(
            {"Tape 2024-03-05 14-07-09.txt", share::PrintInfo::OutputType::kGeneral});
    }
    // Presents and waits for the dialog or the outcome.
    std::shared_ptr<ui::AlertController> Present() {
        // The callback writes into this fixture, and Present does not clear an earlier result: a
        // test that prints twice with one fixture has to reset it first.
        print.Present(false, [this](const PrintInteractionController::Result& r) { result = r; });
        // Waits for either of the two, because a failure to get destinations brings a result and
        // no dialog.
        PumpUntil([&] { return result || root->PresentedViewController(); });
        host.RunTurn();
        // Null when nothing was presented, which the failure cases check for.
        return std::dynamic_pointer_cast<ui::AlertController>(root->PresentedViewController());
    }
    void Pick(const std::shared_ptr<ui::AlertController>& alert, const std::string& title) {
        // Buttons are found by identifier, not by their visible text, so the title passed in is
        // the English one in any language.
        auto b = alert->GetView()->FindByAccessibilityIdentifier("alert." + title);
        ASSERT_TRUE(b) << title;
        host.Tap(b->ConvertRectTo(b->Bounds(), &host.GetWindow()).Center());
        host.Advance(0.5);
        // Cancel and printing both end in a result, but a print job's comes only after lp has
        // ended or timed out.
        PumpUntil([&] { return result.has_value(); });
    }
    std::vector<std::string> Titles(const ui::AlertController& alert) {
        std::vector<std::string> t;
        for (auto& a : alert.Actions()) t.push_back(a->Title());
        return t;
    }
    // Declared first, so the temporary home is there before the host and the controller are built,
    // and is removed after them.
    ShareEnv env{true};
    host::HeadlessHost host;
    std::shared_ptr<ui::ViewController> root;
    PrintInteractionController print;
    std::optional<PrintInteractionController::Result> result;
};

TEST(Print, DestinationsGiveTheDialogOrAFailure) {
    struct Case {
        const char* name;
        // An absent list points PATH at an empty folder, while an empty list still runs lpstat and
        // gets no printers from it.
        std::optional<std::string> printers;  // nullopt: no lpstat at all
        std::optional<std::string> defaultName;
        const char* sleep;
        // The default leads even when lpstat lists it later: "Office Lab" with Lab as default
        // gives Lab, Office, Cancel. A single printer needs no choice, so its button reads Print
        // instead of its name.
        std::vector<std::string> actions;  // empty: a failure
        Failure failure;
    } cases[] = {
        {"a default and two printers",
         "Lab Office Home",
         std::nullopt,
         nullptr,
         {"Lab", "Office", "Home", "Cancel"},
         Failure::kNone},
        {"the default named apart",
         "Office Lab",
         "Lab",
         nullptr,
         {"Lab", "Office", "Cancel"},
         Failure::kNone},
        {"one printer without a default", "Lab", "", nullptr, {"Print", "Cancel"}, Failure::kNone},
        {"none", "", std::nullopt, nullptr, {}, Failure::kNoPrinter},
        {"lpstat missing", std::nullopt, std::nullopt, nullptr, {}, Failure::kNotInstalled},
        {"asleep past its timeout", "Lab", std::nullopt, "5", {}, Failure::kTimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const fs::path empty = f.env.home.path() / "empty-bin";
        fs::create_directories(empty);
        // Set after the fixture, whose own environment it overrides for this case; it is undone
        // before the fixture goes.
        ScopedEnv path("PATH",
                       c.printers ? share::testing::FakesFolder().string() : empty.string());
        ScopedEnv printers("SHARE_FAKE_PRINTERS", c.printers.value_or(""));
        ScopedEnv def("SHARE_FAKE_DEFAULT", c.defaultName);
        ScopedEnv sleep("SHARE_FAKE_LPSTAT_SLEEP",
                        c.sleep ? std::optional<std::string>(c.sleep) : std::nullopt);
        auto alert = f.Present();
        // No dialog may appear in these cases, and the result must name the reason.
        if (c.actions.empty()) {
            EXPECT_FALSE(alert);
            ASSERT_TRUE(f.result);
            EXPECT_EQ(f.result->outcome, Outcome::kFailed);
            EXPECT_EQ(f.result->failure, c.failure);
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->Title(), "Print");
        EXPECT_EQ(alert->Message(), "Tape 2024-03-05 14-07-09.txt");
        EXPECT_EQ(f.Titles(*alert), c.actions);
        f.Pick(alert, "Cancel");
        ASSERT_TRUE(f.result);
        EXPECT_EQ(f.result->outcome, Outcome::kCancelled);
        auto calls = f.env.Calls();
        ASSERT_EQ(calls.size(), 1u);  // lpstat only: Cancel calls no lp
        EXPECT_EQ(calls[0], (std::vector<std::string>{"lpstat", "-d", "-e"}));
    }
}

TEST(Print, ButtonsKeepTheirEnglishIdentifiersInEveryLanguage) {
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        // Chosen before the dialog is built. In German the visible titles may differ, yet
        // "alert.Print" and "alert.Cancel" must still find their buttons.
        core::Localization::OverrideLanguage(language);
        for (const char* button : {"Print", "Cancel"}) {
            Fixture f;
            ScopedEnv printers("SHARE_FAKE_PRINTERS", std::string("Lab"));
            const fs::path file = f.env.home.path() / "Tape.pdf";
            ASSERT_TRUE(core::AtomicFile::Write(file, "%PDF"));
            f.print.SetPrintingItem(file);
            auto alert = f.Present();
            ASSERT_TRUE(alert);
            f.Pick(alert, button);
            ASSERT_TRUE(f.result) << button;
            EXPECT_EQ(f.result->outcome,
                      std::string(button) == "Print" ? Outcome::kPrinted : Outcome::kCancelled);
        }
    }
    // The override holds for the whole process, so it is lifted for the tests that follow.
    core::Localization::OverrideLanguage(std::nullopt);
}

TEST(Print, LpGetsOneAbsolutePathAfterTheOptions) {
    struct Case {
        const char* name;
        std::string fileName;
        std::string bytes;
        // Whether lp is told to scale the item to the page: expected for the image, not for the
        // PDFs.
        bool fit;
    } cases[] = {
        {"a PDF", "Tape.pdf", "%PDF-1.5\n", false},
        {"a PNG", "Tape.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), true},
        {"a leading dash", "-o page-ranges=1.pdf", "%PDF", false},
        {"blanks and a semicolon", "a b; rm -rf x.pdf", "%PDF", false},
        {"shell words", "$(touch p) `q` 'r' \"s\".pdf", "%PDF", false},
        {"a newline", "two\nlines.pdf", "%PDF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ScopedEnv printers("SHARE_FAKE_PRINTERS", "Office Lab");
        const fs::path file = f.env.home.path() / c.fileName;
        ASSERT_TRUE(core::AtomicFile::Write(file, c.bytes));
        f.print.SetPrintingItem(file);
        f.print.SetPrintInfo({c.fileName, share::PrintInfo::OutputType::kGeneral});
        auto alert = f.Present();
        ASSERT_TRUE(alert);
        // The second of two printers, so -d has to carry the picked name and not simply the first
        // in the list.
        f.Pick(alert, "Lab");
        ASSERT_TRUE(f.result);
        EXPECT_EQ(f.result->outcome, Outcome::kPrinted);
        auto calls = f.env.Calls();
        ASSERT_EQ(calls.size(), 2u);
        // The job title is an argument of its own after -t, so one that starts with a dash or
        // holds blanks or a newline still arrives whole.
        std::vector<std::string> want = {"lp", "-d", "Lab", "-t", c.fileName};
        if (c.fit) {
            want.push_back("-o");
            want.push_back("fit-to-page");
        }
        // Ends the options: whatever follows is a file name to lp. The path is absolute and so
        // starts with a slash, even for the file called "-o page-ranges=1.pdf".
        want.push_back("--");
        want.push_back(file.string());
        EXPECT_EQ(calls[1], want);
        EXPECT_TRUE(fs::exists(file));  // the item itself is never removed
    }
}

TEST(Print, AFormatterBecomesAOneInchPdfThatIsGoneAfterLp) {
    for (const char* locale : {"C", "en_US.UTF-8"}) {
        SCOPED_TRACE(locale);
        core::ScopedLocale scoped(locale);
        Fixture f;
        ScopedEnv printers("SHARE_FAKE_PRINTERS", "Lab");
        gfx::AttributedString::Attributes mono;
        mono.font = gfx::Font::Monospaced(10);
        gfx::AttributedString text("Tape\n12 + 3 = 15", mono);
        auto bytes = PrintInteractionController::RenderText(text);
        ASSERT_TRUE(bytes);
        // Poppler reads from this buffer without copying it, so bytes must outlive the document;
        // being declared earlier, it does.
        std::unique_ptr<poppler::document> doc(
            poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size())));
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pages(), 1);
        std::unique_ptr<poppler::page> page(doc->create_page(0));
        const gfx::Size paper = gfx::Paper::Default();
        EXPECT_NEAR(page->page_rect().width(), paper.width, 0.5);
        EXPECT_NEAR(page->page_rect().height(), paper.height, 0.5);
        auto boxes = page->text_list();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].text().to_latin1(), "Tape");
        // The first word starts at the left margin, give or take a point.
        EXPECT_NEAR(boxes[0].bbox().left(), PrintInteractionController::kMargin, 1);
        // Boxes are measured from the top of the page. The first line must begin between 1 point
        // above the margin and 14 below it, which leaves room for the space above 10-point
        // letters.
        EXPECT_GE(boxes[0].bbox().top(), PrintInteractionController::kMargin - 1);
        EXPECT_LT(boxes[0].bbox().top(), PrintInteractionController::kMargin + 14);

        // lp's answer in every way: the PDF of our own is gone afterwards.
        struct Way {
            const char* status;
            const char* sleep;
            Outcome outcome;
        } ways[] = {{"0", nullptr, Outcome::kPrinted},
                    {"1", nullptr, Outcome::kFailed},
                    {"0", "5", Outcome::kFailed}};
        for (const auto& w : ways) {
            // The fixture is shared by all three ways; an old result would end the wait in Present
            // before the new dialog is up.
            f.result.reset();
            ScopedEnv status("SHARE_FAKE_LP_STATUS", w.status);
            ScopedEnv sleep("SHARE_FAKE_LP_SLEEP",
                            w.sleep ? std::optional<std::string>(w.sleep) : std::nullopt);
            // Given again in each round, since the PDF of the round before is gone.
            f.print.SetPrintFormatter(text);
            auto alert = f.Present();
            ASSERT_TRUE(alert);
            f.Pick(alert, "Print");
            ASSERT_TRUE(f.result);
            EXPECT_EQ(f.result->outcome, w.outcome);
            const auto calls = f.env.Calls();
            // Calls pile up over the rounds, so the last one is this round's lp, and its last
            // argument is the file it was to print.
            const fs::path ours = calls.back().back();
            EXPECT_EQ(ours.parent_path(), f.env.home.path() / "cache/tallivo/print");
            EXPECT_FALSE(fs::exists(ours));
        }
    }
}

TEST(Print, LpsRefusalCarriesItsLine) {
    Fixture f;
    ScopedEnv printers("SHARE_FAKE_PRINTERS", "Lab");
    ScopedEnv status("SHARE_FAKE_LP_STATUS", "1");
    ScopedEnv error("SHARE_FAKE_LP_ERROR", "lp: Error - The printer or class does not exist.");
    const fs::path file = f.env.home.path() / "a.pdf";
    ASSERT_TRUE(core::AtomicFile::Write(file, "%PDF"));
    f.print.SetPrintingItem(file);
    // The variables are already set here, because this one line runs both lpstat and lp.
    f.Pick(f.Present(), "Print");
    ASSERT_TRUE(f.result);
    EXPECT_EQ(f.result->failure, Failure::kRefused);
    // The detail is lp's error line without a line end.
    EXPECT_EQ(f.result->detail, "lp: Error - The printer or class does not exist.");
}

TEST(Print, ParsesLpstatInTheCLocale) {
    using P = PrintInteractionController;
    // The default moves to the front and is not repeated where the list names it again: Office,
    // Lab with default Lab becomes Lab, Office.
    EXPECT_EQ(P::ParseDestinations("system default destination: Lab\nOffice\nLab\n"),
              (std::vector<std::string>{"Lab", "Office"}));
    // The line about a missing default is recognised by its English wording, hence the C locale,
    // and must not turn into a printer's name.
    EXPECT_EQ(P::ParseDestinations("no system default destination\nA\nB\n"),
              (std::vector<std::string>{"A", "B"}));
    // That line alone yields an empty list.
    EXPECT_TRUE(P::ParseDestinations("no system default destination\n").empty());
}

}  // namespace
