/*
 * Drives a navigation controller inside a headless 400 by 600 window and checks what pushes, pops
 * and navigation item changes do to its pages and its bar. The fixture puts a root page on screen,
 * and the pages write their appearance callbacks into one shared log, so a test can compare the
 * order across pages. Tests call Advance to stop halfway through a slide or to let it end, and
 * RunTurn before they read the layout after an unanimated change. The hairline test at the end
 * uses the same fixture but judges rendered pixels instead of view state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

namespace {

using Log = std::vector<std::string>;

// Entries carry the page's name because several pages share one log; with a log each, a test could
// not see that the old page's will-disappear comes before the new page's will-appear.
class Page : public ui::ViewController {
  public:
    Page(std::string name, std::shared_ptr<Log> log)
        : name_(std::move(name)), log_(std::move(log)) {
        SetTitle(name_);
    }
    void LoadView() override {
        auto v = std::make_shared<ui::View>();
        // InTree looks pages up by this identifier, so a page named "second" is found as
        // "page.second".
        v->SetAccessibilityIdentifier("page." + name_);
        SetView(v);
    }
    void ViewWillAppear(bool) override { log_->push_back(name_ + " will-appear"); }
    void ViewDidAppear(bool) override { log_->push_back(name_ + " did-appear"); }
    void ViewWillDisappear(bool) override { log_->push_back(name_ + " will-disappear"); }
    void ViewDidDisappear(bool) override { log_->push_back(name_ + " did-disappear"); }

  private:
    std::string name_;
    std::shared_ptr<Log> log_;
};

class NavigationTest : public ::testing::Test {
  protected:
    NavigationTest() : host(host::HostOptions::Sized({400, 600})) {
        // The default initializer of log runs before this body, so the shared log exists by the
        // time the root page takes it.
        root = std::make_shared<Page>("root", log);
        nav = std::make_shared<ui::NavigationController>(root);
        host.SetRootViewController(nav);
        host.RunTurn();
        // Drops whatever the root logged while it was being shown, so that tests can compare the
        // whole log with an exact list.
        log->clear();
    }
    std::shared_ptr<Page> NewPage(const std::string& name) {
        return std::make_shared<Page>(name, log);
    }
    // Searches down from the window, so a page that is still alive but whose view has been taken
    // out counts as absent.
    bool InTree(const std::string& id) {
        return host.GetWindow().FindByAccessibilityIdentifier(id) != nullptr;
    }
    host::HeadlessHost host;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<Page> root;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(NavigationTest, PushAndPopRunTheAppearanceCallbacksInOrderAndSlide) {
    auto second = NewPage("second");
    nav->PushViewController(second, true);
    // The two "will" callbacks arrive inside the push call, before any time passes; the "did" pair
    // waits for the slide to end.
    EXPECT_EQ(*log, (Log{"root will-disappear", "second will-appear"}));
    EXPECT_TRUE(nav->IsTransitioning());
    host.Advance(0.15);
    double newX = second->GetView()->PresentedFrame().MinX();
    double oldX = root->GetView()->PresentedFrame().MinX();
    // Halfway through, the new view is still to the right of its resting place at 0, while the old
    // one drifts left by less than a third of the width: 400 / 3 is about 133, so its x lies
    // between -133 and 0.
    EXPECT_GT(newX, 0);
    EXPECT_LT(newX, 400);
    EXPECT_LT(oldX, 0);
    EXPECT_GT(oldX, -400.0 / 3);
    // Brings the total to 0.35 s, by which time the slide is over and the old view has left the
    // window.
    host.Advance(0.2);
    EXPECT_EQ(*log, (Log{"root will-disappear", "second will-appear", "root did-disappear",
                         "second did-appear"}));
    EXPECT_FALSE(InTree("page.root"));
    EXPECT_TRUE(InTree("page.second"));
    EXPECT_DOUBLE_EQ(second->GetView()->Frame().MinY(), ui::NavigationBar::kHeight);
    EXPECT_EQ(nav->GetNavigationBar()->TitleLabel()->Text(), "second");
    EXPECT_EQ(nav->GetNavigationBar()->ShownBackTitle(), "root");
    EXPECT_EQ(second->Parent(), nav);
    log->clear();

    nav->PopViewController(false);
    // Without animation all four callbacks have run when the call returns; no time is advanced and
    // no turn is run in between.
    EXPECT_EQ(*log, (Log{"second will-disappear", "root will-appear", "second did-disappear",
                         "root did-appear"}));
    EXPECT_TRUE(InTree("page.root"));
    EXPECT_FALSE(InTree("page.second"));
    EXPECT_FALSE(second->Parent());
    EXPECT_FALSE(nav->GetNavigationBar()->BackButton());
    nav->PopViewController(true);  // the root stays
    EXPECT_EQ(nav->ViewControllers().size(), 1u);
}

TEST_F(NavigationTest, APushDuringATransitionRunsAfterIt) {
    auto a = NewPage("a"), b = NewPage("b");
    nav->PushViewController(a, true);
    host.Advance(0.1);
    nav->PushViewController(b, true);
    // Still the root and a: the second push is held back. It takes effect once the first slide has
    // ended, at 0.1 + 0.25 = 0.35 s, and then needs another 0.35 s for its own slide.
    EXPECT_EQ(nav->ViewControllers().size(), 2u);
    host.Advance(0.25);
    EXPECT_EQ(nav->ViewControllers().size(), 3u);
    host.Advance(0.35);
    EXPECT_EQ(nav->TopViewController(), b);
    EXPECT_TRUE(InTree("page.b"));
    EXPECT_FALSE(InTree("page.a"));
    EXPECT_FALSE(InTree("page.root"));
    // Back pops animated; touches are ignored while it runs.
    auto back = nav->GetNavigationBar()->BackButton();
    ASSERT_TRUE(back);
    // Worked out once in window coordinates before the first tap, so both taps land on the same
    // spot whatever the bar shows by then. Had the second tap counted as well, the root would be
    // on top at the end instead of a.
    gfx::Point p = back->ConvertPointTo(back->Bounds().Center(), nullptr);
    host.Tap(p);
    host.Tap(p);  // during the transition: nothing
    host.Advance(0.4);
    EXPECT_EQ(nav->TopViewController(), a);
}

TEST_F(NavigationTest, TheBackTitleFallsBackToBackWhenItWouldReachTheTitle) {
    // Both titles are too long to sit side by side in a 400 point bar, which forces the short back
    // title; the last check then makes sure that the button ends before the title begins.
    root->SetTitle("A rather long title of the page below");
    auto page = NewPage("The page on top with its title");
    nav->PushViewController(page, false);
    host.RunTurn();
    auto bar = nav->GetNavigationBar();
    EXPECT_EQ(bar->ShownBackTitle(), "Back");
    EXPECT_LE(bar->BackButton()->Frame().MaxX(), bar->TitleLabel()->Frame().MinX());
}

TEST_F(NavigationTest, TheRightItemBelongsToItsPageAndTheTintReachesThePages) {
    int closed = 0;
    auto close = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::kStop,
                                                     [&] { ++closed; });
    close->SetAccessibilityIdentifier("close");
    root->GetNavigationItem()->SetRightBarButtonItem(close);
    // The page's own title is still "root", so finding "Item title" in the bar shows that the
    // navigation item's title takes precedence.
    root->GetNavigationItem()->SetTitle("Item title");
    nav->NavigationItemDidChange(*root);
    host.RunTurn();
    auto bar = nav->GetNavigationBar();
    EXPECT_EQ(bar->TitleLabel()->Text(), "Item title");
    auto button = host.GetWindow().FindByAccessibilityIdentifier("close");
    ASSERT_TRUE(button);
    EXPECT_GE(button->Frame().Width(), 44);
    host.Tap(button->ConvertPointTo(button->Bounds().Center(), nullptr));
    EXPECT_EQ(closed, 1);
    nav->PushViewController(NewPage("next"), false);
    host.RunTurn();
    // The root still owns the item, but the bar shows the items of the top page, and the new page
    // has none.
    EXPECT_FALSE(host.GetWindow().FindByAccessibilityIdentifier("close"));
    ui::Color red(gfx::Color::Rgb(255, 0, 0));
    nav->GetNavigationBar()->SetTintColor(red);
    // The tint is set on the bar but read from the page's view, so it has to travel through the
    // controller to the content.
    EXPECT_EQ(nav->TopViewController()->GetView()->EffectiveTintColor(), red);
}

TEST_F(NavigationTest, TheNavigationControllerIsFoundFromAChildOfAPushedPage) {
    auto page = NewPage("page");
    auto child = NewPage("child");
    // The child joins its page before the page is pushed, so its answer cannot have been fixed at
    // that moment; the lookup has to climb from child to page to controller when asked.
    page->AddChild(child);
    nav->PushViewController(page, false);
    EXPECT_EQ(child->GetNavigationController(), nav);
    EXPECT_EQ(page->GetNavigationController(), nav);
    // A navigation controller that sits in no other one reports none, and does not report itself.
    EXPECT_FALSE(nav->GetNavigationController());
}

class List : public ui::TableViewController {
  public:
    List() : TableViewController(ui::TableView::Style::kGrouped) {}
    // Three rows make the rows 1 and 2 that the test selects valid ones.
    int NumberOfRows(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView&, const ui::IndexPath&) override {
        return ui::View::Make<ui::TableViewCell>();
    }
};

TEST_F(NavigationTest, ThePageBelowClearsItsSelectionWhenItComesBack) {
    auto list = std::make_shared<List>();
    nav->PushViewController(list, false);
    host.RunTurn();
    auto table = list->GetTableView();
    table->SelectRow({0, 1}, false);
    nav->PushViewController(NewPage("detail"), false);
    // Covering the page leaves the selection alone; it is the page's return that clears it, within
    // the unanimated pop.
    EXPECT_TRUE(table->IndexPathForSelectedRow());
    nav->PopViewController(false);
    EXPECT_FALSE(table->IndexPathForSelectedRow());
    // With the flag off the same push and pop must leave the new selection in place.
    list->SetClearsSelectionOnViewWillAppear(false);
    table->SelectRow({0, 2}, false);
    nav->PushViewController(NewPage("detail"), false);
    nav->PopViewController(false);
    EXPECT_TRUE(table->IndexPathForSelectedRow());
}

}  // namespace

namespace {

// The bar's bottom rows with the standard hairline, with no line and with a 2 pt red image.
TEST_F(NavigationTest, TheHairlineImageReplacesOrRemovesTheLine) {
    auto bar = nav->GetNavigationBar();
    ASSERT_TRUE(bar);
    // Dropping the aspect ratio lets the 4 by 2 picture stretch along the whole bar while staying
    // two points high.
    auto red = gfx::Image::FromSvgData(
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2' viewBox='0 0 4 2' "
        "preserveAspectRatio='none'><rect width='4' height='2' fill='#f00'/></svg>");
    struct Case {
        const char* name;
        std::shared_ptr<gfx::Image> image;
        int redRows;     // bottom rows that are red
        bool separator;  // the bottom row differs from the background
    };
    // The cases run in order on one bar. The last one sets null again after the red image, to show
    // that null brings the standard line back and does not keep the previous image.
    const Case cases[] = {
        {"standard", nullptr, 0, true},
        {"empty", gfx::Image::Empty(), 0, false},
        {"red", red, 2, false},
        {"standard again", nullptr, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar->SetHairlineImage(c.image);
        gfx::Rect r = bar->ConvertRectTo(bar->Bounds(), nullptr);
        auto bitmap = host.Render();
        // The bar is 400 wide, so this samples column 260, to the right of the short centred
        // title.
        int x = static_cast<int>(r.MidX()) + 60;  // clear of the title
        int bottom = static_cast<int>(r.MaxY()) - 1;
        // Four rows above the bottom row lies clear of both the line and the 2 point image, so
        // this pixel gives the plain bar colour to compare with.
        gfx::Color background = bitmap->PixelAt(x, bottom - 4);
        auto same = [](gfx::Color a, gfx::Color b) {
            return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 &&
                   std::abs(a.b - b.b) < 0.02;
        };
        // Row 0 is the lowest. The red image must colour rows 0 and 1, the standard line may
        // change row 0 only, and the empty image must leave both rows like the background.
        for (int row = 0; row < 2; ++row) {
            gfx::Color p = bitmap->PixelAt(x, bottom - row);
            if (row < c.redRows) {
                EXPECT_TRUE(same(p, gfx::Color::Rgb(255, 0, 0))) << "row " << row;
            } else if (row == 0 && c.separator) {
                EXPECT_FALSE(same(p, background));
            } else {
                EXPECT_TRUE(same(p, background)) << "row " << row;
            }
        }
    }
}

}  // namespace
