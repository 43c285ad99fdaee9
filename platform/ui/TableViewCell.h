#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

// A row of a table view: a content view filling it (its subviews are laid out by constraints;
// its transform may be set, e.g. to flip a row back inside a flipped table) and an optional
// background view behind it. Cells are made by the factory registered for their reuse
// identifier, through View::Make, and reused once their row leaves the view.
class TableViewCell : public View {
  public:
    TableViewCell();
    ~TableViewCell() override;

    const std::string& ReuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& ContentView() const { return contentView_; }
    const std::shared_ptr<View>& BackgroundView() const { return backgroundView_; }
    void SetBackgroundView(std::shared_ptr<View> view);

    // Called when the table hands the cell out again, before the data source binds it.
    virtual void PrepareForReuse() {}

    // The content view's fitting size at the target width (its height decides an automatic row).
    gfx::Size SystemLayoutSizeFitting(gfx::Size target) override;
    void LayoutSubviews() override;

  protected:
    void DidMake() override;

  private:
    friend class TableView;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
};

}  // namespace ui
