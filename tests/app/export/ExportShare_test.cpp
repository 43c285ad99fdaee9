// The export menu, its share sheets and the application's activities in the running application,
// with the fake lp, lpstat and xdg-open on PATH.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "app/controls/CalcButton.h"
#include "app/controls/ThemeColor.h"
#include "app/engine/Calculator.h"
#include "app/export/DataExportVisualizer.h"
#include "app/export/ExportActivityMailtext.h"
#include "app/export/ExportActivityPrint.h"
#include "app/export/ExportActivitySaveToPhotos.h"
#include "app/export/ExportClock.h"
#include "app/export/TapeExport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/share/ActivityViewController.h"
#include "platform/share/PrintInteractionController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/PopoverPresentationController.h"
#include "tests/app/AppFixture.h"
#include "tests/platform/share/ShareFixture.h"

namespace {

namespace fs = std::filesystem;
using core::testing::ScopedEnv;
using exports::DataExportVisualizer;
using exports::ExportFormat;

// This moment and the stamp below are the same time, once as seconds and once as it appears in
// file names. They must be changed together, and they agree only while TZ is UTC.
constexpr std::time_t kMoment = 1709647629;  // 2024-03-05 14:07:09 UTC
const std::string kStamp = "2024-03-05 14-07-09";

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Undoes quoted-printable.
std::string DecodeQp(const std::string& body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // A soft line break leaves nothing in the output. It has to be tested before the plain "="
        // case, where std::stoi would throw on "\r\n".
        if (body.compare(i, 3, "=\r\n") == 0) {
            i += 2;
        } else if (body[i] == '=') {
            // "=3D" gives 0x3D, which is "=" again. The index moves on by two here and by one in
            // the loop, past all three characters.
            out += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += body[i];
        }
    }
    return out;
}

// Runs the application with a pinned clock, English texts, fake command-line programs and a
// captured log. The environment members are set before SetUp and restored only after TearDown, so
// the application sees them for its whole run. They can use home_ because the base class is built
// first.
class ExportShare : public apptest::AppFixture {
  protected:
    ScopedEnv tz_{"TZ", std::string("UTC")};
    // The fakes come first in PATH, so they are found before real programs of the same name, while
    // everything else still resolves.
    ScopedEnv path_{"PATH", share::testing::FakesFolder().string() + ":" + ::getenv("PATH")};
    ScopedEnv log_{"SHARE_FAKE_LOG", (home_.path() / "calls").string()};
    // Two printers, Office and Lab; the print tests pick the second by tapping its name in the
    // alert.
    ScopedEnv printers_{"SHARE_FAKE_PRINTERS", std::string("Office Lab")};
    std::vector<std::string> trace_;

