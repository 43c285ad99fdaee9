#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class TableView;
}

class TapeRows;

// The table page: a 1,000-row table of tape-like self-sizing rows scrolled to the middle, beside
// a short table drawn flipped with its newest row (row 0) at the bottom.
class TablePageController : public ui::ViewController {
  public:
    TablePageController();
    ~TablePageController() override;
    void LoadView() override;
    void ViewDidLayoutSubviews() override;
    void ViewDidAppear(bool animated) override;

  private:
    std::shared_ptr<TapeRows> longRows_, shortRows_;
    std::shared_ptr<ui::TableView> long_, flipped_;
};
