/*
 * Builds and styles a panel with a round pen badge above a centred text. LoadView creates the
 * views and keeps the badge and label for later styling. Each setter stores its value and calls
 * ApplyLook, which does nothing until those views exist; LoadView ends with the same call, so
 * values set early take effect then.
 */
#include "platform/stylus/PressToConnectViewController.h"

#include <algorithm>

#include "platform/core/Localization.h"
#include "platform/render/Canvas.h"
#include "platform/render/Path.h"
#include "platform/ui/Label.h"

namespace stylus {

namespace {

// The circle with a pen tip pointing down, drawn in two colours.
class PenBadge : public ui::View {
  public:
    ui::Color fill = ui::Color::SystemBlue();
    ui::Color glyph = ui::Color::WhiteColor();

    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override {
        auto style = Traits().style;
        canvas.FillPath(gfx::Path::FromOval(bounds), fill.Resolved(style));
        // The drawing's coordinates are for a circle of kCircleSize, 64, and scale with the width:
        // at 128 wide, s is 2 and the point (26, 12) lands at (52, 24).
        double s = bounds.Width() / PressToConnectViewController::kCircleSize;
        auto at = [&](double x, double y) { return gfx::Point{x * s, y * s}; };
        gfx::Path pen;
        pen.MoveTo(at(26, 12));
        pen.LineTo(at(38, 12));
        pen.LineTo(at(38, 34));
        pen.LineTo(at(32, 50));
        pen.LineTo(at(26, 34));
        pen.Close();
        canvas.FillPath(pen, glyph.Resolved(style));
        // The nib's slit and the collar, cut out in the circle's colour.
        gfx::Path slit;
        // The slit must come after the pen shape, which would otherwise cover it.
        slit.MoveTo(at(32, 38));
        slit.LineTo(at(32, 46));
        canvas.StrokePath(slit, fill.Resolved(style), 1.5 * s);
        canvas.FillRect({26 * s, 31 * s, 12 * s, 2 * s}, fill.Resolved(style));
    }
};

// Both children must be set before the first layout, which uses them unchecked.
class PressToConnectView : public ui::View {
  public:
    std::shared_ptr<ui::View> circle;
    std::shared_ptr<ui::Label> text;

    void LayoutSubviews() override {
        View::LayoutSubviews();
        gfx::Rect b = Bounds();
        const double size = PressToConnectViewController::kCircleSize, gap = 12;
        // Leaves a margin of 16 on each side; a view narrower than 32 gives the text no width
        // rather than a negative one.
        double width = std::max(0.0, b.Width() - 32);
        double textHeight = text->SizeThatFits({width, 1000}).height;
        // Centres circle, gap and text as one block. With height 200 and text 20 high, top is (200
        // - 64 - 12 - 20) / 2 = 52 and the text starts at 128. When the block is taller than the
        // view, it starts at 0 and runs past the bottom.
        double top = std::max(0.0, (b.Height() - size - gap - textHeight) / 2);
        circle->SetFrame({(b.Width() - size) / 2, top, size, size});
        text->SetFrame({16, top + size + gap, width, textHeight});
    }
};

}  // namespace

PressToConnectViewController::PressToConnectViewController() = default;

PressToConnectViewController::~PressToConnectViewController() = default;

void PressToConnectViewController::LoadView() {
    auto view = std::make_shared<PressToConnectView>();
    // Nothing here can pair a pen; touches go to whatever lies behind (a scroll view).
    view->SetUserInteractionEnabled(false);
    view->circle = std::make_shared<PenBadge>();
    view->text = std::make_shared<ui::Label>();
    view->text->SetText(core::Localization::Tr("LAMY pens cannot be connected on this system",
                                               "LAMY press to connect"));
    view->text->SetAlignment(ui::TextAlignment::kCenter);
    view->text->SetNumberOfLines(0);
    view->AddSubview(view->circle);
    view->AddSubview(view->text);
    // Both members and the view must be set before ApplyLook, which uses them.
    circle_ = view->circle;
    text_ = view->text;
    SetView(view);
    ApplyLook();
}

void PressToConnectViewController::SetInnerIconColor(ui::Color color) {
    inner_ = color;
    ApplyLook();
}

void PressToConnectViewController::SetTextFont(gfx::Font font) {
    font_ = std::move(font);
    ApplyLook();
}

void PressToConnectViewController::SetPrimaryColor(ui::Color color) {
    primary_ = color;
    ApplyLook();
}

void PressToConnectViewController::SetSecondaryColor(ui::Color color) {
    secondary_ = color;
    ApplyLook();
}

void PressToConnectViewController::ApplyLook() {
    if (!text_) return;
    GetView()->SetBackgroundColor(primary_);
    // The cast holds because LoadView, the only place that sets `circle_`, stores a PenBadge
    // there.
    auto* badge = static_cast<PenBadge*>(circle_.get());
    badge->fill = secondary_;
    badge->glyph = inner_;
    badge->SetNeedsDisplay();
    text_->SetFont(font_);
    text_->SetTextColor(secondary_);
    // A new font can change the text's height, and with it the position of the whole block.
    GetView()->SetNeedsLayout();
}

}  // namespace stylus
