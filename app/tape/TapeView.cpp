/*
 * Shows the calculator's history as an upside-down table and slides the newest line in. The
 * history's hooks insert, remove or refresh rows; the table then asks for cells, which MakeCell
 * binds to their lines and PrepareAppear shows at once or after a delayed slide-in.
 * lastAnimatedCount, compared with the history's size, tells whether row 0 still has a slide-in
 * due, and a cell's appearSerial makes overtaken delayed steps do nothing. State and Mode together
 * decide whether a pan drags the display or scrolls the tape.
 */
#include "app/tape/TapeView.h"

#include <cstdlib>
#include <vector>

#include "app/controls/ControlGestures.h"
#include "app/controls/MainScreen.h"
#include "app/engine/Calculator.h"
#include "app/tape/ExpressionLabel.h"
#include "app/tape/ExpressionView.h"
#include "app/tape/TapeItemCell.h"
#include "app/tape/TapeMovesController.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace tape {

namespace {

void WithoutAnimation(const std::function<void()>& changes) {
    ui::Animator::PerformWithoutAnimation(changes);
}

}  // namespace

TapeView::TapeView(std::weak_ptr<ui::LayoutGuide> rSpacer, std::weak_ptr<ui::LayoutGuide> lSpacer)
    : RSpacer(std::move(rSpacer)), LSpacer(std::move(lSpacer)) {}

TapeView::~TapeView() = default;

// The setup is here and not in the constructor because SharedFromThis needs an owning shared
// pointer, which does not exist during construction.
void TapeView::DidMake() {
    ui::TableView::DidMake();
    auto self = std::static_pointer_cast<TapeView>(SharedFromThis());
    SetDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    SetDelegate(self);

    SetRowHeight(kAutomaticDimension);
    SetEstimatedRowHeight(50);
    SetBackgroundColor(ui::Color::Clear());
    Register(kCellIdentifier, [] { return ui::View::Make<TapeItemCell>(); });

    controls::MainScreen* screen = controls::MainScreen::Shared();
    controls::ControlGestures* gestures = screen ? screen->ControlGesturesManager() : nullptr;
    if (!gestures) {
        core::Log::Warning("Tape view made before the main screen and its gesture manager");
        std::abort();
    }
    // This makes the history's rows readable; the hooks that report its changes are installed only
    // by BindCalculator.
    Calc = screen->Calc();
    PublishWidgetData = [](bool reload) {
        if (auto* s = controls::MainScreen::Shared()) s->UpdateWidgetData(reload);
    };
    // An existing drag gesture is shared and only switched on and off from here; a new one is also
    // attached to this view. Its handler looks up the screen and the mover on each call, so it
    // keeps neither alive.
    if (gestures->TapeDragGesture) {
        scrollGesture = gestures->TapeDragGesture;
    } else {
        scrollGesture = gestures->MakeTapeDragGesture([](ui::GestureRecognizer& recognizer) {
            auto* s = controls::MainScreen::Shared();
            auto* mover = s ? s->TapeMover() : nullptr;
            if (mover) mover->HandlePan(static_cast<ui::PanGestureRecognizer&>(recognizer));
        });
        AddGestureRecognizer(scrollGesture);
    }

    // Row 0 at the table's top is the screen's bottom.
    SetTransform(gfx::Transform::Scale(1, -1));
    // The subscription is a member and its callback holds the tape weakly, so a notification
    // cannot reach a tape that is gone.
    sizes_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(self, [](TapeView& t, const core::Notification&) { t.ApplyNewSizes(); }));
}

// Without a calculator the table is simply empty.
int64_t TapeView::ItemCount() const {
    return Calc ? static_cast<int64_t>(Calc->History.History.size()) : 0;
}

// Replaces the history's three tape hooks. They hold the tape weakly because the history may
// outlive it. The calculator is kept as a plain pointer, so it must stay alive as long as the tape
// reads from it.
void TapeView::BindCalculator(engine::Calculator& calc) {
    std::weak_ptr<TapeView> weak = std::static_pointer_cast<TapeView>(SharedFromThis());
    calc.History.TapeAddVisualizer = [weak](const auto&, bool) {
        if (auto t = weak.lock()) t->InsertTopRow();
    };
    calc.History.TapeVisualizerUpdate = [weak] {
        if (auto t = weak.lock()) t->AnimateUpdate();
    };
    calc.History.TapeRemoveVisualizer = [weak](int64_t start, int64_t count) {
        if (auto t = weak.lock()) t->RemoveRows(start, count);
    };
    Calc = &calc;
}

