// A scribble page's exports: real page views over a store in a temporary folder.
#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/controls/AppHaptics.h"
#include "app/controls/SoundManager.h"
#include "app/export/ExportClock.h"
#include "app/export/ScribblePadExportVisualizer.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/recognition/CalcVision.h"
#include "app/scribble/PencilDrawingArea.h"
#include "app/scribble/ScribblePadView.h"
#include "app/scribble/ScribblePageView.h"
#include "app/scribble/ScribbleServices.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/AlertController.h"
#include "tests/app/scribble/PagesTestSupport.h"
#include "tests/support/HandwritingFixture.h"

namespace {

namespace fs = std::filesystem;
using exports::ScribblePadExportVisualizer;
using Format = exports::ExportFormat;

constexpr std::time_t kMoment = 1709647629;  // 2024-03-05 14:07:09 UTC

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Fixture for exports from the page strip. It points the program's home at the temporary folder
// and fixes the clock and time zone, so that an exported file has a predictable path.
class ScribbleExport : public scribble::testing::PagesTest {
  protected:
    core::testing::ScopedEnv home_{"TALLIVO_HOME", dir.path().string()};
    core::testing::ScopedEnv tz_{"TZ", std::string("UTC")};

    // The environment members are initialised before this body, so tzset and the reload of the
    // defaults already see the temporary home and UTC.
    ScribbleExport() {
        ::tzset();
        exports::ExportClock::Set([] { return std::chrono::system_clock::from_time_t(kMoment); });
        core::UserDefaults::ReloadStandard();
    }
    ~ScribbleExport() override {
        exports::ExportClock::Set(nullptr);
        ::tzset();
    }
    // Takes the page that is current at the time of the call. MakeStrip has to run first, since
    // strip is dereferenced here.
    std::shared_ptr<ScribblePadExportVisualizer> Visualizer() {
        auto v = std::make_shared<ScribblePadExportVisualizer>(screen.controller);
        v->dataSource = strip->CurrentPage;
        return v;
    }
    // The page holds its area weakly, so the result is null once the area is gone. Draw relies on
    // a live one.
    std::shared_ptr<scribble::PencilDrawingArea> Area() {
        return strip->CurrentPage->DrawingArea.lock();
    }
    // A stroke from (x0, y0) to (x1, y1) in drawing units.
    void Draw(std::vector<std::array<float, 4>> lines) {
        // Each array becomes a two-point black stroke of width 4, and they are all set together as
        // one drawing.
        ink::Drawing d;
        for (auto& l : lines)
            d.Append(ink::Stroke(
                ink::Ink::Pen(gfx::Color::Black(), 4),
                ink::StrokePath{0, {{l[0], l[1], 0, 4, 1, 0, 1}, {l[2], l[3], 0.1, 4, 1, 0, 1}}}));
        Area()->SetDrawing(d);
        host.RunTurn();
    }
    // Null when nothing is presented and also when something other than an alert is, such as the
    // share sheet. A check on Alert() therefore covers both.
    std::shared_ptr<ui::AlertController> Alert() {
        return std::dynamic_pointer_cast<ui::AlertController>(
            screen.controller->PresentedViewController());
    }
};

TEST_F(ScribbleExport, FileNamesFollowThePageAndStayInTheDocumentsFolder) {
    using Type = scribble::ScribblePageView::PageType;
    MakePages({"Groceries"});
    MakeStrip();
    auto page = strip->CurrentPage;
    // The type is looked at before the title: an empty page gives "?" and the create proxy "Create
    // new", even with a title set. Only a drawable page uses its title, or "UnNamed" when that is
    // empty.
    struct Case {
        Type type;
        std::string title;
        std::string want;
    } cases[] = {
        {Type::kEmpty, "Groceries", "? 2024-03-05 14-07-09.png"},
        {Type::kDrawable, "Groceries", "Groceries 2024-03-05 14-07-09.png"},
        {Type::kDrawable, "", "UnNamed 2024-03-05 14-07-09.png"},
        {Type::kCreateProxy, "Groceries", "Create new 2024-03-05 14-07-09.png"},
        {Type::kDrawable, "../../x", "_.-..-x 2024-03-05 14-07-09.png"},
        {Type::kDrawable, "a/b", "a-b 2024-03-05 14-07-09.png"},
        {Type::kDrawable, "-o x", "-o x 2024-03-05 14-07-09.png"},
        {Type::kDrawable, "a\nb", "a-b 2024-03-05 14-07-09.png"},
    };
    // These are copies, so they keep the page's own values while the loop overwrites them, and the
    // page gets them back below.
    const auto [type, title] = std::pair(page->PgType, page->Title);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        page->PgType = c.type;
        page->Title = c.title;
        auto url = Visualizer()->FileURL("png");
        ASSERT_TRUE(url);
        EXPECT_EQ(*url, dir.path() / "Documents" / c.want);
    }
    // A long title is cut to a name the file system takes, still in the folder.
    page->Title = std::string(300, 'a');
    // The title counts here because the last case left the page drawable. Of the 300 letters at
    // most 231 fit, since the space, date and extension take 24 of the 255 bytes.
    auto url = Visualizer()->FileURL("png");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->parent_path(), dir.path() / "Documents");
    EXPECT_LE(url->filename().string().size(), 255u);
    EXPECT_TRUE(url->filename().string().ends_with("a 2024-03-05 14-07-09.png")) << *url;
    page->PgType = type;
    page->Title = title;
    // No page: no file.
    auto orphan = std::make_shared<ScribblePadExportVisualizer>(screen.controller);
    EXPECT_FALSE(orphan->FileURL("png"));
}

