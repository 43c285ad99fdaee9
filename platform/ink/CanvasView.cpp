#include "platform/ink/CanvasView.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/BindWeak.h"
#include "platform/ink/DrawingRenderer.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace ink {

namespace {

double WallClockNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Points of antialiasing around ink.
constexpr double kInkFringe = 2;

// Ink on screen is filled with Cairo's fast antialiasing, 4 × 4 samples a pixel as screen path
// filling commonly uses: a quarter of the cost of its best, which images keep. Every way ink
// reaches the screen uses it, so a stroke drawn over the bitmap, the bitmap and a frame drawn
// from the model agree.
void UseScreenAntialias(gfx::Canvas& c) {
    cairo_set_antialias(c.Cairo(), CAIRO_ANTIALIAS_FAST);
}

}  // namespace

// The scroll pan begins only for a movement at least as vertical as horizontal (a sideways one is
// left to an ancestor, the page strip), and it runs together with the drawing recognizer, which
// drops its stroke once the pan begins.
struct CanvasView::Rules : ui::GestureRecognizerDelegate {
    CanvasView* canvas = nullptr;
    bool ShouldBegin(ui::GestureRecognizer& g) override {
        if (!canvas || &g != canvas->PanRecognizer().get()) return true;
        gfx::Point t = canvas->PanRecognizer()->TranslationIn(nullptr);
        return std::abs(t.y) >= std::abs(t.x);
    }
    bool ShouldRecognizeSimultaneously(ui::GestureRecognizer&,
                                       ui::GestureRecognizer& other) override {
        return canvas && &other == canvas->drawingRecognizer_.get();
    }
};

CanvasView::CanvasView() : tool_(InkingTool(gfx::Color::Black(), kDefaultPenWidth)) {}

CanvasView::CanvasView(const gfx::Rect& frame)
    : ui::ScrollView(frame), tool_(InkingTool(gfx::Color::Black(), kDefaultPenWidth)) {}

CanvasView::~CanvasView() = default;

void CanvasView::DidMake() {
    ScrollView::DidMake();
    drawingRecognizer_ = std::make_shared<DrawingGestureRecognizer>();
    AddGestureRecognizer(drawingRecognizer_);
    rules_ = std::make_shared<Rules>();
    rules_->canvas = this;
    PanRecognizer()->SetDelegate(rules_);
    drawingRecognizer_->SetDelegate(rules_);
    PanRecognizer()->AddTarget(core::BindWeak(*this, [](CanvasView& v, ui::GestureRecognizer& g) {
        if (g.GetState() == ui::GestureRecognizer::State::kBegan) v.drawingRecognizer_->Drop();
    }));
    SetDrawingPolicy(policy_);
}

void CanvasView::SetDrawingPolicy(DrawingPolicy policy) {
    using Type = ui::Touch::Type;
    policy_ = policy;
    if (!drawingRecognizer_) return;  // DidMake applies it
    auto pan = PanRecognizer();
    if (policy == DrawingPolicy::kAnyInput) {
        drawingRecognizer_->SetAllowedTouchTypes({Type::kPencil, Type::kDirect, Type::kMouse});
        pan->SetAllowedTouchTypes({Type::kDirect});
        pan->SetMinimumNumberOfTouches(2);
    } else {
        drawingRecognizer_->SetAllowedTouchTypes({Type::kPencil});
        pan->SetAllowedTouchTypes({Type::kDirect, Type::kMouse});
        pan->SetMinimumNumberOfTouches(1);
    }
}

void CanvasView::SetDrawing(ink::Drawing drawing) {
    stroke_.reset();
    drawing_ = std::move(drawing);
    userChanged_ = false;
    RedrawInk();
    SetNeedsDisplay();
    DrawingDidChange();
}

void CanvasView::SetMinimumZoomScale(double z) {
    if (std::isfinite(z) && z > 0) minZoom_ = z;
    maxZoom_ = std::max(maxZoom_, minZoom_);
}

void CanvasView::SetMaximumZoomScale(double z) {
    if (std::isfinite(z) && z > 0) maxZoom_ = z;
    minZoom_ = std::min(minZoom_, maxZoom_);
}