// Force is for callers whose State is unchanged but whose switches must be set again, as after a
// change of Mode.
void TapeView::SetState(TapeState state, bool force) {
    if (state == State && !force) return;
    State = state;
    ApplyStateSwitches();
}

// Dragging and scrolling exclude each other: only a short tape in drag mode gives its pan to the
// display, and any other combination scrolls.
void TapeView::ApplyStateSwitches() {
    bool drag = State == TapeState::kShort && Mode == TapeMode::kShortDrag;
    if (scrollGesture) scrollGesture->SetEnabled(drag);
    SetScrollEnabled(!drag);
}

// Devices other than phones scroll unless forceDrag is set. On a phone the bottom inset decides:
// 34 gives scrolling, 0 gives dragging, and so does a missing application, which leaves the inset
// at 0.
void TapeView::UpdateMode(bool forceDrag) {
    TapeMode mode = TapeMode::kShortScroll;
    if (forceDrag) {
        mode = TapeMode::kShortDrag;
    } else if (ui::Application::DeviceIdiom() == ui::Idiom::kPhone) {
        double inset = 0;
        if (auto* app = ui::Application::Shared()) {
            inset = app->GetWindow().WindowSafeAreaInsets().bottom;
        }
        // A phone without a home indicator.
        mode = inset <= 2 ? TapeMode::kShortDrag : TapeMode::kShortScroll;
    }
    if (mode == Mode) return;
    Mode = mode;
    // State itself has not changed, so without force the new mode would not reach the switches.
    SetState(State, true);
}

void TapeView::InsertTopRow() {
    // Only the newest line slides in: the lines it pushes up show whole at once, and every row
    // jumps to its new place together with the others (one still moving would lag behind them
    // and overlap its neighbour).
    for (const auto& cell : VisibleCells()) {
        cell->GetLayer().RemoveAllAnimations();
        if (auto line = std::dynamic_pointer_cast<TapeItemCell>(cell)) FinishAppear(*line);
    }
    // The history must already hold the new line, since the table counts its rows from there. The
    // slide-in is not part of the insertion: it starts when the table announces the new cell for
    // display.
    WithoutAnimation([this] { InsertRows({ui::IndexPath::ForRow(0)}, RowAnimation::kNone); });
    NameRows();
}

// Expects the history to have dropped the lines already, so adding count gives back the old size,
// in which start is an index. Removing 2 lines from index 3 out of 10 leaves 8: old is 10 and the
// rows are 6 and 5.
void TapeView::RemoveRows(int64_t start, int64_t count) {
    const int64_t old = ItemCount() + count;
    std::vector<ui::IndexPath> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int64_t i = start; i < start + count; ++i) {
        rows.push_back(ui::IndexPath::ForRow(static_cast<int>(old - i - 1)));
    }
    DeleteRows(rows, RowAnimation::kRight);
    // Follows the shrunken history, or the next line would not slide in: after going from 10 to 8
    // a new line makes 9, which is more than 8 but not more than 10.
    lastAnimatedCount -= count;
    NameRows();
}

void TapeView::AnimateUpdate() {
    // Deferred, so the refresh runs after the call that changed the history has returned; the weak
    // binding drops it if the tape is gone by then.
    core::MainQueue::Main().Async(
        core::BindWeak(std::static_pointer_cast<TapeView>(SharedFromThis()), [](TapeView& t) {
            ui::Animator::Animate(0.2, 0, ui::AnimationCurve::kEaseOut, [&t] {
                // Raised before the layout below, which carries out the scroll and clears the
                // flag.
                t.shouldScrollDown = true;
                t.SetNeedsLayout();
                t.BeginUpdates();
                t.EndUpdates();
                t.LayoutIfNeeded();
            });
            if (t.PublishWidgetData) t.PublishWidgetData(true);
        }));
}

void TapeView::LayoutSubviews() {
    // The enclosing animation (a display drag, a layout switch) must not move rows.
    WithoutAnimation([this] { ui::TableView::LayoutSubviews(); });
    // Forced, so each layout pass inside a parent sets the gesture and scroll switches again.
    if (Superview()) SetState(State, true);
    if (shouldScrollDown) {
        // An empty table has no row to scroll to, yet the flag is cleared all the same, so the
        // request does not linger until a line appears. In the flipped table the top position is
        // the screen's bottom edge.
        if (NumberOfRows(0) >= 1) {
            ScrollToRow(ui::IndexPath::ForRow(0), ScrollPosition::kTop, false);
        }
        shouldScrollDown = false;
    }
    NameRows();
}

