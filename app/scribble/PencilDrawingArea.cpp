/*
 * Runs the ink canvas of one page in two modes that SetTool switches through SelectionMode. While
 * drawing, the touch handlers pass each touch on to the base canvas; while selecting, they keep it
 * and shape the frame of Selector, which TouchesEnded hands to the delegate. Layout derives a
 * single zoom from the width, and the methods that take a content rectangle divide by that zoom to
 * reach drawing units. Setup creates Selector, and most methods use it unchecked, so SetTool,
 * touches and theming must come after DidMake.
 */
#include "app/scribble/PencilDrawingArea.h"

#include <cmath>

#include "app/controls/MainScreen.h"
#include "app/controls/Theme.h"
#include "app/scribble/PencilOnlyDrawing.h"
#include "platform/core/UserDefaults.h"
#include "platform/ink/DrawingRenderer.h"
#include "platform/ui/ViewController.h"

namespace scribble {

namespace {

constexpr const char* kPenThickness = "ScribblePadPenThickness";
// Clock times are sums of doubles: 0.4 − 0.3 is not exactly 0.1.
constexpr double kSlack = 1e-6;

}  // namespace

bool PencilOnlyDrawing = false;

PencilDrawingArea::PencilDrawingArea() = default;

void PencilDrawingArea::DidMake() {
    ink::CanvasView::DidMake();
    Setup();
}

void PencilDrawingArea::Setup() {
    SetDrawingPolicy(PencilOnlyDrawing ? ink::DrawingPolicy::kPencilOnly
                                       : ink::DrawingPolicy::kAnyInput);
    Selector = ui::View::Make<ScribblePadSelectionView>(gfx::Rect{});
    AddSubview(Selector);
    Selector->SetHidden(true);
}

void PencilDrawingArea::SetTool(ScribbleTool::ToolType kind, const ui::Color& color) {
    Tool = ScribbleTool(kind, color);
    switch (kind) {
        case ScribbleTool::ToolType::kInk: {
            SelectionMode = false;
            // Until the settings register their default, an absent value draws the default 2.
            double width = ink::InkingTool::kDefaultWidth;
            auto& defaults = core::UserDefaults::Standard();
            if (defaults.Object(kPenThickness)) {
                // A stored NaN or infinity is passed over and leaves the default width in place; a
                // finite value is taken as it is.
                float w = defaults.Float(kPenThickness);
                if (std::isfinite(w)) width = w;
            }
            // The ink takes the light variant of the colour whatever the current appearance, so
            // stored strokes do not depend on the mode they were drawn in.
            SetInkTool(ink::InkingTool(color.Light(), width));
            DrawingRecognizer()->SetEnabled(true);
            break;
        }
        case ScribbleTool::ToolType::kEraser:
            SelectionMode = false;
            SetInkTool(ink::EraserTool());
            DrawingRecognizer()->SetEnabled(true);
            break;
        case ScribbleTool::ToolType::kSelection:
            SelectionMode = true;
            // With the recognizer off, a drag leaves no ink and is free to shape the selection
            // frame.
            DrawingRecognizer()->SetEnabled(false);
            break;
    }
    // Every tool change drops a shown frame, even when the selection tool is chosen again.
    Selector->SetHidden(true);
}

void PencilDrawingArea::LayoutSubviews() {
    ink::CanvasView::LayoutSubviews();
    double w = Bounds().Width();
    // The negated test also catches NaN. A zero width would make the zoom 0, and DrawingRectOf
    // divides by it.
    if (!(w > 0)) return;
    double z = w / AreaBaseWidth;
    // Equal limits pin the zoom, so pinching cannot change it: a canvas 700 wide stays at 2,
    // showing 350 units across.
    SetMinimumZoomScale(z);
    SetMaximumZoomScale(z);
    SetZoomScale(z);
    UpdateContentSize();
}

void PencilDrawingArea::UpdateContentSize() {
    double z = ZoomScale();
    // The extra point keeps the content taller than the view, so even an empty page can scroll.
    // With ink down to unit 500 at zoom 2, the height becomes (500 + 100) * 2 = 1200.
    double h = Bounds().Height() + 1;
    if (auto b = Drawing().Bounds()) h = std::max(h, (b->MaxY() + AreaOverscroll) * z);
    SetContentSize({AreaBaseWidth * z, h});
}

void PencilDrawingArea::DrawingDidChange() {
    // The content makes room below new ink at once, not at some later layout pass.
    UpdateContentSize();
    ink::CanvasView::DrawingDidChange();
}

gfx::Rect PencilDrawingArea::DrawingRectOf(const gfx::Rect& rect) const {
    // Sizes may be negative when a rectangle was dragged up or left. At zoom 2, {300, 200, -100,
    // -50} becomes {200, 150, 100, 50} and then {100, 75, 50, 25}.
    gfx::Rect r = rect.Standardized();
    double z = ZoomScale();
    return {r.X() / z, r.Y() / z, r.Width() / z, r.Height() / z};
}

std::shared_ptr<gfx::Image> PencilDrawingArea::ImageOfRect(const gfx::Rect& rect, double scale) {
    gfx::Rect r = DrawingRectOf(rect);
    if (r.Width() == 0) r.size.width = 1;
    if (r.Height() == 0) r.size.height = 1;
    return ink::DrawingRenderer::ImageOf(Drawing(), r, scale);
}

std::shared_ptr<gfx::Image> PencilDrawingArea::DrawingImage(double scale) {
    return ink::DrawingRenderer::ImageOf(Drawing(), scale);
}

std::vector<ink::Stroke> PencilDrawingArea::StrokesInRect(const gfx::Rect& rect) {
    return Drawing().StrokesWithPointIn(DrawingRectOf(rect));
}

void PencilDrawingArea::TouchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    if (auto* screen = controls::MainScreen::Shared()) {
        if (auto* controller = screen->GetViewController()) {
            if (auto view = controller->GetView()) view->EndEditing(true);
        }
    }
    if (touches.empty()) return;
    const ui::Touch& touch = *touches.front();
    LastTouchBeginTimestamp = touch.Timestamp();
    if (!SelectionMode) {
        ink::CanvasView::TouchesBegan(touches, event);
        return;
    }
    gfx::Point p = touch.LocationIn(this);
    // A touch inside the shown frame leaves it standing, so a tap there reports the same frame
    // again in TouchesEnded. A touch elsewhere starts an empty frame at the finger.
    if (Selector->IsHidden() || !Selector->Frame().Contains(p)) {
        selection_ = gfx::Rect{p.x, p.y, 0, 0};
        Selector->SetFrame(selection_);
    }
    // Set for touches inside the frame too: once such a touch counts as a drag, it replaces the
    // old frame with one from here.
    SelectorStartPos = p;
    Selector->SetHidden(false);
    controls::ApplyTheme(*Selector);
}