    // The clock, the language and the log sink are put in place before Launch, so that starting
    // the application already runs under them.
    void SetUp() override {
        AppFixture::SetUp();
        ::tzset();
        core::Localization::OverrideLanguage("en");
        exports::ExportClock::Set([] { return std::chrono::system_clock::from_time_t(kMoment); });
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        core::Log::SetSink(
            [this](core::Log::Level, std::string_view line) { trace_.emplace_back(line); });
        share::PrintInteractionController::Shared().destinationsTimeout = 5;
        share::PrintInteractionController::Shared().jobTimeout = 5;
        Launch();
        // The calculator alone (a first start shows the scribble pages beside it); the control box
        // with the export button shows once the tape is pulled open.
        RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.calculatoronly", "wait 1",
                "drag display.grip 0 900 0.5", "wait 1"});
    }
    // The base class goes first, so the application closes while the log sink, the clock and the
    // language are still the test's own.
    void TearDown() override {
        AppFixture::TearDown();
        core::Log::SetSink(nullptr);
        exports::ExportClock::Set(nullptr);
        core::Localization::OverrideLanguage(std::nullopt);
    }
    fs::path Documents() const { return home_.path() / "Documents"; }
    // The full path is predictable because the stamp comes from the pinned clock. Two exports of
    // the same format in one test therefore share one path.
    fs::path Tape(const std::string& ext) const {
        return Documents() / ("Tape " + kStamp + "." + ext);
    }
    // Follows the chain of presented controllers to its end. With nothing presented that is the
    // window's root controller, which some tests compare against.
    std::shared_ptr<ui::ViewController> Top() {
        auto top = host_->GetWindow().RootViewController();
        while (top && top->PresentedViewController()) top = top->PresentedViewController();
        return top;
    }
    // Null both when nothing is presented and when something else is on top, such as an alert. An
    // EXPECT_FALSE on it only says that no sheet is on top.
    std::shared_ptr<share::ActivityViewController> Sheet() {
        return std::dynamic_pointer_cast<share::ActivityViewController>(Top());
    }
    std::shared_ptr<ui::AlertController> Alert() {
        return std::dynamic_pointer_cast<ui::AlertController>(Top());
    }
    // Settles once more after half a second of advanced time, so that work set going by the
    // advance can finish too.
    void Settle() {
        host_->Settle(10);
        host_->Advance(0.5);
        host_->Settle(10);
    }
    // The visualizer takes its presenter as a weak pointer, so the shared pointer made here does
    // not keep the screen alive.
    std::shared_ptr<DataExportVisualizer> Visualizer() {
        return std::make_shared<DataExportVisualizer>(
            std::static_pointer_cast<ui::ViewController>(Screen().weak_from_this().lock()));
    }
    std::vector<std::vector<std::string>> Calls() const {
        return share::testing::ReadCalls(home_.path() / "calls");
    }
    // Gives the row identifiers in the order the sheet shows them, or an empty list when no sheet
    // is on top.
    std::vector<std::string> RowIds() {
        std::vector<std::string> ids;
        auto sheet = Sheet();
        if (!sheet) return ids;
        for (auto& a : sheet->ShownActivities())
            ids.push_back(sheet->RowFor(*a)->AccessibilityIdentifier());
        return ids;
    }
    // Adds to the history until it is exactly n lines longer. From an empty history, n = 101 takes
    // 51 calculations, which give 102 lines, and the oldest one is dropped. From 100 lines, n = 1
    // goes to 102 and back to 101, so the content shifts by a line as well.
    void Lines(int n) {
        Calc().History.SetZeroLevelLimit(0);  // every line kept
        const size_t want = Calc().History.History.size() + n;
        for (int i = 1; Calc().History.History.size() < want; ++i)
            Calc().RunScript({"|" + std::to_string(i), "="});
        // A calculation records two lines; the oldest go to hit the count exactly.
        auto& history = Calc().History;
        while (history.History.size() > want) history.History.pop_front();
        // Lines were taken straight out of the container, so the separate count has to be brought
        // back in step by hand.
        history.ZeroLevelCount = static_cast<int64_t>(history.History.size());
    }
};

TEST_F(ExportShare, MenuTitlesAndImagesInOrderAlsoInGerman) {
    auto v = Visualizer();
    // Builds the menu anew on each call, so the calls after the language switch below read the
    // German titles from the same visualizer.
    auto titles = [&] {
        std::vector<std::string> t;
        for (auto& e : v->MenuElements(nullptr)) {
            // std::get throws if an element is not a plain action, so a submenu in this list would
            // fail the test too.
            auto a = std::get<std::shared_ptr<ui::MenuAction>>(e);
            EXPECT_TRUE(a->Image()) << a->Title();
            t.push_back(a->Title() + "|" + a->Identifier());
        }
        return t;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{
                            "Plain Text|export.plainText", "Monospaced Text|export.monospacedText",
                            "PDF|export.pdf", "CSV|export.csv", "Image|export.image"}));
    core::Localization::OverrideLanguage("de");
    EXPECT_EQ(titles()[0], "Reiner Text|export.plainText");
    EXPECT_EQ(titles()[4], "Bild|export.image");
}

