/*
 * Shows a page of handwriting on a canvas that fills the view, with the keys "e" and "p" switching
 * between an eraser and a blue pen. LoadView makes the canvas and its commands; each layout pass
 * then fits the zoom and the scrolling area to the current width.
 */
#include "tools/ui-gallery/InkPageController.h"

#include "platform/ink/CanvasView.h"
#include "platform/ui/KeyCommand.h"
#include "tests/support/HandwritingPage.h"
#include "tools/ui-gallery/GalleryPage.h"

void InkPageController::LoadView() {
    auto page = gallery::Page();
    canvas_ = ui::View::Make<ink::CanvasView>();
    canvas_->SetDrawing(ink::testing::HandwritingPage(2000, 32));
    page->AddSubview(canvas_);
    std::weak_ptr<ink::CanvasView> weak = canvas_;
    ui::KeyCommand eraser;
    eraser.input = "e";
    eraser.action = "inkEraser";
    eraser.title = "Eraser";
    eraser.handler = [weak](const ui::KeyCommand&) {
        if (auto c = weak.lock()) c->SetInkTool(ink::EraserTool());
    };
    page->AddKeyCommand(eraser);
    ui::KeyCommand pen;
    pen.input = "p";
    pen.action = "inkPen";
    pen.title = "Pen";
    pen.handler = [weak](const ui::KeyCommand&) {
        if (auto c = weak.lock()) c->SetInkTool(ink::InkingTool(gfx::Color::Rgb(0, 90, 200), 2));
    };
    page->AddKeyCommand(pen);
    SetView(page);
}

void InkPageController::ViewDidLayoutSubviews() {
    ui::ViewController::ViewDidLayoutSubviews();
    gfx::Rect b = GetView()->Bounds();
    canvas_->SetFrame(b);
    // 350 units of the drawing span the width, so a width of 700 gives a zoom of 2. Equal minimum
    // and maximum hold it there.
    double z = b.Width() / 350;
    canvas_->SetMinimumZoomScale(z);
    canvas_->SetMaximumZoomScale(z);
    canvas_->SetZoomScale(z);
    // Absent when there is no ink. The extra point of height still leaves something to scroll.
    auto ink = canvas_->Drawing().Bounds();
    canvas_->SetContentSize(
        {b.Width(), std::max(b.Height() + 1, ink ? (ink->MaxY() + 100) * z : 0)});
}