void PencilDrawingArea::TouchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
    if (!SelectionMode) {
        ink::CanvasView::TouchesMoved(touches, event);
        return;
    }
    if (touches.empty()) return;
    const ui::Touch& touch = *touches.front();
    // A touch begun at 0.3 and moved at 0.4 gives slightly more than 0.1 in doubles; the slack
    // still counts it as too early.
    if (!LastTouchBeginTimestamp ||
        touch.Timestamp() - *LastTouchBeginTimestamp <= kSelectionDelay + kSlack) {
        return;  // a short tap never drags a frame
    }
    gfx::Point q = touch.LocationIn(this);
    // From (100, 100) to (60, 140) this is {100, 100, -40, 40}, and the frame shown is {60, 100,
    // 40, 40}.
    selection_ = gfx::Rect{SelectorStartPos.x, SelectorStartPos.y, q.x - SelectorStartPos.x,
                           q.y - SelectorStartPos.y};
    Selector->SetFrame(selection_.Standardized());
}

void PencilDrawingArea::TouchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    if (!SelectionMode) {
        ink::CanvasView::TouchesEnded(touches, event);
        return;
    }
    // Passes the frame on screen, not selection_, whose sizes may be negative. A short tap outside
    // an earlier frame reports an empty rectangle, and the frame stays visible afterwards.
    if (auto d = pdaDelegate.lock()) d->PencilDrawingAreaDidSelect(*this, Selector->Frame());
}

void PencilDrawingArea::TouchesCancelled(const ui::TouchSet& touches, const ui::Event& event) {
    if (!SelectionMode) {
        ink::CanvasView::TouchesCancelled(touches, event);
        return;
    }
    Selector->SetHidden(true);
}

bool PencilDrawingArea::KeepsEditMenuForTouch(gfx::Point point) const {
    return SelectionMode && Selector && !Selector->IsHidden() && Selector->Frame().Contains(point);
}

void PencilDrawingArea::DidMoveToWindow() {
    ink::CanvasView::DidMoveToWindow();
    // This also runs when the canvas enters a window; past here it has none.
    if (GetWindow()) return;
    auto keep = SharedFromThis();  // the delegate may drop the last other reference
    if (auto d = pdaDelegate.lock()) d->PencilDrawingAreaDidLeaveWindow(*this);
}

void PencilDrawingArea::ApplyTheme(const std::string& theme) {
    ApplyThemeSelf(theme);
    Selector->ApplyTheme(theme);
}

void PencilDrawingArea::ApplyThemeSelf(const std::string&) {
    // The page's paper shows through the ink.
    SetBackgroundColor(ui::Color::Clear());
}

}  // namespace scribble