void CanvasView::SetZoomScale(double zoom) {
    if (!std::isfinite(zoom)) return;
    zoom = std::clamp(zoom, minZoom_, maxZoom_);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    RedrawInk();
    SetNeedsDisplay();
}

void CanvasView::DrawingDidChange() {
    if (auto d = canvasDelegate_.lock()) d->CanvasViewDrawingDidChange(*this);
}

void CanvasView::DidMoveToWindow() {
    ScrollView::DidMoveToWindow();
    // A canvas out of the window keeps no pixels.
    if (!GetWindow()) ForgetInkBitmap();
}

void CanvasView::TraitCollectionDidChange(const ui::TraitCollection& previous) {
    ScrollView::TraitCollectionDidChange(previous);
    if (previous.style != Traits().style) SetNeedsDisplay();
}

bool CanvasView::IsDark() const {
    return Traits().style == ui::InterfaceStyle::kDark;
}

StrokePoint CanvasView::PointOf(const ui::Touch& touch) const {
    gfx::Point p = touch.LocationIn(this);
    StrokePoint s;
    s.x = static_cast<float>(p.x / zoom_);
    s.y = static_cast<float>(p.y / zoom_);
    s.force = static_cast<float>(touch.Force());
    s.azimuth = static_cast<float>(touch.AzimuthAngle());
    s.altitude = static_cast<float>(touch.AltitudeAngle());
    return s;
}

gfx::Rect CanvasView::ContentRectOf(const gfx::Rect& units) const {
    return gfx::Rect{units.X() * zoom_, units.Y() * zoom_, units.Width() * zoom_,
                     units.Height() * zoom_}
        .InsetBy(-kInkFringe, -kInkFringe);
}

void CanvasView::BeginStroke(const ui::Touch& touch) {
    InProgress s{tool_, {}, {}, touch.Timestamp(), {}, false};
    StrokePoint p = PointOf(touch);
    s.lastLocation = p.Location();
    if (auto* pen = std::get_if<InkingTool>(&tool_)) {
        s.ink = pen->Ink();
        s.path.creationDate = WallClockNow();
        p.size = pen->SizeForForce(touch.Force());
        s.path.points.push_back(p);
        stroke_ = std::move(s);
        SetNeedsDisplay(ContentRectOf(Stroke(stroke_->ink, stroke_->path).Bounds()));
    } else {
        stroke_ = std::move(s);
        EraseTo(p.Location());
    }
}

void CanvasView::AddSample(const ui::Touch& touch) {
    if (!stroke_) return;
    StrokePoint p = PointOf(touch);
    if (auto* pen = std::get_if<InkingTool>(&stroke_->tool)) {
        p.timeOffset = static_cast<float>(touch.Timestamp() - stroke_->firstTimestamp);
        p.size = pen->SizeForForce(touch.Force());
        StrokePoint last = stroke_->path.points.back();
        stroke_->path.points.push_back(p);
        // Only the new segment changes what shows.
        SetNeedsDisplay(ContentRectOf(Stroke(stroke_->ink, StrokePath{0, {last, p}}).Bounds()));
    } else {
        EraseTo(p.Location());
    }
}

void CanvasView::EraseTo(gfx::Point p) {
    gfx::Point from = stroke_->lastLocation;
    stroke_->lastLocation = p;
    // Whatever is cut lies within the eraser's reach plus the widest ink it can touch.
    double reach = EraserTool::kDiameter / 2 + InkingTool::kMaxWidth * 1.5;
    gfx::Rect area{std::min(from.x, p.x) - reach, std::min(from.y, p.y) - reach,
                   std::abs(p.x - from.x) + 2 * reach, std::abs(p.y - from.y) + 2 * reach};
    if (!EraserTool().EraseAlong(drawing_, from, p)) return;
    stroke_->erased = true;
    userChanged_ = true;
    gfx::Rect changed = ContentRectOf(area);
    Repaint(changed);
    SetNeedsDisplay(changed);
}