TEST_F(ScribbleExport, PngIsTheDrawingAtTwiceItsSizeWithOrWithoutBackground) {
    MakePages({"Groceries"});
    MakeStrip();
    Draw({{20, 30, 120, 80}});
    // Bounds can be dereferenced because a stroke has just been drawn.
    const auto bounds = *Area()->Drawing().Bounds();
    for (bool background : {true, false}) {
        SCOPED_TRACE(background);
        // The setting must be stored before the export that is to follow it; each pass uses a new
        // visualizer.
        core::UserDefaults::Standard().Set(ScribblePadExportVisualizer::kBackgroundKey,
                                           core::Value(background));
        auto file = Visualizer()->ExportPNG();
        ASSERT_TRUE(file);
        std::string error;
        auto bitmap = gfx::Bitmap::ReadPng(file->string(), &error);
        ASSERT_TRUE(bitmap) << error;
        // Rounded up, so a fraction of a pixel at the edge is not cut off.
        EXPECT_EQ(bitmap->PixelWidth(), static_cast<int>(std::ceil(bounds.Width() * 2)));
        EXPECT_EQ(bitmap->PixelHeight(), static_cast<int>(std::ceil(bounds.Height() * 2)));
        // The stroke runs from the top left to the bottom right, which leaves the top right corner
        // free of ink. Its alpha therefore shows the background alone.
        const double corner = bitmap->PixelAt(bitmap->PixelWidth() - 1, 0).a;
        EXPECT_EQ(corner, background ? 1.0 : 0.0);
        const std::string bytes = ReadFile(*file);
        // The file carries neither the PNG chunk for the physical pixel size nor the one for
        // gamma.
        EXPECT_EQ(bytes.find("pHYs"), std::string::npos);
        EXPECT_EQ(bytes.find("gAMA"), std::string::npos);
        // With the clock fixed both passes ask for the same name, so the file is cleared away for
        // the next one.
        fs::remove(*file);
    }
}

// The picture takes its size from the drawing, so without ink there is nothing to write. The PDF
// has a fixed page size and can be blank.
TEST_F(ScribbleExport, AnEmptyPageGivesNoPngAndABlankPdf) {
    MakePages({"Empty"});
    MakeStrip();
    auto v = Visualizer();
    EXPECT_FALSE(v->ExportPNG());
    auto pdf = v->ExportPDF();
    ASSERT_TRUE(pdf);
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf->string()));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pages(), 1);
    // Through the menu: the failure alert.
    v->Share(Format::kImage, nullptr);
    // Gives the alert time to come up before it is looked for.
    host.Advance(0.5);
    ASSERT_TRUE(Alert());
    EXPECT_EQ(Alert()->Title(), "Data export failed");
}