TEST_F(ExportShare, EachFormatGivesItsFileAndItsSheet) {
    // The id serves as the end of the menu item's identifier, and rows must match in order. The
    // excluded types and the visible rows are checked apart: "print" is excluded for every format,
    // yet a share.print row is expected for all but CSV.
    struct Case {
        std::string id;
        std::string ext;
        std::vector<std::string> rows;
        std::vector<std::string> excluded;
    } cases[] = {
        {"plainText",
         "txt",
         {"share.mailtext", "share.print", "share.open", "share.showinfolder"},
         {"print"}},
        {"monospacedText",
         "rtf",
         {"share.mailtext", "share.print", "share.open", "share.showinfolder"},
         {"print"}},
        {"pdf", "pdf", {"share.print", "share.open", "share.showinfolder"}, {"print"}},
        {"csv", "csv", {"share.open", "share.showinfolder"}, {"print"}},
        {"image",
         "png",
         {"share.print", "share.savetophotos", "share.open", "share.showinfolder"},
         {"print", "savetocameraroll"}},
    };
    // Puts a calculation on the tape, so that there is something to export.
    RunAll({"type 12+3=", "wait 0.5"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RunAll({"tap cbox.export", "wait 0.5", "tap export." + c.id, "wait 0.5"});
        EXPECT_TRUE(fs::exists(Tape(c.ext)));
        auto sheet = Sheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(RowIds(), c.rows);
        EXPECT_EQ(sheet->ExcludedActivityTypes(), c.excluded);
        ASSERT_EQ(sheet->Items().size(), 1u);
        EXPECT_EQ(sheet->Items()[0].file, Tape(c.ext));
        // At the export button.
        auto pop = sheet->GetPopoverPresentationController();
        EXPECT_EQ(pop->SourceView(), Find("cbox.export"));
        // Closes the sheet, so that the next round can reach the export button again.
        host_->KeyPress(41);  // Escape
        host_->Advance(0.5);
        EXPECT_FALSE(Sheet());
    }
}

TEST_F(ExportShare, ActionSheetAndTheExportAction) {
    auto button = Find("cbox.export");
    ASSERT_TRUE(button);
    EXPECT_TRUE(std::static_pointer_cast<controls::CalcButton>(button)->IsEnabled());
    // Sends the action by name with the button as sender, without a tap. The alert must still be
    // anchored to that button, which is checked below.
    ASSERT_TRUE(ui::Application::Shared()->SendAction("actExportWithSender:", button.get()));
    host_->Advance(0.5);
    auto alert = Alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->GetStyle(), ui::AlertController::Style::kActionSheet);
    EXPECT_TRUE(alert->Title().empty() && alert->Message().empty());
    std::vector<std::string> titles;
    for (auto& a : alert->Actions()) titles.push_back(a->Title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Plain Text", "Monospaced Text", "PDF", "CSV",
                                                "Image", "Cancel"}));
    EXPECT_EQ(alert->Actions().back()->GetStyle(), ui::AlertAction::Style::kCancel);
    EXPECT_EQ(alert->GetPopoverPresentationController()->SourceView(), button);
    host_->Tap({10, 1300});  // outside: Cancel
    host_->Advance(0.5);
    EXPECT_FALSE(Alert());
    // Cancelling must leave no file behind, so nothing may be written before a format is chosen.
    // The folder itself may be missing, and fs::is_empty throws on a missing path, hence the test
    // for existence first.
    EXPECT_TRUE(!fs::exists(Documents()) || fs::is_empty(Documents()));
}

// The presenter is an empty weak pointer from the start, as if the screen had already been
// destroyed. Share has to cope with that, and the root controller must stay on top.
TEST_F(ExportShare, AGonePresenterShowsNothing) {
    auto v = std::make_shared<DataExportVisualizer>(std::weak_ptr<ui::ViewController>());
    v->Share(ExportFormat::kPdf, nullptr);
    host_->Advance(0.5);
    EXPECT_FALSE(Top() != host_->GetWindow().RootViewController());
}

TEST_F(ExportShare, AFailedWriteShowsTheFailureAlertAndNoSheet) {
    // Stays in force to the end of the test, so the export fails at the step that would put the
    // finished file in its place.
    core::AtomicFile::ScopedFailure fail(core::AtomicFile::Step::kRename);
    RunAll({"tap cbox.export", "wait 0.5", "tap export.csv", "wait 0.5"});
    auto alert = Alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Data export failed");
    EXPECT_EQ(alert->Message(), "");
    ASSERT_EQ(alert->Actions().size(), 1u);
    EXPECT_EQ(alert->Actions()[0]->Title(), "OK");
    Run("tap alert.OK");
    Run("wait 0.5");
    // Looked at only after the alert is dismissed, since a sheet that follows it would be a
    // failure as well.
    EXPECT_FALSE(Sheet());
}