void CanvasView::EndStroke() {
    if (!stroke_) return;
    InProgress s = std::move(*stroke_);
    stroke_.reset();
    if (std::holds_alternative<InkingTool>(s.tool)) {
        Stroke done(s.ink, std::move(s.path));
        gfx::Rect shown = ContentRectOf(done.Bounds());
        if (ink_.bitmap) {
            // Into the bitmap exactly as it was shown over it: no visible jump.
            gfx::Canvas c(*ink_.bitmap);
            c.Translate(-ink_.x / ink_.scale, -ink_.y / ink_.scale);
            // Across the bitmap's width: a cut at the drawn columns' edge would shade the stroke
            // there differently from a drawing of it whole (the other columns are drawn afresh
            // when they show).
            c.ClipRect({ink_.x / ink_.scale, ink_.valid.top / ink_.scale,
                        ink_.bitmap->PixelWidth() / ink_.scale,
                        (ink_.valid.bottom - ink_.valid.top) / ink_.scale});
            UseScreenAntialias(c);
            DrawingRenderer::DrawStroke(c, done, zoom_, ink_.dark);
        }
        SetNeedsDisplay(shown);
        drawing_.Append(std::move(done));
        userChanged_ = true;
        DrawingDidChange();
    } else if (s.erased) {
        DrawingDidChange();
    }
}

void CanvasView::CancelStroke() {
    if (!stroke_) return;
    InProgress s = std::move(*stroke_);
    stroke_.reset();
    if (std::holds_alternative<InkingTool>(s.tool)) {
        SetNeedsDisplay(ContentRectOf(Stroke(s.ink, std::move(s.path)).Bounds()));
    } else if (s.erased) {
        DrawingDidChange();  // what was erased stays erased
    }
}

void CanvasView::DrawFromModel(gfx::Canvas& canvas, const gfx::Rect& area) const {
    gfx::Rect units = area.InsetBy(-kInkFringe, -kInkFringe);
    units = {units.X() / zoom_, units.Y() / zoom_, units.Width() / zoom_, units.Height() / zoom_};
    canvas.Save();
    UseScreenAntialias(canvas);
    DrawingRenderer::Draw(canvas, drawing_, zoom_, units, IsDark());
    canvas.Restore();
}

size_t CanvasView::InkBitmapBytesAtMost(gfx::Size size, double scale) {
    // As Cover spans it: whole pixels, one more where the canvas straddles the grid, and the
    // margin above and below.
    auto width = static_cast<size_t>(std::ceil(size.width * scale)) + 1;
    auto height = static_cast<size_t>(std::ceil(size.height * scale)) + 1 +
                  2 * static_cast<size_t>(std::lround(kCacheMargin * scale));
    return 4 * width * height;
}

