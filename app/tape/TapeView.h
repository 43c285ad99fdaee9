#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controls/Themable.h"
#include "platform/core/Subscription.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace engine {
class Calculator;
}  // namespace engine

namespace ui {
class GestureRecognizer;
class LayoutGuide;
}  // namespace ui

namespace tape {

class TapeItemCell;

// The history tape: a table turned upside down (row 0, the newest line, sits at the bottom edge)
// that is its own data source and delegate and follows the calculator's history through its
// hooks. Row r shows history item count − r − 1.
// Create with ui::View::Make<TapeView>(rSpacer, lSpacer) once the main screen and its gesture
// manager exist.
class TapeView : public ui::TableView,
                 public ui::TableViewDataSource,
                 public ui::TableViewDelegate,
                 public controls::Themable {
  public:
    enum class TapeState { kFull, kShort };
    enum class TapeMode { kShortScroll, kShortDrag };

    static constexpr const char* kCellIdentifier = "TapeItem";

    engine::Calculator* Calc = nullptr;  // not owned
    bool shouldScrollDown = false;
    int64_t lastAnimatedCount = -1;
    std::shared_ptr<ui::GestureRecognizer> scrollGesture;
    TapeState State = TapeState::kShort;
    TapeMode Mode = TapeMode::kShortDrag;
    std::weak_ptr<ui::LayoutGuide> RSpacer;
    std::weak_ptr<ui::LayoutGuide> LSpacer;
    // After every key: the widget data, republished with a timeline reload. Replaceable so tests
    // and benchmarks can count or silence it.
    std::function<void(bool reload)> PublishWidgetData;

    TapeView(std::weak_ptr<ui::LayoutGuide> rSpacer, std::weak_ptr<ui::LayoutGuide> lSpacer);
    ~TapeView() override;

    void BindCalculator(engine::Calculator& calc);
    void SetState(TapeState state, bool force);
    void UpdateMode(bool forceDrag);

    // The bodies of the history's three tape hooks.
    void InsertTopRow();
    void RemoveRows(int64_t start, int64_t count);
    void AnimateUpdate();

    void ApplyNewSizes();
    // The tape itself, then its visible rows; then every row is made again.
    void ApplyTheme(const std::string& theme) override;
    bool ApplyThemeToChildren() const override { return false; }

    void LayoutSubviews() override;

    // Data source and delegate.
    using ui::TableView::CellForRow;
    using ui::TableView::NumberOfRows;
    int NumberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView& table,
                                                  const ui::IndexPath& path) override;
    void WillDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                         const ui::IndexPath& path) override;
    void DidEndDisplayingCell(ui::TableView& table, ui::TableViewCell& cell,
                              const ui::IndexPath& path) override;
    double HeightForRow(ui::TableView& table, const ui::IndexPath& path) override;

    std::shared_ptr<TapeItemCell> MakeCell(int row);
    void PrepareAppear(TapeItemCell& cell, int row);
    void AnimateAppear(TapeItemCell& cell);
    // Ends a line's slide-in, waiting or running: the row shows whole, in its place.
    void FinishAppear(TapeItemCell& cell);

    int64_t ItemCount() const;

  protected:
    void DidMake() override;

  private:
    void ApplyStateSwitches();
    void NameRows();
    core::Subscription sizes_;
};

}  // namespace tape
