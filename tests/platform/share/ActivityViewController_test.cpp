/*
 * Presents the share sheet on a headless host and checks which rows it offers, how they look and
 * in what order a picked activity is called. A recording activity takes the place of an
 * application's own and logs its calls, noting whether the sheet was still up. The fixture owns
 * the host, a root controller and the view the popover points at; its Show helper configures a
 * sheet, presents it without animation and advances the clock before a test looks at rows. Taps,
 * key presses and pixel reads then go through that same host.
 */
#include "platform/share/ActivityViewController.h"

#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/SheetPresentationController.h"
#include "platform/ui/Window.h"
#include "tests/platform/share/ShareFixture.h"

namespace {

using share::Activity;
using share::ActivityItem;
using share::ActivityViewController;

constexpr int kEscape = 41;

// An application activity that records what the sheet asks of it.
class Recorder : public Activity {
  public:
    // With can false, CanPerform refuses whatever the items are; with image false, ActivityImage
    // returns null, which the sheet has to cope with.
    Recorder(std::string type, bool needsFile, bool can = true, bool image = true)
        : type_(std::move(type)), needsFile_(needsFile), can_(can), image_(image) {}
    std::string ActivityType() const override { return type_; }
    std::string ActivityTitle() const override { return "Title " + type_; }
    std::shared_ptr<gfx::Image> ActivityImage() const override {
        return image_ ? ui::ImageCatalog::SystemSymbol("printer") : nullptr;
    }
    // The checks run from strongest to weakest: can_ refuses outright, then an activity without a
    // need for files accepts even an empty list, and otherwise one file is enough. With needsFile_
    // set, {text, file} passes and {text} does not.
    bool CanPerform(const std::vector<ActivityItem>& items) const override {
        if (!can_) return false;
        if (!needsFile_) return true;
        for (auto& i : items)
            if (i.IsFile()) return true;
        return false;
    }
    // Logs at the moment of the call, so the entry shows whether the sheet was still presented.
    // sheetShown stays empty in tests that don't care, and calling an empty std::function would
    // throw, hence the check first.
    void Prepare(const std::vector<ActivityItem>&) override {
        log.push_back(sheetShown && sheetShown() ? "prepare (sheet shown)" : "prepare");
    }
    // Finish(true) is called before Perform returns; the pick test expects that true to arrive in
    // the sheet's completion.
    void Perform() override {
        log.push_back(sheetShown && sheetShown() ? "perform (sheet shown)" : "perform");
        Finish(true);
    }
    std::vector<std::string> log;
    std::function<bool()> sheetShown;