// Identifiers follow the rows' places, which move with every new line; a row sliding out or
// waiting for reuse has none.
void TapeView::NameRows() {
    // Goes through the subviews and not the visible cells, so that cells without a place are
    // reached too and lose their old names.
    for (const auto& v : Subviews()) {
        auto* cell = dynamic_cast<TapeItemCell*>(v.get());
        if (!cell) continue;
        auto path = IndexPathForCell(*cell);
        cell->SetRowIdentifier(path ? "tape.row." + std::to_string(path->row) : std::string());
    }
}

int TapeView::NumberOfRows(ui::TableView& /*table*/, int /*section*/) {
    return static_cast<int>(ItemCount());
}

std::shared_ptr<ui::TableViewCell> TapeView::CellForRow(ui::TableView& /*table*/,
                                                        const ui::IndexPath& path) {
    return MakeCell(path.row);
}

// The row is named here as well, because scrolling can bring in a cell without an insertion or
// removal.
void TapeView::WillDisplayCell(ui::TableView& /*table*/, ui::TableViewCell& cell,
                               const ui::IndexPath& path) {
    if (auto* line = dynamic_cast<TapeItemCell*>(&cell)) {
        PrepareAppear(*line, path.row);
        line->SetRowIdentifier("tape.row." + std::to_string(path.row));
    }
}

void TapeView::DidEndDisplayingCell(ui::TableView& /*table*/, ui::TableViewCell& cell,
                                    const ui::IndexPath& /*path*/) {
    if (auto* line = dynamic_cast<TapeItemCell*>(&cell)) line->SetRowIdentifier("");
}

double TapeView::HeightForRow(ui::TableView& /*table*/, const ui::IndexPath& /*path*/) {
    return kAutomaticDimension;
}

// Needs a calculator and a row below the item count. With 5 lines, row 0 takes history index 4 and
// row 4 takes index 0.
std::shared_ptr<TapeItemCell> TapeView::MakeCell(int row) {
    auto cell = std::static_pointer_cast<TapeItemCell>(DequeueReusableCell(kCellIdentifier));
    const int64_t count = ItemCount();
    // Gives the cell the table's width and a provisional height; outside any animation, or a
    // reused cell could be seen changing size.
    WithoutAnimation([&] {
        cell->SetFrame({cell->Frame().origin, {Bounds().Width(), EstimatedRowHeight()}});
    });
    const auto& item = Calc->History.History[static_cast<size_t>(count - row - 1)];
    // A line is shown by at most one cell.
    if (auto* before = dynamic_cast<TapeItemCell*>(item->Visualizer())) before->Unbind();
    cell->Reset();
    cell->Bind(item, std::static_pointer_cast<TapeView>(SharedFromThis()));
    controls::ApplyTheme(*cell);
    // Only marks the cell. lastAnimatedCount is advanced in PrepareAppear, so making a cell that
    // is never displayed does not use up the slide-in.
    if (row == 0 && lastAnimatedCount < count) cell->beingAppearAnimated = true;
    // The table is mirrored, so the content is mirrored once more to read upright.
    cell->ContentView()->SetTransform(gfx::Transform::Scale(1, -1));
    return cell;
}

