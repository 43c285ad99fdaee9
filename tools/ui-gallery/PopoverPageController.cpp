/*
 * Shows two stacked popovers and an edit menu at the same time, all opened from ViewDidAppear.
 * LoadView makes the two buttons and the number label that serve as their anchors, so it has to
 * run first. PopoverOf wraps a list of strings in a ListController set up as a popover, and
 * ShowPopovers chains two of these. The edit menu names its actions by string, and
 * CanPerformAction accepts the same strings.
 */
#include "tools/ui-gallery/PopoverPageController.h"

#include "platform/core/BindWeak.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PopoverPresentationController.h"
#include "tools/ui-gallery/GalleryPage.h"

using gallery::Page;
using gallery::PageButton;
using gallery::PageLabel;

namespace {

// A memory-bank-like list for the popovers.
class ListController : public ui::ViewController {
  public:
    explicit ListController(std::vector<std::string> rows) : rows_(std::move(rows)) {}
    void LoadView() override {
        auto v = ui::View::Make<ui::View>();
        // y is the top of the next row and, after the loop, the height of the whole list: three
        // rows end at 150, giving a preferred size of 300 by 150. An empty list gives height 0.
        double y = 0;
        for (auto& r : rows_) {
            auto l = ui::View::Make<ui::Label>(r);
            l->SetFont(gfx::Font::MonospacedDigitSystem(20));
            l->SetFrame({20, y, 260, 50});
            v->AddSubview(l);
            y += 50;
        }
        SetView(v);
        SetPreferredContentSize({300, y});
    }

  private:
    std::vector<std::string> rows_;
};

std::shared_ptr<ui::ViewController> PopoverOf(std::vector<std::string> rows,
                                              const std::shared_ptr<ui::View>& source,
                                              uint32_t arrows) {
    auto c = std::make_shared<ListController>(std::move(rows));
    // The popover style is set before the popover's presentation controller is fetched and
    // configured.
    c->SetModalPresentationStyle(ui::ModalPresentationStyle::kPopover);
    auto p = c->GetPopoverPresentationController();
    p->SetSourceView(source);
    p->SetPermittedArrowDirections(arrows);
    p->SetCanOverlapSourceViewRect(true);
    return c;
}

void ShowEditMenu(ui::View& over) {
    // The edit menu is one shared object, so its items are set again each time before it is shown.
    ui::EditMenu::Shared().SetItems(
        {{"Copy", "copy:"}, {"Paste", "paste:"}, {"Memorize", "memorize:"}});
    ui::EditMenu::Shared().ShowFrom(over, over.Bounds());
}

}  // namespace

void PopoverPageController::LoadView() {
    auto page = Page();
    SetView(page);
    memory_ = PageButton(*page, "Memory", {80, 120, 160, 56});
    settings_ = PageButton(*page, "Settings", {420, 460, 160, 56});
    number_ = PageLabel(*page, "1,234.56", {80, 760, 420, 80}, 64);
    number_->SetUserInteractionEnabled(true);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    // The label holds the recognizer, so its handler refers back to the label only weakly; a
    // strong reference would keep both alive for good. Acting on kBegan alone opens the menu once
    // per press, not again as the press moves or ends.
    press->AddTarget(core::BindWeak(number_, [](ui::Label& l, ui::GestureRecognizer& g) {
        if (g.GetState() == ui::GestureRecognizer::State::kBegan) ShowEditMenu(l);
    }));
    number_->AddGestureRecognizer(press);
    memory_->AddAction(
        ui::kTouchUpInside,
        core::BindWeak(*this, [](PopoverPageController& c, ui::Control&) { c.ShowPopovers(); }));
}

void PopoverPageController::ShowPopovers() {
    auto first = PopoverOf({"M1   12.5", "M2   1,024", "M3   0.333"}, memory_, ui::kArrowUp);
    Present(first, false);
    // The second popover is presented by the first, not by the page, so it stacks on top while the
    // first stays open.
    first->Present(PopoverOf({"Sounds", "Theme", "Decimals"}, settings_, ui::kArrowLeft), false);
}

void PopoverPageController::ViewDidAppear(bool) {
    // The page becomes first responder before the edit menu opens, since it is the one that
    // answers for the menu's actions.
    BecomeFirstResponder();
    ShowPopovers();
    ShowEditMenu(*number_);
}

bool PopoverPageController::CanPerformAction(const std::string& action,
                                             const ui::Responder* sender) const {
    return action == "copy:" || action == "paste:" || action == "memorize:" ||
           ui::ViewController::CanPerformAction(action, sender);
}

bool PopoverPageController::PerformAction(const std::string& action, ui::Responder* sender) {
    return CanPerformAction(action, sender);  // a sample page: the actions do nothing
}