TEST_F(ScribbleExport, FitRect) {
    const gfx::Rect box{10, 20, 100, 200};  // ratio 0.5
    // The picture's ratio is compared with the box's. For 200 by 100 the ratio is 2, so the width
    // becomes 100, the height 50 and y = 20 + (200 - 50) / 2 = 95. For 50 by 400 it is 0.125, so
    // the height becomes 200, the width 25 and x = 10 + (100 - 25) / 2 = 47.5. An empty picture
    // has no ratio and takes the whole box.
    struct Case {
        gfx::Size picture;
        gfx::Rect want;
    } cases[] = {
        {{200, 100}, {10, 95, 100, 50}},   // wider: the box's width, centred vertically
        {{50, 400}, {47.5, 20, 25, 200}},  // taller: the box's height, centred across
        {{30, 60}, box},                   // equal
        {{0, 0}, box},                     // empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScribblePadExportVisualizer::FitRect(c.picture, box), c.want);
}

TEST_F(ScribbleExport, PdfIsOneA4PageWithTheDrawingFitted) {
    MakePages({"Plan"});
    MakeStrip();
    // About three times as wide as high, far wider than an A4 page, so the width decides the
    // scale.
    Draw({{0, 0, 300, 0}, {0, 100, 300, 100}});  // wide
    auto pdf = Visualizer()->ExportPDF();
    ASSERT_TRUE(pdf);
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf->string()));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages(), 1);
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    EXPECT_NEAR(page->page_rect().width(), 595.2, 0.1);
    EXPECT_NEAR(page->page_rect().height(), 841.8, 0.1);
    poppler::page_renderer renderer;
    // At 72 dots per inch one pixel is one PDF point, so pixel positions compare directly with
    // page measures.
    poppler::image img = renderer.render_page(page.get(), 72, 72);
    ASSERT_TRUE(img.is_valid());
    // The ink's box: from the left margin to the right one, centred vertically.
    int minX = img.width(), maxX = -1, minY = img.height(), maxY = -1;
    // The box starts inside out, and maxX stays at -1 if no dark pixel is found, which the
    // assertion after the loops catches.
    for (int y = 0; y < img.height(); ++y) {
        // Rows are stepped by bytes_per_row, as a row may be longer than its pixels.
        const auto* row =
            reinterpret_cast<const unsigned char*>(img.const_data()) + y * img.bytes_per_row();
        for (int x = 0; x < img.width(); ++x) {
            // Four bytes make a pixel. One colour channel is enough to tell black ink from a white
            // page.
            if (row[x * 4] < 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    ASSERT_GE(maxX, 0);
    const double margin = ScribblePadExportVisualizer::kPdfMargin;
    EXPECT_NEAR(minX, margin, 1.5);
    // maxX is the index of the last dark pixel, and its right edge lies one further. The centre
    // below adds 1 for the same reason.
    EXPECT_NEAR(maxX + 1, 595.2 - margin, 1.5);
    EXPECT_NEAR((minY + maxY + 1) / 2.0, 841.8 / 2, 1.5);
}

TEST_F(ScribbleExport, TextWithoutThePadFailsVisiblyAndAWrittenTextIsConsumed) {
    MakePages({"Notes"});
    MakeStrip();
    Draw({{20, 30, 120, 80}});
    auto v = Visualizer();
    // Text left from before must not pass for the result of this request. Share fails because no
    // pad is there to recognise the page, and the old text is gone afterwards.
    v->PrerecognizedText = "stale";
    v->Share(Format::kPlainText, nullptr);
    host.Advance(0.5);
    ASSERT_TRUE(Alert());
    EXPECT_EQ(Alert()->Title(), "Data export failed");
    EXPECT_TRUE(v->PrerecognizedText.empty());
    // A recognised text is written as it is, once.
    v->PrerecognizedText = "12 + 3 \xE2\x88\x92 a<b";
    auto txt = v->ExportText();
    ASSERT_TRUE(txt);
    EXPECT_EQ(ReadFile(*txt), "12 + 3 \xE2\x88\x92 a<b");
    EXPECT_TRUE(v->PrerecognizedText.empty());
    // The first export used the text up, so a second one has nothing to write.
    EXPECT_FALSE(v->ExportText());
}

// ---- text, through the pad's recognition coordinator -----------------------------------------

class ScribbleExportWithPad : public ScribbleExport {
  protected:
    // The pad's buttons sound and buzz as keys do.
    ScribbleExportWithPad() {
        screen.haptics.Setup();
        screen.sounds.SelectSoundSet("classic");
    }
    // Whatever is still presented goes first, then pending work gets time to end while the pad is
    // alive, and only then is the pad removed. The pad is null if the test never made one.
    ~ScribbleExportWithPad() override {
        if (auto shown = screen.controller->PresentedViewController()) shown->Dismiss(false);
        host.Settle(5);
        host.Advance(1);
        if (pad) pad->RemoveFromSuperview();
        pad.reset();
    }
    // The main window's pad, open, its current page holding the handwriting fixture.
    void MakePad() {
        pad = ui::View::Make<scribble::ScribblePadView>();
        pad->SetFrame({512, 24, 460, 1300});
        Root().AddSubview(pad);
        layout::Layout::ActivateBase();
        // The target has to say "open" before Apply, which lays out from it.
        layout::Layout::Target()->Set(layout::LProp::kScribblePad, "open");
        layout::Layout::Apply();
        layout::Layout::UpdateEtalonedGuides(1024);
        // The text export depends on this reference: the noPad case below clears it and gets the
        // failure alert.
        layout::Layout::SetView(layout::ViewRef::kScribblePadView, pad);
        controls::ApplyTheme(*pad);
        host.RunTurn();
    }
    // Fills fixtureText with the text the strokes stand for, which the tests compare with the
    // exported file. A failed assertion in here returns from this helper only, not from the test
    // that called it.
    void WriteFixture() {
        auto strokes = ink::testing::HandwritingFixture(
            std::string(TALLIVO_SOURCE_DIR) + "/tests/fixtures/handwriting/expression.json",
            &fixtureText);
        ASSERT_FALSE(strokes.empty());
        PadArea()->SetDrawing(ink::Drawing(strokes));
        host.RunTurn();
    }
    std::shared_ptr<scribble::PencilDrawingArea> PadArea() {
        return pad->Switcher->CurrentPage->DrawingArea.lock();
    }
    std::shared_ptr<ScribblePadExportVisualizer> PadVisualizer() {
        auto v = std::make_shared<ScribblePadExportVisualizer>(screen.controller);
        v->dataSource = pad->Switcher->CurrentPage;
        return v;
    }
    // The text files in the documents folder.
    std::vector<fs::path> TextFiles() {
        std::vector<fs::path> out;
        // Before the first export the folder may not exist, and iterating over it would throw.
        if (fs::exists(dir.path() / "Documents"))
            for (const auto& e : fs::directory_iterator(dir.path() / "Documents"))
                if (e.path().extension() == ".txt") out.push_back(e.path());
        // Directory order is unspecified, so the list is sorted.
        std::sort(out.begin(), out.end());
        return out;
    }
    bool Shows(const char* id) {
        return host.GetWindow().FindByAccessibilityIdentifier(id) != nullptr;
    }
    // Waits for recognition to end, then lets the sheet or alert come up. Checks on either have to
    // follow this call.
    void Finish() {
        ASSERT_TRUE(host.Settle(10));
        host.Advance(0.5);
    }

    std::shared_ptr<scribble::ScribblePadView> pad;
    std::string fixtureText;
};

TEST_F(ScribbleExportWithPad, RecognisedTextBecomesAFileAndASheetWithMailAndPrint) {
    MakePad();
    WriteFixture();
    auto v = PadVisualizer();
    // A receiver left by an earlier request is replaced.
    bool earlier = false;
    pad->Vision->DIStrokesRecognizedHandler = [&](const std::string&) { earlier = true; };
    v->Share(Format::kPlainText, pad->MoreButton());
    Finish();
    EXPECT_FALSE(earlier);
    auto files = TextFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadFile(files[0]), fixtureText);  // UTF-8, no byte-order mark
    EXPECT_TRUE(v->PrerecognizedText.empty());
    EXPECT_TRUE(Shows("share.mailtext"));
    EXPECT_TRUE(Shows("share.print"));
    EXPECT_FALSE(Alert());

    // Each export recognises the page again and writes a file of its own.
    screen.controller->Dismiss(false);
    host.Advance(0.5);
    v->Share(Format::kPlainText, pad->MoreButton());
    Finish();
    files = TextFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(ReadFile(files[1]), fixtureText);
}

TEST_F(ScribbleExportWithPad, EmptyTextOrNoRecognitionGivesTheFailureAlert) {
    enum class Fault { emptyText, noPad, noCoordinator };
    for (Fault fault : {Fault::emptyText, Fault::noPad, Fault::noCoordinator}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // A new machine for each pass, so that the view cleared by the noPad case does not carry
        // over.
        layout::LayoutMachine fresh;
        MakePad();
        WriteFixture();
        // A reference of its own, taken before the noCoordinator case resets the pad's.
        auto vision = pad->Vision;
        // The fault goes in after the pad is complete and before Share, so the request itself has
        // to notice it.
        if (fault == Fault::noPad)
            layout::Layout::SetView(layout::ViewRef::kScribblePadView, nullptr);
        if (fault == Fault::noCoordinator) pad->Vision.reset();
        auto v = PadVisualizer();
        v->Share(Format::kPlainText, pad->MoreButton());
        // The coordinator answers an empty text before the recognizer does.
        if (fault == Fault::emptyText) vision->DIStrokesProcessed("");
        Finish();
        ASSERT_TRUE(Alert());
        EXPECT_EQ(Alert()->Title(), "Data export failed");
        EXPECT_FALSE(Shows("sharesheet"));
        EXPECT_TRUE(TextFiles().empty());
        screen.controller->Dismiss(false);
        host.Settle(5);
        host.Advance(1);
        // The next pass makes another pad, so this one must leave the window first.
        pad->RemoveFromSuperview();
        pad.reset();
    }
}

TEST_F(ScribbleExportWithPad, ARecognitionErrorShowsOnlyTheCoordinatorsAlert) {
    MakePad();  // a page without ink: the recognizer reports an error
    PadVisualizer()->Share(Format::kPlainText, pad->MoreButton());
    Finish();
    ASSERT_TRUE(Alert());
    // The title is the coordinator's, not "Data export failed": the export adds no alert of its
    // own to an error already shown.
    EXPECT_EQ(Alert()->Title(), "Cannot Be Copied");
    EXPECT_FALSE(Shows("sharesheet"));
    EXPECT_TRUE(TextFiles().empty());
    // The receiver is dropped on an error too, so a later recognition cannot set off this old
    // request.
    EXPECT_FALSE(pad->Vision->DIStrokesRecognizedHandler);
}

TEST_F(ScribbleExportWithPad, ShareNoteRowsExportThePageShownWhenTheMenuWasBuilt) {
    // The menu gets its export rows through this hook, so it is set before the pad is built and a
    // menu opened.
    scribble::ScribbleServices::ShareMenuElements = ScribblePadExportVisualizer::ShareMenuElements;
    // Made before the pad, which then starts on "First"; the fixture's ink goes to that page.
    MakePages({"First", "Second"});
    MakePad();
    WriteFixture();
    // Taps through the real menu: the pad's button, the share entry, then the export row. Each
    // step needs time to appear before the next identifier can be found.
    auto pick = [&](const char* row) {
        host.Tap(pad->MoreButton()->ConvertPointTo(pad->MoreButton()->Bounds().Center(), nullptr));
        host.Advance(0.5);
        for (const char* id : {"pagemenu.share", row}) {
            auto view = host.GetWindow().FindByAccessibilityIdentifier(id);
            ASSERT_TRUE(view) << id;
            host.Tap(view->ConvertPointTo(view->Bounds().Center(), nullptr));
            host.Advance(0.5);
        }
        Finish();
        EXPECT_TRUE(Shows("sharesheet")) << row;
        screen.controller->Dismiss(false);
        host.Advance(0.5);
    };
    for (const char* row : {"export.image", "export.pdf", "export.plainText"}) pick(row);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() / "Documents"))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // The three names share one moment and differ in the extension, so none of them needs a
    // counter.
    EXPECT_EQ(names, (std::vector<std::string>{"First 2024-03-05 14-07-09.pdf",
                                               "First 2024-03-05 14-07-09.png",
                                               "First 2024-03-05 14-07-09.txt"}));

    // After a switch the rows belong to the page now shown.
    pad->Switcher->GoToPage(1);
    host.Advance(1.0);
    // "Second" has no ink. A PDF still comes out, as a blank page, where an image would fail.
    pick("export.pdf");
    EXPECT_TRUE(fs::exists(dir.path() / "Documents" / "Second 2024-03-05 14-07-09.pdf"));
}

}  // namespace