  private:
    std::string type_;
    bool needsFile_, can_, image_;
};

struct Fixture {
    explicit Fixture(gfx::Size size = {1024, 1366}, ui::Idiom idiom = ui::Idiom::kTablet)
        : host([&] {
              // The idiom has to be in the options before the host is constructed, so a lambda
              // builds them inside the initialiser list. The 2 is the pixel factor that the dark
              // colour test multiplies its points by.
              auto o = host::HostOptions::Sized(size, 2);
              o.idiom = idiom;
              return o;
          }()) {
        root = std::make_shared<ui::ViewController>();
        host.SetRootViewController(root);
        host.RunTurn();
        source = ui::View::Make<ui::View>(gfx::Rect{100, 100, 44, 44});
        root->GetView()->AddSubview(source);
    }
    // Exclusions and the popover's source view are set before Present, and the clock moves on
    // before the sheet is returned, so callers can ask for rows and frames at once.
    std::shared_ptr<ActivityViewController> Show(std::vector<ActivityItem> items,
                                                 std::vector<std::shared_ptr<Activity>> activities,
                                                 std::vector<std::string> excluded = {}) {
        auto sheet =
            std::make_shared<ActivityViewController>(std::move(items), std::move(activities));
        sheet->SetExcludedActivityTypes(std::move(excluded));
        sheet->GetPopoverPresentationController()->SetSourceView(source);
        root->Present(sheet, false);
        host.Advance(0.5);
        return sheet;
    }
    // Declared first, so it is constructed before the other two members and destroyed after them.
    host::HeadlessHost host;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::View> source;
};

// Keeps the order of ShownActivities, so comparing the result checks order as well as presence. An
// identifier is "share." plus the last part of the type: com.x.print gives share.print, and
// showinfolder gives share.showinfolder.
std::vector<std::string> RowIds(const ActivityViewController& sheet) {
    std::vector<std::string> ids;
    for (auto& a : sheet.ShownActivities())
        ids.push_back(sheet.RowFor(*a)->AccessibilityIdentifier());
    return ids;
}

TEST(ShareSheet, RowsFollowTheItemsTheActivitiesAndTheExclusions) {
    const auto file = ActivityItem::File("/tmp/Documents/Tape 2024-03-05 14-07-09.txt");
    const auto text = ActivityItem::Text("12 + 3");
    struct Case {
        const char* name;
        std::vector<ActivityItem> items;
        std::vector<std::shared_ptr<Activity>> activities;
        // Matched against the whole type, not its last part: the first case excludes "print" and
        // still expects share.print, while the third excludes "com.x.print" and loses that row.
        // The desktop's own activities have types without a prefix, so "showinfolder" is enough
        // there.
        std::vector<std::string> excluded;
        std::vector<std::string> want;
    } cases[] = {
        {"a file: the activities in order, then the desktop's",
         {file},
         {std::make_shared<Recorder>("com.x.mailtext", true),
          std::make_shared<Recorder>("com.x.print", true)},
         {"print"},
         {"share.mailtext", "share.print", "share.open", "share.showinfolder"}},
        {"no file: no file activity, no Open or Show in Folder",
         {text},
         {std::make_shared<Recorder>("com.x.print", true),
          std::make_shared<Recorder>("com.x.note", false)},
         {},
         {"share.note"}},
        {"an excluded type is gone",
         {file},
         {std::make_shared<Recorder>("com.x.print", true)},
         {"com.x.print", "showinfolder"},
         {"share.open"}},
        {"a false CanPerform is gone",
         {text, file},
         {std::make_shared<Recorder>("com.x.print", true, false),
          std::make_shared<Recorder>("com.x.savetophotos", true)},
         {},
         {"share.savetophotos", "share.open", "share.showinfolder"}},
        {"nothing to do", {text}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        auto sheet = f.Show(c.items, c.activities, c.excluded);
        EXPECT_EQ(RowIds(*sheet), c.want) << c.name;
        const double rows = static_cast<double>(c.want.size());
        EXPECT_EQ(sheet->PreferredContentSize().width, ActivityViewController::kWidth);
        // A lower bound, because the sheet holds a header besides its rows. Four rows need at
        // least 4 * kRowHeight; with no rows the bound is 0.
        EXPECT_GE(sheet->PreferredContentSize().height, rows * ActivityViewController::kRowHeight)
            << c.name;
        // The case with nothing to do has no activity at index 0.
        if (!c.want.empty()) {
            auto first = sheet->RowFor(*sheet->ShownActivities()[0]);
            EXPECT_EQ(first->Bounds().Height(), ActivityViewController::kRowHeight);
        }
    }
}

TEST(ShareSheet, HeaderNamesTheFileAndItsFolder) {
    Fixture f;
    auto sheet = f.Show({ActivityItem::File("/tmp/Documents/Tape 2024-03-05 14-07-09.pdf")}, {});
    // The cast gives null both when the identifier is not found and when it belongs to another
    // kind of view, so the one assertion below covers both.
    auto label = std::dynamic_pointer_cast<ui::Label>(
        sheet->GetView()->FindByAccessibilityIdentifier("sharesheet.file"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Text(), "Tape 2024-03-05 14-07-09.pdf");
    EXPECT_TRUE(sheet->GetView()->FindByAccessibilityIdentifier("sharesheet"));
}

TEST(ShareSheet, APickPreparesClosesThenPerformsOnce) {
    Fixture f;
    auto print = std::make_shared<Recorder>("com.x.print", true);
    std::vector<std::pair<std::string, bool>> finished;
    // Built by hand instead of through Show, because the completion must be in place before the
    // sheet is presented.
    auto sheet =
        std::make_shared<ActivityViewController>(std::vector{ActivityItem::File("/tmp/a.txt")},
                                                 std::vector<std::shared_ptr<Activity>>{print});
    sheet->SetCompletion(
        [&](const std::string& type, bool done) { finished.emplace_back(type, done); });
    sheet->GetPopoverPresentationController()->SetSourceView(f.source);
    f.root->Present(sheet, false);
    f.host.Advance(0.5);
    print->sheetShown = [&] { return f.root->PresentedViewController() == sheet; };
    auto row = sheet->RowFor(*print);
    // The host takes touches in window coordinates, so the row's bounds are converted before their
    // centre is used.
    const gfx::Point at = row->ConvertRectTo(row->Bounds(), &f.host.GetWindow()).Center();
    // Down and up are sent apart, since the highlight can only be seen between them.
    f.host.TouchDown(at);
    EXPECT_TRUE(row->IsHighlighted());
    f.host.TouchUp(at);
    f.host.Tap(at);  // a second tap while closing does nothing
    f.host.Advance(1);
    // Prepare runs while the sheet is still presented and Perform after it has gone. One entry of
    // each also shows that the second tap started nothing.
    EXPECT_EQ(print->log, (std::vector<std::string>{"prepare (sheet shown)", "perform"}));
    EXPECT_EQ(finished, (std::vector<std::pair<std::string, bool>>{{"com.x.print", true}}));
    EXPECT_FALSE(f.root->PresentedViewController());
}

TEST(ShareSheet, AnOutsideTapOrEscapePerformsNothing) {
    for (bool escape : {false, true}) {
        Fixture f;
        auto print = std::make_shared<Recorder>("com.x.print", true);
        auto sheet = f.Show({ActivityItem::File("/tmp/a.txt")}, {print});
        if (escape) {
            f.host.KeyPress(kEscape);
        } else {
            // Inside the 1024 by 1366 window but far from the source view, which ends at 144 in
            // both directions, so the tap lands outside the popover.
            f.host.Tap({1000, 1300});
        }
        f.host.Advance(1);
        EXPECT_TRUE(print->log.empty()) << escape;
        EXPECT_FALSE(f.root->PresentedViewController()) << escape;
    }
}

TEST(ShareSheet, ARowWithoutAnImageDrawsNone) {
    Fixture f;
    auto plain = std::make_shared<Recorder>("com.x.plain", true, true, false);
    auto pictured = std::make_shared<Recorder>("com.x.pictured", true, true, true);
    auto sheet = f.Show({ActivityItem::File("/tmp/a.txt")}, {plain, pictured});
    auto images = [](const std::shared_ptr<ui::Control>& row) {
        int n = 0;
        // The comparison adds 1 for each direct subview that is an image view; deeper views are
        // not counted.
        for (auto& s : row->Subviews()) n += dynamic_cast<ui::ImageView*>(s.get()) != nullptr;
        return n;
    };
    EXPECT_EQ(images(sheet->RowFor(*plain)), 0);
    EXPECT_EQ(images(sheet->RowFor(*pictured)), 1);
    f.host.RenderFrame();  // draws without one
}

TEST(ShareSheet, ThePanelTakesTheDarkMenuColour) {
    Fixture f;
    auto sheet = std::make_shared<ActivityViewController>(
        std::vector{ActivityItem::File("/tmp/a.txt")}, std::vector<std::shared_ptr<Activity>>{});
    sheet->SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kDark);
    sheet->GetPopoverPresentationController()->SetSourceView(f.source);
    f.root->Present(sheet, false);
    f.host.Advance(0.5);
    auto bitmap = f.host.Render();
    auto row = sheet->RowFor(*sheet->ShownActivities()[0]);
    gfx::Point p = row->ConvertRectTo(row->Bounds(), &f.host.GetWindow()).origin;
    // Samples 4 points in from the row's left edge and 22 down, at two pixels per point: a row at
    // (100, 150) is read at pixel (208, 344).
    auto c = bitmap->PixelAt(static_cast<int>((p.x + 4) * 2), static_cast<int>((p.y + 22) * 2));
    // Channels run from 0 to 1, so they are scaled to 255 first; the tolerance of 2 leaves room
    // for rounding.
    EXPECT_NEAR(c.r * 255, 0x2C, 2);
    EXPECT_NEAR(c.g * 255, 0x2C, 2);
    EXPECT_NEAR(c.b * 255, 0x2E, 2);
}

TEST(ShareSheet, APopoverOnRegularWidthsASheetOnCompactOnes) {
    {
        Fixture f;
        auto sheet = f.Show({ActivityItem::File("/tmp/a.txt")}, {});
        EXPECT_TRUE(std::dynamic_pointer_cast<ui::PopoverPresentationController>(
            sheet->GetPresentationController()));
    }
    {
        // Show sets a popover source view here too; on this narrow phone the sheet must still
        // choose the other presentation.
        Fixture f({390, 844}, ui::Idiom::kPhone);
        auto sheet = f.Show({ActivityItem::File("/tmp/a.txt")}, {});
        EXPECT_TRUE(std::dynamic_pointer_cast<ui::SheetPresentationController>(
            sheet->GetPresentationController()));
    }
}

}  // namespace
