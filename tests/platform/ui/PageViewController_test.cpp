// Pages set from code and swiped by touch, the dots of a page control, and the form sheet.
#include "platform/ui/PageViewController.h"

#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/FormSheetPresentationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PageViewControllerDataSource.h"
#include "platform/ui/PageViewControllerDelegate.h"
#include "platform/ui/SheetPresentationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kEscape = 41;

// Each page keeps its own log, since these tests check the sequence of one page at a time. The
// number equals the page's index in Pages::pages, which the data source relies on to find
// neighbours.
class Page : public ui::ViewController {
  public:
    explicit Page(int n) : number(n) {}
    void ViewWillAppear(bool) override { log.push_back("willAppear"); }
    void ViewDidAppear(bool) override { log.push_back("didAppear"); }
    void ViewWillDisappear(bool) override { log.push_back("willDisappear"); }
    void ViewDidDisappear(bool) override { log.push_back("didDisappear"); }
    int number;
    std::vector<std::string> log;
};

// Serves as its own data source and delegate: a swipe asks it for the neighbouring page and
// reports the outcome back to it. It has to be owned by a shared_ptr, because ViewDidLoad calls
// shared_from_this.
class Pages : public ui::PageViewController,
              public ui::PageViewControllerDataSource,
              public ui::PageViewControllerDelegate {
  public:
    std::vector<std::shared_ptr<Page>> pages;
    struct Finish {
        int previous;
        bool completed;
    };
    // One entry for each report to the delegate, in order of arrival, so its size also tells
    // whether a gesture was reported at all.
    std::vector<Finish> finishes;

    void ViewDidLoad() override {
        auto self = std::static_pointer_cast<Pages>(shared_from_this());
        // Weak pointers to itself; strong ones would form a cycle that keeps the object alive for
        // good.
        SetDataSource(std::weak_ptr<ui::PageViewControllerDataSource>(self));
        SetDelegate(std::weak_ptr<ui::PageViewControllerDelegate>(self));
        for (int i = 0; i < 3; ++i) pages.push_back(std::make_shared<Page>(i));
        // Comes after the loop because it needs the first page, and is unanimated so that page 0
        // is in place from the start.
        SetViewControllers({pages[0]}, NavigationDirection::kForward, false);
    }
    // Null on page 0 marks the leading end, which is how a swipe learns that there is nothing
    // further that way. The unchecked cast requires that the controller is only ever given Page
    // objects.
    std::shared_ptr<ui::ViewController> ViewControllerBefore(ui::PageViewController&,
                                                             ui::ViewController& page) override {
        int n = static_cast<Page&>(page).number;
        return n > 0 ? pages[n - 1] : nullptr;
    }
    std::shared_ptr<ui::ViewController> ViewControllerAfter(ui::PageViewController&,
                                                            ui::ViewController& page) override {
        int n = static_cast<Page&>(page).number;
        // From page 2 the test 2 + 1 < 3 fails, so the last page has no successor.
        return n + 1 < 3 ? pages[n + 1] : nullptr;
    }
    // Records the number of the page that was showing before the gesture; the list must not be
    // empty. When a swipe is undone, that page is also the one still showing afterwards.
    void DidFinishAnimating(ui::PageViewController&, bool,
                            const std::vector<std::shared_ptr<ui::ViewController>>& previous,
                            bool completed) override {
        finishes.push_back({static_cast<Page&>(*previous.front()).number, completed});
    }
    int Shown() const { return static_cast<Page&>(*ViewControllers().front()).number; }
};

struct Fixture {
    host::HeadlessHost host{host::HostOptions::Sized({400, 300})};
    std::shared_ptr<Pages> pages = std::make_shared<Pages>();
    // Making Pages the root and running a turn loads its view, which creates the three pages;
    // until then pages->pages is empty and the helpers below have nothing to index.
    Fixture() {
        host.SetRootViewController(pages);
        host.RunTurn();
    }
    // Where the layout puts the page, in window coordinates. PresentedX instead follows the
    // position shown while a slide runs, so tests use that one in mid-flight and this one at rest.
    double X(int page) {
        auto v = pages->pages[page]->GetView();
        return v->ConvertRectTo(v->Bounds(), nullptr).X();
    }
    double PresentedX(int page) { return pages->pages[page]->GetView()->PresentedFrame().X(); }
};