void CanvasView::Cover(const gfx::Rect& visible, const gfx::Rect& shown, double scale, bool dark) {
    int x0 = static_cast<int>(std::floor(visible.MinX() * scale));
    int x1 = static_cast<int>(std::ceil(visible.MaxX() * scale));
    int top = static_cast<int>(std::floor(visible.MinY() * scale));
    int bottom = static_cast<int>(std::ceil(visible.MaxY() * scale));
    int margin = static_cast<int>(std::lround(kCacheMargin * scale));
    int height = bottom - top + 2 * margin;
    bool reusable = ink_.bitmap && ink_.zoom == zoom_ && ink_.scale == scale && ink_.dark == dark &&
                    ink_.x == x0 && ink_.bitmap->PixelWidth() == x1 - x0;
    if (!reusable) {
        // Everything is drawn again; the pixels' memory is kept when its size still fits. Only
        // pixels drawn since (`valid`) ever show, so new memory needs no clearing either.
        std::unique_ptr<gfx::Bitmap> pixels = std::move(ink_.bitmap);
        if (!pixels || pixels->Scale() != scale || pixels->PixelWidth() != x1 - x0 ||
            pixels->PixelHeight() != height)
            pixels = gfx::Bitmap::Uncleared(x1 - x0, height, scale);
        ink_ = InkBitmap{std::move(pixels), x0, top - margin, {}, zoom_, scale, dark};
        if (!ink_.bitmap->IsValid()) {
            ForgetInkBitmap();
            return;
        }
    } else if (top < ink_.y || bottom > ink_.y + ink_.bitmap->PixelHeight()) {
        // Scrolled past the margin: the rows still wanted move, the rest is drawn when shown.
        int newY = top - margin;
        if (ink_.bitmap->PixelHeight() != height) {
            ink_ = InkBitmap{
                gfx::Bitmap::Uncleared(x1 - x0, height, scale), x0, newY, {}, zoom_, scale, dark};
            if (!ink_.bitmap->IsValid()) {
                ForgetInkBitmap();
                return;
            }
        } else {
            cairo_surface_t* surface = ink_.bitmap->Surface();
            cairo_surface_flush(surface);
            unsigned char* data = cairo_image_surface_get_data(surface);
            int stride = cairo_image_surface_get_stride(surface);
            int keepTop = std::max(ink_.valid.top, newY),
                keepBottom = std::min(ink_.valid.bottom, newY + height);
            if (keepTop < keepBottom && !ink_.valid.IsEmpty()) {
                std::memmove(data + static_cast<size_t>(keepTop - newY) * stride,
                             data + static_cast<size_t>(keepTop - ink_.y) * stride,
                             static_cast<size_t>(keepBottom - keepTop) * stride);
                ink_.valid.top = keepTop;
                ink_.valid.bottom = keepBottom;
            } else {
                ink_.valid = {};
            }
            cairo_surface_mark_dirty(surface);
            ink_.y = newY;
        }
    }
    // What must hold ink now: the pixels the frame lets through, within the rows shown.
    PixelRect want{std::clamp(static_cast<int>(std::floor(shown.MinX() * scale)), x0, x1),
                   std::clamp(static_cast<int>(std::floor(shown.MinY() * scale)), top, bottom),
                   std::clamp(static_cast<int>(std::ceil(shown.MaxX() * scale)), x0, x1),
                   std::clamp(static_cast<int>(std::ceil(shown.MaxY() * scale)), top, bottom)};
    if (want.IsEmpty()) return;
    PixelRect& v = ink_.valid;
    if (v.IsEmpty() || want.right < v.left || want.left > v.right || want.bottom < v.top ||
        want.top > v.bottom) {
        RasterizePixels(want);
        v = want;
        return;
    }
    // The drawn pixels grow to the rectangle holding both: the rows above and below across its
    // width, then the columns left and right beside the rows drawn.
    PixelRect grown{std::min(v.left, want.left), std::min(v.top, want.top),
                    std::max(v.right, want.right), std::max(v.bottom, want.bottom)};
    RasterizePixels({grown.left, grown.top, grown.right, v.top});
    RasterizePixels({grown.left, v.bottom, grown.right, grown.bottom});
    RasterizePixels({grown.left, v.top, v.left, v.bottom}, v.left, v.right);
    RasterizePixels({v.right, v.top, grown.right, v.bottom}, grown.left, v.right);
    v = grown;
}

void CanvasView::RasterizePixels(const PixelRect& area, int keepLeft, int keepRight) {
    if (area.IsEmpty()) return;
    // Cairo's fast antialiasing samples a shape cut at a clip edge a shade differently from the
    // same shape drawn whole, so the clip reaches kSlack pixels further each way (the bitmap's
    // own edges cut every drawing alike) and what the slack covers is put back: the rows above
    // and below as they were, the columns beside where they held ink (keepLeft to keepRight).
    constexpr int kSlack = 8;
    int width = ink_.bitmap->PixelWidth(), height = ink_.bitmap->PixelHeight();
    int left = std::max(ink_.x, area.left - kSlack),
        right = std::min(ink_.x + width, area.right + kSlack);
    int top = std::max(ink_.y, area.top - kSlack),
        bottom = std::min(ink_.y + height, area.bottom + kSlack);
    cairo_surface_t* surface = ink_.bitmap->Surface();
    thread_local std::vector<uint32_t> kept;
    kept.clear();
    const PixelRect slack[] = {
        {left, top, right, area.top},
        {left, area.bottom, right, bottom},
        {std::max(left, keepLeft), area.top, std::min(area.left, keepRight), area.bottom},
        {std::max(area.right, keepLeft), area.top, std::min(right, keepRight), area.bottom}};
    auto eachKept = [&](auto&& copy) {
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (const PixelRect& r : slack) {
            if (r.IsEmpty()) continue;
            for (int y = r.top; y < r.bottom; ++y) {
                auto* row =
                    reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y - ink_.y) * stride) -
                    ink_.x;
                copy(row + r.left, static_cast<size_t>(r.right - r.left));
            }
        }
    };
    cairo_surface_flush(surface);
    eachKept([&](uint32_t* px, size_t n) { kept.insert(kept.end(), px, px + n); });
    Rasterize({left, top, right, bottom});
    if (kept.empty()) return;
    cairo_surface_flush(surface);
    size_t at = 0;
    eachKept([&](uint32_t* px, size_t n) {
        std::memcpy(px, kept.data() + at, n * sizeof(uint32_t));
        at += n;
    });
    cairo_surface_mark_dirty(surface);
}