// Checks both sides of the limit: 100 lines lead straight to the sheet, 101 lead to a warning
// first and to the sheet after OK.
TEST_F(ExportShare, LongTapesWarnBeforeTheImageSheet) {
    Lines(100);
    auto v = Visualizer();
    v->Share(ExportFormat::kImage, Find("cbox.export"));
    host_->Advance(0.5);
    EXPECT_TRUE(Sheet());  // 100 lines: at once
    host_->KeyPress(41);
    host_->Advance(0.5);
    // The second export writes to the same path, so the old file has to go. Otherwise the check
    // for existence below would pass without a new file.
    fs::remove(Tape("png"));

    Lines(1);
    v->Share(ExportFormat::kImage, Find("cbox.export"));
    host_->Advance(0.5);
    EXPECT_TRUE(fs::exists(Tape("png")));  // made before the warning
    auto alert = Alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Tape Has Been Truncated");
    EXPECT_EQ(alert->Message(), "Export to image is limited to 100 lines.");
    // Keeps the bytes of the truncated image, to compare them with an image of a tape that is
    // short enough by itself.
    const std::string png = ReadFile(Tape("png"));
    Run("tap alert.OK");
    Run("wait 0.5");
    EXPECT_TRUE(Sheet());
    host_->KeyPress(41);
    host_->Advance(0.5);
    // The image is that of a tape holding lines 2 to 101.
    Calc().History.History.pop_front();
    // The moment equals the one the pinned clock gave the first export, so the time cannot make
    // the two images differ.
    exports::ExportOptions o;
    o.moment = std::chrono::system_clock::from_time_t(kMoment);
    o.outputPath = home_.path() / "short.png";
    ASSERT_TRUE(exports::TapeExport::Export(ExportFormat::kImage, Calc(), o));
    // A plain comparison instead of EXPECT_EQ keeps the binary content of both images out of a
    // failure message.
    EXPECT_TRUE(png == ReadFile(home_.path() / "short.png"));
}

// Uses one visualizer for both exports, since the point is that a warning due for the failed image
// does not turn up with the next export. The tape still has 101 lines for the PDF, which must
// bring the sheet without any alert.
TEST_F(ExportShare, AFailedLongImageExportLeavesNoWarningBehind) {
    Lines(101);
    auto v = Visualizer();
    {
        // The failure covers only the call to Share, so the write must take place within it. The
        // PDF export further down runs without the failure.
        core::AtomicFile::ScopedFailure fail(core::AtomicFile::Step::kRename);
        v->Share(ExportFormat::kImage, nullptr);
    }
    host_->Advance(0.5);
    ASSERT_TRUE(Alert());
    EXPECT_EQ(Alert()->Title(), "Data export failed");
    Run("tap alert.OK");
    Run("wait 0.5");
    v->Share(ExportFormat::kPdf, nullptr);
    host_->Advance(0.5);
    EXPECT_FALSE(Alert());
    EXPECT_TRUE(Sheet());
}

// Runs an activity as the sheet would, for a file.
template <class A>
std::shared_ptr<A> RunActivity(const fs::path& file) {
    // Prepare has to come before Perform, as it hands over the file. The callers here drop the
    // returned pointer, so work still pending after Perform cannot count on it.
    auto a = std::make_shared<A>();
    a->Prepare({share::ActivityItem::File(file)});
    a->Perform();
    return a;
}

