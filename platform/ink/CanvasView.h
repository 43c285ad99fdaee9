#pragma once

#include <memory>
#include <optional>

#include "platform/ink/CanvasViewDelegate.h"
#include "platform/ink/Drawing.h"
#include "platform/ink/DrawingGestureRecognizer.h"
#include "platform/ink/DrawingPolicy.h"
#include "platform/ink/Tool.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"

namespace ink {

// A scrollable canvas over a drawing. The zoom maps drawing units to content points (content =
// drawing × zoom); ink is drawn in bounds coordinates, so touches, subviews and rectangles are
// content coordinates and scroll with the ink. There is no pinch: the zoom is whatever the owner
// sets, within its minimum and maximum. The content never scrolls sideways.
//
// Input: the drawing recognizer lays ink (or erases) with one touch; the scroll pan moves the
// content, vertically only. With any input drawing, a pencil, a finger and the mouse draw and two
// fingers scroll; pencil only, the pencil draws and a finger or the mouse scroll.
//
// On dark traits every ink colour shows with its lightness inverted (DrawingRenderer::
// DarkAppearance); images and the stored drawing keep the colours as stored.
// Create with View::Make<CanvasView>().
class CanvasView : public ui::ScrollView {
  public:
    CanvasView();
    explicit CanvasView(const gfx::Rect& frame);
    ~CanvasView() override;

    const ink::Drawing& Drawing() const { return drawing_; }
    // Drops a stroke in progress, replaces the drawing, redraws and reports the change.
    void SetDrawing(ink::Drawing drawing);
    // Whether the user changed the drawing (a stroke, an erase) since it was last set.
    bool HasUserChanges() const { return userChanged_; }

    // The tool of the next stroke (a stroke keeps the tool of its first sample). Default: a black
    // pen 2 units wide.
    const ink::Tool& InkTool() const { return tool_; }
    void SetInkTool(ink::Tool tool) { tool_ = std::move(tool); }

    DrawingPolicy GetDrawingPolicy() const { return policy_; }
    void SetDrawingPolicy(DrawingPolicy policy);
    const std::shared_ptr<DrawingGestureRecognizer>& DrawingRecognizer() const {
        return drawingRecognizer_;
    }

    // Before the first zoom is set it is 1; it is kept within [minimum, maximum].
    double ZoomScale() const { return zoom_; }
    void SetZoomScale(double zoom);
    double MinimumZoomScale() const { return minZoom_; }
    void SetMinimumZoomScale(double z);
    double MaximumZoomScale() const { return maxZoom_; }
    void SetMaximumZoomScale(double z);

    void SetDelegate(std::weak_ptr<CanvasViewDelegate> d) { canvasDelegate_ = std::move(d); }

    // From the drawing recognizer.
    void BeginStroke(const ui::Touch& touch);
    void AddSample(const ui::Touch& touch);
    void EndStroke();
    void CancelStroke();

    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    // Draws straight from the model, as the ink bitmap would show it (tests compare the two).
    void DrawFromModel(gfx::Canvas& canvas, const gfx::Rect& area) const;
    // Content kept rasterized above and below what shows.
    static constexpr double kCacheMargin = 256;
    // The most bytes the ink bitmap of a canvas of `size` takes at `scale`, wherever it lies on
    // the pixel grid (memory can be readied for it before the canvas shows).
    static size_t InkBitmapBytesAtMost(gfx::Size size, double scale);
    static constexpr double kDefaultPenWidth = 2;

  protected:
    void DidMake() override;
    void DidMoveToWindow() override;
    void TraitCollectionDidChange(const ui::TraitCollection& previous) override;
    // "Drawing did change": subclasses act first, then the delegate hears it.
    virtual void DrawingDidChange();

  private:
    struct Rules;
    struct InProgress {
        ink::Tool tool;
        Ink ink;
        StrokePath path;
        double firstTimestamp = 0;
        gfx::Point lastLocation;  // drawing units, for the eraser
        bool erased = false;
    };

    StrokePoint PointOf(const ui::Touch& touch) const;
    // The content rectangle of a drawing rectangle, grown for antialiasing.
    gfx::Rect ContentRectOf(const gfx::Rect& units) const;
    void EraseTo(gfx::Point p);
    bool IsDark() const;

    // Committed ink in device pixels for one zoom, device scale and appearance. The bitmap spans
    // pixel columns [x, x + width) and rows [y, y + height) of the content (content × scale);
    // the pixels of `valid` hold what the drawing shows there, the rest is yet to draw.
    struct PixelRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool IsEmpty() const { return left >= right || top >= bottom; }
    };
    struct InkBitmap {
        std::unique_ptr<gfx::Bitmap> bitmap;
        int x = 0, y = 0;
        PixelRect valid;
        double zoom = 0, scale = 0;
        bool dark = false;
    };
    // Makes the bitmap span `visible` (content) and hold the ink of `shown` (the part of it the
    // frame lets through), drawing only pixels not drawn yet: a scroll moves the rows it keeps
    // and draws the band that came into view, a page sliding in draws the columns that did.
    void Cover(const gfx::Rect& visible, const gfx::Rect& shown, double scale, bool dark);
    // Draws the committed strokes over `area` (bitmap pixels), replacing it; the columns
    // [keepLeft, keepRight) of its rows hold ink already and stay as they are.
    void RasterizePixels(const PixelRect& area, int keepLeft = 0, int keepRight = 0);
    // The same over `area`, drawing every pixel of it.
    void Rasterize(const PixelRect& area);
    // Draws the committed strokes again over the rows of `area` (content) the bitmap holds.
    void Repaint(const gfx::Rect& area);
    void ForgetInkBitmap() { ink_.bitmap.reset(); }
    // Every pixel is to be drawn again from the model (the bitmap's memory is kept).
    void RedrawInk() {
        ink_.zoom = 0;
        ink_.valid = {};
    }

    InkBitmap ink_;
    ink::Drawing drawing_;
    ink::Tool tool_;
    DrawingPolicy policy_ = DrawingPolicy::kAnyInput;
    double zoom_ = 1;
    double minZoom_ = 1;
    double maxZoom_ = 1;
    std::optional<InProgress> stroke_;
    bool userChanged_ = false;
    std::shared_ptr<DrawingGestureRecognizer> drawingRecognizer_;
    std::shared_ptr<Rules> rules_;
    std::weak_ptr<CanvasViewDelegate> canvasDelegate_;
};

}  // namespace ink