TEST(PageViewController, SetFromCodeSlidesFromTheTrailingOrLeadingSide) {
    Fixture f;
    EXPECT_EQ(f.pages->Shown(), 0);
    EXPECT_EQ(f.X(0), 0);
    // Page 0 has already appeared; clearing its log leaves only the disappearance that follows.
    f.pages->pages[0]->log.clear();
    f.pages->SetViewControllers({f.pages->pages[1]},
                                ui::PageViewController::NavigationDirection::kForward, true);
    f.host.Advance(0.15);
    // Forward means that the new page enters from the right, so it is still between 0 and 400
    // while the old page is already left of 0.
    EXPECT_GT(f.PresentedX(1), 0);
    EXPECT_LT(f.PresentedX(1), 400);
    EXPECT_LT(f.PresentedX(0), 0);
    f.host.Advance(0.3);
    EXPECT_EQ(f.pages->Shown(), 1);
    EXPECT_EQ(f.X(1), 0);
    EXPECT_FALSE(f.pages->pages[0]->Parent());
    EXPECT_EQ(f.pages->pages[0]->log, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    EXPECT_EQ(f.pages->pages[1]->log, (std::vector<std::string>{"willAppear", "didAppear"}));

    // Reverse: the new page comes from the leading side; a second call finishes the first.
    f.pages->SetViewControllers({f.pages->pages[0]},
                                ui::PageViewController::NavigationDirection::kReverse, true);
    f.host.Advance(0.1);
    EXPECT_LT(f.PresentedX(0), 0);
    f.pages->SetViewControllers({f.pages->pages[2]},
                                ui::PageViewController::NavigationDirection::kForward, true);
    // Checked with no time advanced: the second call completes the running slide itself, so page 1
    // is released at once and does not linger beside page 2.
    EXPECT_FALSE(f.pages->pages[1]->Parent());
    f.host.Advance(0.5);
    EXPECT_EQ(f.pages->Shown(), 2);
    EXPECT_EQ(f.pages->pages[2]->GetView()->Frame(), (gfx::Rect{0, 0, 400, 300}));
    // Code never tells the delegate.
    EXPECT_TRUE(f.pages->finishes.empty());
}

TEST(PageViewController, SwipesCompleteGoBackOrStopAtTheEnds) {
    Fixture f;
    // A long drag left: the next page.
    f.host.Drag({350, 150}, {100, 150}, 0.5, 30);
    f.host.Advance(0.5);
    EXPECT_EQ(f.pages->Shown(), 1);
    ASSERT_EQ(f.pages->finishes.size(), 1u);
    EXPECT_EQ(f.pages->finishes[0].previous, 0);
    EXPECT_TRUE(f.pages->finishes[0].completed);

    // A short quick flick left completes too.
    f.host.Drag({250, 150}, {200, 150}, 0.05, 3);
    f.host.Advance(0.5);
    EXPECT_EQ(f.pages->Shown(), 2);
    EXPECT_EQ(f.pages->finishes.size(), 2u);

    // Past the last page: the page follows a little, springs back, nobody hears of it.
    f.host.Drag({350, 150}, {100, 150}, 0.5, 30);
    f.host.Advance(0.5);
    EXPECT_EQ(f.pages->Shown(), 2);
    EXPECT_EQ(f.X(2), 0);
    EXPECT_EQ(f.pages->finishes.size(), 2u);

    // A slow short drag right goes back to where it was, and the delegate hears the old page.
    f.host.Drag({100, 150}, {220, 150}, 1.0, 60);
    f.host.Advance(0.5);
    EXPECT_EQ(f.pages->Shown(), 2);
    ASSERT_EQ(f.pages->finishes.size(), 3u);
    EXPECT_EQ(f.pages->finishes[2].previous, 2);
    EXPECT_FALSE(f.pages->finishes[2].completed);
    EXPECT_FALSE(f.pages->pages[1]->Parent());
    EXPECT_EQ(f.X(2), 0);
}

TEST(PageControl, TapsStepOnePageAndClamp) {
    host::HeadlessHost host(host::HostOptions::Sized({400, 300}));
    auto root = std::make_shared<ui::ViewController>();
    host.SetRootViewController(root);
    auto dots = ui::View::Make<ui::PageControl>();
    // Spans the full 400 points, so taps far away from the dots still hit the control.
    dots->SetFrame({0, 100, 400, ui::PageControl::kHeight});
    dots->SetNumberOfPages(5);
    root->GetView()->AddSubview(dots);
    int changes = 0;
    dots->AddAction(ui::kValueChanged, [&](ui::Control&) { ++changes; });
    host.RunTurn();
    // Five dots of 7 with 9 between: 71 points, centred.
    EXPECT_EQ(dots->IntrinsicContentSize().height, ui::PageControl::kHeight);
    // With the control centred on x 200, a tap at 300 falls to the right of the dots and moves one
    // page on, and one at 50 moves one page back. The position does not pick a particular dot.
    host.Tap({300, 113});
    EXPECT_EQ(dots->CurrentPage(), 1);
    host.Tap({300, 113});
    host.Tap({300, 113});
    host.Tap({300, 113});
    host.Tap({300, 113});  // already the last: no change
    EXPECT_EQ(dots->CurrentPage(), 4);
    // One change from the first tap and three from the next three; the fifth tap, on the last
    // page, must not fire the action.
    EXPECT_EQ(changes, 3 + 1);
    host.Tap({50, 113});
    EXPECT_EQ(dots->CurrentPage(), 3);
    EXPECT_EQ(changes, 5);
    // Values set from code are clamped as well: with five pages 99 becomes 4, and -3 becomes 0.
    dots->SetCurrentPage(99);
    EXPECT_EQ(dots->CurrentPage(), 4);
    dots->SetCurrentPage(-3);
    EXPECT_EQ(dots->CurrentPage(), 0);
    dots->SetHidesForSinglePage(true);
    dots->SetNumberOfPages(1);
    EXPECT_TRUE(dots->IsHidden());
}

class Dialog : public ui::ViewController {
  public:
    Dialog() {
        SetModalPresentationStyle(ui::ModalPresentationStyle::kFormSheet);
        SetPreferredContentSize({540, 640});
    }
    // Counts completed disappearances, so a test can tell one dismissal from none or two.
    int dismissed = 0;
    void ViewDidDisappear(bool) override { ++dismissed; }
};

TEST(FormSheet, CentredPanelOrSheetAndEscape) {
    {
        host::HeadlessHost host(host::HostOptions::Sized({1024, 768}));
        auto root = std::make_shared<ui::ViewController>();
        host.SetRootViewController(root);
        host.RunTurn();
        auto dialog = std::make_shared<Dialog>();
        root->Present(dialog, true);
        host.Advance(0.5);
        auto form = std::dynamic_pointer_cast<ui::FormSheetPresentationController>(
            dialog->GetPresentationController());
        ASSERT_TRUE(form);
        // Centred in the window: (1024 - 540) / 2 = 242 and (768 - 640) / 2 = 64.
        EXPECT_EQ(form->PanelFrame(), (gfx::Rect{242, 64, 540, 640}));
        // The dimmed area is inert.
        host.Tap({20, 20});
        host.Advance(0.5);
        EXPECT_EQ(root->PresentedViewController(), dialog);
        host.KeyPress(kEscape);
        host.Advance(0.5);
        EXPECT_FALSE(root->PresentedViewController());
        EXPECT_EQ(dialog->dismissed, 1);
    }
    {
        auto o = host::HostOptions::Sized({390, 844});
        // In a phone-sized window the same dialog is shown by the ordinary sheet controller, even
        // though its style and preferred size are unchanged.
        o.idiom = ui::Idiom::kPhone;
        host::HeadlessHost host(o);
        auto root = std::make_shared<ui::ViewController>();
        host.SetRootViewController(root);
        host.RunTurn();
        auto dialog = std::make_shared<Dialog>();
        root->Present(dialog, false);
        host.RunTurn();
        EXPECT_TRUE(std::dynamic_pointer_cast<ui::SheetPresentationController>(
            dialog->GetPresentationController()));
    }
}

}  // namespace
