#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Subscription.h"
#include "platform/ui/PopoverPresentationControllerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace scribble {

// The page list: a popover with one row per stored page, in position order, the page on screen
// in the highlight colour. Choosing a row hands its position back and closes the list; a tap
// outside closes it without a choice. It only reads the store.
class ScribblePadPagePopoverController : public ui::ViewController,
                                         public ui::PopoverPresentationControllerDelegate,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
  public:
    std::shared_ptr<ui::TableView> Table;
    std::function<void(int64_t)> OnPageSelected;
    int64_t CurrentPos = -1;
    std::optional<gfx::Size> MaxSize;

    virtual void ApplyNewSizes();
    // Prepares the popover at `source` and builds the table; before presentation.
    virtual void SetSource(const std::shared_ptr<ui::View>& source, double width, double height);
    void FitContentSize();

    void ViewWillAppear(bool animated) override;
    ui::ModalPresentationStyle AdaptivePresentationStyle(ui::PopoverPresentationController&,
                                                         const ui::TraitCollection&) override {
        return ui::ModalPresentationStyle::kNone;
    }
    int NumberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView& table,
                                                  const ui::IndexPath& path) override;
    void WillDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                         const ui::IndexPath& path) override;
    void DidSelectRow(ui::TableView& table, const ui::IndexPath& path) override;

  private:
    core::Subscription sizes_;
};

}  // namespace scribble