// Decides between a slide-in and showing the row at once. As lastAnimatedCount starts at -1, the
// first row 0 ever displayed slides in too.
void TapeView::PrepareAppear(TapeItemCell& cell, int row) {
    const int64_t count = ItemCount();
    if (row == 0 && lastAnimatedCount < count) {
        cell.beingAppearAnimated = true;
        const uint64_t serial = ++cell.appearSerial;
        // Recorded now and not when the animation ends, so displaying the same line again starts
        // no second slide-in.
        lastAnimatedCount = count;
        cell.exprView->SetHidden(true);
        // The operator waits off to the left; laid out now, it never slides out first.
        cell.opLabelLeftConstr->SetConstant(-60);
        WithoutAnimation([&] {
            cell.SetNeedsLayout();
            cell.LayoutIfNeeded();
        });
        auto weakCell = std::weak_ptr<TapeItemCell>(
            std::static_pointer_cast<TapeItemCell>(cell.SharedFromThis()));
        // The delayed start holds both the tape and the cell weakly and runs only if the serial is
        // unchanged, so a slide-in finished or restarted in the meantime is not started twice.
        core::MainQueue::Main().AsyncAfter(
            0.2, core::BindWeak(std::static_pointer_cast<TapeView>(SharedFromThis()),
                                [weakCell, serial](TapeView& t) {
                                    auto c = weakCell.lock();
                                    if (c && c->appearSerial == serial) t.AnimateAppear(*c);
                                }));
        return;
    }
    // A slide-in is still waiting or running here, and showing the expression now would reveal it
    // too early.
    if (cell.beingAppearAnimated) return;
    WithoutAnimation([&] {
        cell.exprView->SetHidden(false);
        cell.SetNeedsLayout();
        cell.LayoutIfNeeded();
    });
}

// Puts everything at its starting place first, then lets a layout pass inside the animation carry
// it to its final one.
void TapeView::AnimateAppear(TapeItemCell& cell) {
    WithoutAnimation([&] {
        cell.SetNeedsLayout();
        cell.LayoutIfNeeded();
    });
    // Set before the animation but laid out only inside it, so the operator travels from the frame
    // given below to this inset.
    cell.opLabelLeftConstr->SetConstant(TapeItemCell::kOpLabelInset);
    const gfx::Rect op = cell.opLabel->Frame();
    // Straight in from the left, on its row's line.
    cell.opLabel->SetFrame({-40, op.Y(), 30, op.Height()});
    // The labels are moved away before the view is unhidden, so they do not flash at their final
    // places.
    cell.exprView->PlaceAllOffscreen();
    cell.exprView->SetHidden(false);
    auto weakCell =
        std::weak_ptr<TapeItemCell>(std::static_pointer_cast<TapeItemCell>(cell.SharedFromThis()));
    const uint64_t serial = cell.appearSerial;
    ui::Animator::Animate(
        0.2, 0, ui::AnimationCurve::kEaseOut,
        [&] {
            cell.LayoutIfNeeded();
            LayoutIfNeeded();
        },
        [weakCell, serial](bool) {
            auto c = weakCell.lock();
            // If the serial has moved on, this slide-in was overtaken and the flag belongs to
            // whoever took over.
            if (c && c->appearSerial == serial) c->beingAppearAnimated = false;
        });
}

// Does nothing for a row at rest, so it can be called for each visible row.
void TapeView::FinishAppear(TapeItemCell& cell) {
    if (!cell.beingAppearAnimated) return;
    cell.beingAppearAnimated = false;
    // Disarms both the delayed start and the completion of a running animation.
    ++cell.appearSerial;
    cell.opLabelLeftConstr->SetConstant(TapeItemCell::kOpLabelInset);
    cell.exprView->SetHidden(false);
    WithoutAnimation([&] {
        cell.SetNeedsLayout();
        cell.LayoutIfNeeded();
        cell.exprView->SetNeedsLayout();
        cell.exprView->LayoutIfNeeded();
    });
    // The layout above has set the final frames, so dropping the animations makes the row jump
    // there. The labels move on layers of their own, so each is cleared separately.
    cell.ContentView()->GetLayer().RemoveAllAnimations();
    cell.opLabel->GetLayer().RemoveAllAnimations();
    cell.exprView->GetLayer().RemoveAllAnimations();
    for (const auto& label : cell.exprView->Labels) label->GetLayer().RemoveAllAnimations();
}

// Adjusts the rows on screen in place, without making cells again.
void TapeView::ApplyNewSizes() {
    for (const auto& cell : VisibleCells()) {
        if (auto line = std::dynamic_pointer_cast<TapeItemCell>(cell)) line->ApplySpacing();
    }
    SetNeedsLayout();
}

void TapeView::ApplyTheme(const std::string& theme) {
    ApplyThemeSelf(theme);
    for (const auto& cell : VisibleCells()) {
        controls::ApplyTheme(*cell->ContentView(), theme);
        cell->SetNeedsDisplay();
    }
    SetNeedsDisplay();
    // The rows are made anew through MakeCell, which applies the theme to each. Once row 0 has
    // been displayed the line count equals lastAnimatedCount, so the reload slides nothing in.
    ReloadData();
}

}  // namespace tape