void CanvasView::Rasterize(const PixelRect& area) {
    const double s = ink_.scale;
    DrawingRenderer::DrawPixels(
        *ink_.bitmap, area.left - ink_.x, area.top - ink_.y, area.right - ink_.x,
        area.bottom - ink_.y, [&](gfx::Canvas& c, int row0, int row1) {
            c.Translate(-ink_.x / s, -ink_.y / s);
            gfx::Rect units{area.left / s, (ink_.y + row0) / s, (area.right - area.left) / s,
                            (row1 - row0) / s};
            units = units.InsetBy(-kInkFringe, -kInkFringe);
            units = {units.X() / zoom_, units.Y() / zoom_, units.Width() / zoom_,
                     units.Height() / zoom_};
            UseScreenAntialias(c);
            DrawingRenderer::Draw(c, drawing_, zoom_, units, ink_.dark);
        });
}

void CanvasView::Repaint(const gfx::Rect& area) {
    if (!ink_.bitmap || ink_.valid.IsEmpty()) return;
    // Whole rows, within those drawn so far (the others are drawn when they show), across the
    // bitmap's width: the columns not drawn yet are drawn afresh when they show.
    double s = ink_.scale;
    RasterizePixels({ink_.x,
                     std::max(ink_.valid.top, static_cast<int>(std::floor(area.MinY() * s))),
                     ink_.x + ink_.bitmap->PixelWidth(),
                     std::min(ink_.valid.bottom, static_cast<int>(std::ceil(area.MaxY() * s)))});
}

void CanvasView::Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    // Only what the clip lets through is drawn. The layer clips to its frame, on whole pixels;
    // `bounds` is not cut again: its origin may fall between pixels (the content is drawn at the
    // nearest whole one), and a cut there would leave a half-covered row that a scroll by copy
    // then moves into view.
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(canvas.Cairo(), &cx0, &cy0, &cx1, &cy1);
    gfx::Rect clip{cx0, cy0, cx1 - cx0, cy1 - cy0};
    if (clip.IsEmpty()) return;
    double scale = canvas.DeviceScale();
    bool dark = IsDark();
    // Only what shows needs ink: a page sliding in shows a band of its columns (the ancestors'
    // clips are in the clip). A page without ink needs no bitmap (megabytes a new window would
    // touch for nothing before its first frame).
    if (!drawing_.IsEmpty()) Cover(bounds, clip, scale, dark);
    if (ink_.bitmap && !drawing_.IsEmpty()) {
        cairo_t* cr = canvas.Cairo();
        cairo_save(cr);
        cairo_rectangle(cr, clip.X(), clip.Y(), clip.Width(), clip.Height());
        cairo_clip(cr);
        cairo_translate(cr, ink_.x / scale, ink_.y / scale);
        cairo_scale(cr, 1 / scale, 1 / scale);
        canvas.SetSourceSurface(ink_.bitmap->Surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
    } else {
        DrawFromModel(canvas, clip);
    }
    if (stroke_ && std::holds_alternative<InkingTool>(stroke_->tool)) {
        canvas.Save();
        UseScreenAntialias(canvas);
        DrawingRenderer::DrawStroke(canvas, Stroke(stroke_->ink, stroke_->path), zoom_, dark);
        canvas.Restore();
    }
}

}  // namespace ink
