/*
 * Places one image in a view and draws it: the content mode turns the bounds and the image's shown
 * size into a rectangle, and drawing fills that rectangle. Measuring and placing share the same
 * size helper, so a symbol configuration affects both alike. That helper dereferences the image,
 * so its callers check for null first.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/ui/ImageCatalog.h"

namespace ui {

ImageView::ImageView(std::shared_ptr<gfx::Image> image) : image_(std::move(image)) {
    SetUserInteractionEnabled(false);
    if (image_) SetFrame({{0, 0}, DisplayedSize()});
}

void ImageView::SetImage(std::shared_ptr<gfx::Image> image) {
    // Compares pointers, not pixels: setting the same object again requests no redraw.
    if (image == image_) return;
    image_ = std::move(image);
    SetNeedsDisplay();
    InvalidateIntrinsicContentSize();
}

void ImageView::SetPreferredSymbolConfiguration(std::optional<SymbolConfiguration> config) {
    config_ = config;
    SetNeedsDisplay();
    InvalidateIntrinsicContentSize();
}

// Only the size changes with the configuration (the image is drawn stretched to its rectangle), so
// no resized copy is made for every measure and draw.
gfx::Size ImageView::DisplayedSize() const {
    return config_ ? ImageCatalog::ConfiguredSize(*image_, *config_) : image_->GetSize();
}

gfx::Size ImageView::IntrinsicContentSize() const {
    if (!image_) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    return DisplayedSize();
}

gfx::Rect ImageView::ImageRect() const {
    gfx::Rect b = Bounds();
    if (!image_) return b;
    gfx::Size s = DisplayedSize();
    auto centred = [&](double w, double h) {
        return gfx::Rect{b.MidX() - w / 2, b.MidY() - h / 2, w, h};
    };
    switch (GetContentMode()) {
        case ContentMode::kScaleToFill:
            return b;
        case ContentMode::kScaleAspectFit:
        case ContentMode::kScaleAspectFill: {
            // An empty image has no aspect ratio, and the divisions below would be by zero.
            if (s.width <= 0 || s.height <= 0) return b;
            double fx = b.Width() / s.width, fy = b.Height() / s.height;
            // A 100x100 image in 200x100 bounds has factors 2 and 1: fit takes 1 and leaves 50
            // free on each side, fill takes 2 and overhangs by 50 at top and bottom.
            double f = GetContentMode() == ContentMode::kScaleAspectFit ? std::min(fx, fy)
                                                                        : std::max(fx, fy);
            return centred(s.width * f, s.height * f);
        }
        case ContentMode::kCenter:
            return centred(s.width, s.height);
        case ContentMode::kTop:
            return {b.MidX() - s.width / 2, b.Y(), s.width, s.height};
        case ContentMode::kBottom:
            return {b.MidX() - s.width / 2, b.MaxY() - s.height, s.width, s.height};
        case ContentMode::kLeft:
            return {b.X(), b.MidY() - s.height / 2, s.width, s.height};
        case ContentMode::kRight:
            return {b.MaxX() - s.width, b.MidY() - s.height / 2, s.width, s.height};
    }
    return b;
}

void ImageView::Draw(gfx::Canvas& canvas, const gfx::Rect&) {
    if (!image_) return;
    // The tint is resolved at each draw, so it follows the current light or dark style.
    image_->Draw(canvas, ImageRect(), EffectiveTintColor().Resolved(Traits().style));
}

}  // namespace ui