TEST_F(ExportShare, PrintTable) {
    Documents();
    fs::create_directories(Documents());
    const std::string pdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
    // The length of 16 is needed because the header holds null bytes: without it the string would
    // end after the 8 signature bytes. With the 20 filler bytes the data starts like a PNG but has
    // no image in it.
    const std::string png =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(20, 'x');
    // When prints is false, an alert and no printer call are expected; fit asks for the extra
    // fit-to-page option. Upper.PDF holds the bytes of Tape.pdf plus three that are not valid
    // UTF-8, and must be refused although Tape.pdf prints.
    struct Case {
        std::string name;
        std::string bytes;
        bool prints;
        bool fit;
    } cases[] = {
        {"Tape.txt", "12 + 3 = 15\n", true, false},
        {"Tape.rtf", "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans Mono;}}\\f0\\fs20\\b Tape\\b0\\par 15}",
         true, false},
        {"Tape.pdf", pdf, true, false},
        {"Tape.png", png, true, true},
        {"Upper.PDF", pdf + std::string("\xff\xfe\x00", 3), false, false},
        {"Binary.txt", std::string("\x00\xff\xfe\x80", 4), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the log of the fake programs, so that the calls counted below belong to this
        // case alone.
        fs::remove(home_.path() / "calls");
        const fs::path file = Documents() / c.name;
        ASSERT_TRUE(core::AtomicFile::Write(file, c.bytes));
        RunActivity<exports::ExportActivityPrint>(file);
        Settle();
        auto alert = Alert();
        ASSERT_TRUE(alert);
        if (!c.prints) {
            EXPECT_EQ(alert->Title(), "Cannot Print");
            EXPECT_EQ(alert->Message(), "The file cannot be read.");
            Run("tap alert.OK");
            EXPECT_TRUE(Calls().empty());
            continue;
        }
        EXPECT_EQ(alert->Title(), "Print");
        EXPECT_EQ(alert->Message(), c.name);
        Run("tap alert.Lab");
        Settle();
        auto calls = Calls();
        // Two calls are expected for each printed file. The second is the lp job; the first is not
        // looked at.
        ASSERT_EQ(calls.size(), 2u);
        // Text and RTF are printed from a file made in the cache, while PDF and PNG are passed on
        // as they are. The name of the made file is not known here, so it is taken from the call
        // itself and only its folder is checked.
        const bool ours = c.name.ends_with(".txt") || c.name.ends_with(".rtf");
        // For Tape.png the whole call reads lp -d Lab -t Tape.png -o fit-to-page -- and then the
        // path. The "--" ends the options, so a path can never be taken for one.
        std::vector<std::string> want = {"lp", "-d", "Lab", "-t", c.name};
        if (c.fit) want.insert(want.end(), {"-o", "fit-to-page"});
        want.push_back("--");
        want.push_back(ours ? calls[1].back() : file.string());
        EXPECT_EQ(calls[1], want);
        if (ours) {
            EXPECT_EQ(fs::path(calls[1].back()).parent_path(),
                      home_.path() / "cache/tallivo/print");
        }
        EXPECT_FALSE(Alert());
    }
}

TEST_F(ExportShare, PrintFailuresEndInOneAlert) {
    fs::create_directories(Documents());
    const fs::path file = Documents() / "Tape.pdf";
    ASSERT_TRUE(core::AtomicFile::Write(file, "%PDF"));
    {
        // Hides the fixture's printers for this block only. Afterwards Lab is there again, which
        // the second half needs for its tap.
        ScopedEnv none("SHARE_FAKE_PRINTERS", std::string());
        RunActivity<exports::ExportActivityPrint>(file);
        Settle();
        ASSERT_TRUE(Alert());
        EXPECT_EQ(Alert()->Title(), "Cannot Print");
        EXPECT_EQ(Alert()->Message(), "No printer is set up on this computer.");
        Run("tap alert.OK");
    }
    // Makes the fake lp fail with this text, which must reach the user behind the fixed opening of
    // the message.
    ScopedEnv status("SHARE_FAKE_LP_STATUS", "1");
    ScopedEnv error("SHARE_FAKE_LP_ERROR", "lp: Error - The printer or class does not exist.");
    RunActivity<exports::ExportActivityPrint>(file);
    Settle();
    Run("tap alert.Lab");
    Settle();
    ASSERT_TRUE(Alert());
    EXPECT_EQ(Alert()->Message(),
              "The printer refused the job: lp: Error - The printer or class does not exist.");
}

TEST_F(ExportShare, SaveImage) {
    // Past the state file's save, which the write failure below would make fail too.
    RunAll({"type 12+3=", "wait 3"});
    auto v = Visualizer();
    ASSERT_TRUE(v->Export(ExportFormat::kImage));
    const fs::path png = Tape("png");
    RunActivity<exports::ExportActivitySaveToPhotos>(png);
    Settle();
    // The copy keeps the file name and every byte of the exported image.
    EXPECT_EQ(ReadFile(home_.path() / "Pictures" / png.filename()), ReadFile(png));
    EXPECT_EQ(Top(), host_->GetWindow().RootViewController());  // nothing shown

    // Not a PNG.
    const fs::path text = Documents() / "not.png";
    // The name ends in .png but the content is text, so the refusal has to come from looking at
    // the bytes.
    ASSERT_TRUE(core::AtomicFile::Write(text, "text"));
    RunActivity<exports::ExportActivitySaveToPhotos>(text);
    Settle();
    ASSERT_TRUE(Alert());
    EXPECT_EQ(Alert()->Title(), "Error");
    EXPECT_EQ(Alert()->Message(), "Image cannot be saved to photos.");
    Run("tap alert.OK");

    // A write failure: three trace lines, then the reason.
    {
        core::AtomicFile::ScopedFailure fail(core::AtomicFile::Step::kWrite);
        // Only the lines of the failing attempt may be counted. The block also includes Settle, so
        // the failure still holds if the write comes after Perform returns.
        trace_.clear();
        RunActivity<exports::ExportActivitySaveToPhotos>(png);
        Settle();
    }
    int lines = 0;
    for (auto& t : trace_) lines += t.starts_with("Image save error");
    EXPECT_EQ(lines, 3);
    ASSERT_TRUE(Alert());
    EXPECT_EQ(Alert()->Title(), "Error");
    // The exact reason is left open; it only has to differ from the message for a file that is not
    // an image.
    EXPECT_NE(Alert()->Message(), "Image cannot be saved to photos.");
    Run("tap alert.OK");
}

TEST_F(ExportShare, SaveImageWithoutAccessOffersTheFolder) {
    // Puts a plain file where the folder should be. The folder then cannot be created whatever
    // rights the test runs with, which would not hold for permission bits.
    fs::remove_all(home_.path() / "Pictures");
    ASSERT_TRUE(core::AtomicFile::Write(home_.path() / "Pictures", "in the way"));
    fs::create_directories(Documents());
    const fs::path png = Documents() / "a.png";
    ASSERT_TRUE(core::AtomicFile::Write(
        png, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(20, 'x')));
    RunActivity<exports::ExportActivitySaveToPhotos>(png);
    Settle();
    auto alert = Alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Photo Library Access");
    ASSERT_EQ(alert->Actions().size(), 2u);
    EXPECT_EQ(alert->Actions()[0]->Title(), "Open Settings");
    EXPECT_EQ(alert->Actions()[1]->GetStyle(), ui::AlertAction::Style::kCancel);
    EXPECT_EQ(alert->PreferredAction(), alert->Actions()[0]);
    EXPECT_EQ(alert->Actions()[0]->TitleColor(), controls::ThemeColor("AppTextHl"));
    trace_.clear();
    Run("tap \"alert.Open Settings\"");
    Settle();
    auto calls = Calls();
    ASSERT_FALSE(calls.empty());
    // The folder opened is the home folder, the parent of Pictures.
    EXPECT_EQ(calls.back(), (std::vector<std::string>{"xdg-open", home_.path().string()}));
    EXPECT_NE(std::find(trace_.begin(), trace_.end(), "Settings opened: true"), trace_.end());

    // Without xdg-open nothing happens.
    ScopedEnv noOpener("PATH", (home_.path() / "Documents").string());
    // PATH now names only the Documents folder, which holds nothing but the image, so xdg-open
    // cannot be found.
    RunActivity<exports::ExportActivitySaveToPhotos>(png);
    Settle();
    // Cleared once the alert is up, so that lines logged by the save itself do not count in the
    // check for silence.
    trace_.clear();
    Run("tap \"alert.Open Settings\"");
    Settle();
    EXPECT_TRUE(trace_.empty());
}

TEST_F(ExportShare, OpenAndShowInFolderFailuresAreReported) {
    RunAll({"type 12+3=", "wait 0.5"});
    // An empty folder, used as the whole PATH in the last case so that no xdg-open can be found.
    const fs::path noPrograms = home_.path() / "no-programs";
    fs::create_directories(noPrograms);
    struct Case {
        const char* row;
        std::optional<std::string> path;  // PATH; the fakes first when not given
        std::string message;
    } cases[] = {
        {"share.open", std::nullopt, "No program opens Tape " + kStamp + ".csv."},
        {"share.showinfolder", std::nullopt, "No program opens Documents."},
        {"share.open", noPrograms.string(),
         "Opening files needs xdg-open, which is not installed."},
    };
    // Makes the fake xdg-open fail in the first two cases. The third never gets to run it.
    ScopedEnv fails("SHARE_FAKE_XDG_OPEN_STATUS", std::string("4"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The optional lets a round change PATH only when its case asks for it, and restores it at
        // the end of the round.
        std::optional<ScopedEnv> path;
        if (c.path) path.emplace("PATH", *c.path);
        RunAll({"tap cbox.export", "wait 0.5", "tap export.csv", "wait 0.5",
                std::string("tap ") + c.row});
        Settle();
        auto alert = Alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->Title(), "Cannot Open");
        EXPECT_EQ(alert->Message(), c.message);
        RunAll({"tap alert.OK", "wait 0.5"});
        EXPECT_FALSE(Alert());
    }
}

TEST_F(ExportShare, MailBodies) {
    // Mails the file and returns the decoded body, which starts after the first blank line. The
    // mail folder is emptied beforehand, so the first file found there is the one just made.
    auto mail = [&](const fs::path& file) -> std::string {
        fs::remove_all(home_.path() / "cache/tallivo/mail");
        RunActivity<exports::ExportActivityMailtext>(file);
        Settle();
        for (auto& e : fs::directory_iterator(home_.path() / "cache/tallivo/mail")) {
            std::string m = ReadFile(e.path());
            return DecodeQp(m.substr(m.find("\r\n\r\n") + 4));
        }
        return "";
    };
    // The export uses bare line feeds and the mail uses CRLF, so "a\nb" has to become "a\r\nb"
    // before the two are compared.
    auto crlf = [](std::string s) {
        std::string out;
        for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    RunAll({"type 12+3=", "wait 0.5"});
    auto v = Visualizer();
    auto txt = v->Export(ExportFormat::kPlainText);
    ASSERT_TRUE(txt);
    const std::string text = ReadFile(*txt);
    EXPECT_EQ(
        mail(*txt),
        crlf(std::string(exports::ExportActivityMailtext::kBodyStart) + text + "</pre>") + "\r\n");
    // The comparison above uses the constant itself and would follow any change to it, so its text
    // is pinned here.
    EXPECT_EQ(exports::ExportActivityMailtext::kBodyStart,
              "<pre style=\"font-family: Menlo, monospace;\">");

    auto rtf = v->Export(ExportFormat::kMonospacedText);
    ASSERT_TRUE(rtf);
    const std::string fromRtf = mail(*rtf);
    // The RTF must arrive as its text: no control words, but still the result 15.
    EXPECT_EQ(fromRtf.find("\\rtf"), std::string::npos);
    EXPECT_NE(fromRtf.find("15"), std::string::npos);
    const fs::path upper = Documents() / "Upper.RTF";
    fs::copy_file(*rtf, upper);
    // The same bytes under an upper-case extension are mailed as they stand, with the RTF source
    // visible, so the extension is matched by case.
    EXPECT_NE(mail(upper).find("\\rtf1"), std::string::npos);

    const fs::path angle = Documents() / "angle.txt";
    ASSERT_TRUE(core::AtomicFile::Write(angle, "a<b & c>d</pre>"));
    // Markup characters in the file are escaped, so a "</pre>" in the text cannot end the block
    // early. Only the last one is real.
    EXPECT_NE(mail(angle).find("a&lt;b &amp; c&gt;d&lt;/pre&gt;</pre>"), std::string::npos);

    const fs::path binary = Documents() / "binary.txt";
    ASSERT_TRUE(core::AtomicFile::Write(binary, std::string("\xff\x00\xfe", 3)));
    // Does not go through the mail helper, which removes the folder and then lists it: listing
    // throws if a refused file never led to a new folder.
    RunActivity<exports::ExportActivityMailtext>(binary);
    Settle();
    ASSERT_TRUE(Alert());
    EXPECT_EQ(Alert()->Title(), "Cannot Send Mail");
    EXPECT_EQ(Alert()->Message(), "The file cannot be read.");
}

}  // namespace
