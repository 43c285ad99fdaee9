#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/Themable.h"
#include "app/scribble/PencilDrawingAreaDelegate.h"
#include "app/scribble/ScribblePadSelectionView.h"
#include "app/scribble/ScribbleTool.h"
#include "platform/ink/CanvasView.h"
#include "platform/render/Image.h"

namespace scribble {

// The ink surface of one scribble page: a canvas whose 350 drawing units always fill its width,
// whose scrollable height grows with the ink, which applies the pad's tool, turns a drag in
// selection mode into a dashed frame handed to the pad, and renders or collects the ink of a
// rectangle. Create with View::Make<PencilDrawingArea>().
class PencilDrawingArea : public ink::CanvasView, public controls::Themable {
  public:
    PencilDrawingArea();

    ScribbleTool Tool;
    std::shared_ptr<ScribblePadSelectionView> Selector;
    gfx::Point SelectorStartPos;
    bool SelectionMode = false;
    // Seconds on the touch clock.
    std::optional<double> LastTouchBeginTimestamp;
    static constexpr double AreaBaseWidth = 350;
    static constexpr double AreaOverscroll = 100;
    // The pad outlives its canvases.
    std::weak_ptr<PencilDrawingAreaDelegate> pdaDelegate;

    virtual void SetTool(ScribbleTool::ToolType kind, const ui::Color& color);
    // The ink of `rect` (content coordinates) at `scale` pixels per drawing unit, in the stored
    // light colours on transparency; a zero width or height becomes one drawing unit. Never null.
    virtual std::shared_ptr<gfx::Image> ImageOfRect(const gfx::Rect& rect, double scale);
    // The whole drawing; the empty image for a drawing without strokes.
    virtual std::shared_ptr<gfx::Image> DrawingImage(double scale);
    // The strokes with a stored point in `rect` (content coordinates), in drawing order.
    virtual std::vector<ink::Stroke> StrokesInRect(const gfx::Rect& rect);
    virtual void Setup();
    virtual void UpdateContentSize();

    void LayoutSubviews() override;
    void TouchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void TouchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void TouchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void TouchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
    void ApplyTheme(const std::string& theme) override;
    void ApplyThemeSelf(const std::string& theme) override;
    // A touch inside the shown frame is the canvas's to answer: the menu comes back on a tap.
    bool KeepsEditMenuForTouch(gfx::Point point) const override;
    void DidMoveToWindow() override;

    // A move counts only when more than this lies after the touch's beginning.
    static constexpr double kSelectionDelay = 0.1;

  protected:
    void DidMake() override;
    void DrawingDidChange() override;

  private:
    // The content rectangle as drawing units, standardized.
    gfx::Rect DrawingRectOf(const gfx::Rect& rect) const;
    gfx::Rect selection_;  // signed: start point and q − start
};

}  // namespace scribble
