/*
 * Lays out four captioned text fields, one for each state the page shows, and for a picture puts
 * two of them into editing states one after the other. LoadView fills fields_ in caption order,
 * and Stage picks fields out of it by index, so the view must be loaded first.
 */
#include "tools/ui-gallery/TextFieldPageController.h"

#include "platform/host/HeadlessHost.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "tools/ui-gallery/GalleryPage.h"

void TextFieldPageController::LoadView() {
    auto page = gallery::Page();
    const char* captions[] = {"Empty", "Long, not editing", "Editing, selection", "Composing"};
    for (int i = 0; i < 4; ++i) {
        double y = 20 + i * 90;
        gallery::PageLabel(*page, captions[i], {20, y, 400, 24}, 15);
        // The field draws no border of its own: a rounded backing shows where it is.
        auto backing = ui::View::Make<ui::View>();
        backing->SetFrame({20, y + 28, 380, 40});
        backing->SetBackgroundColor(ui::Color::SystemBackground());
        backing->GetLayer().SetCornerRadius(8);
        page->AddSubview(backing);
        auto f = ui::View::Make<ui::TextField>();
        f->SetFrame({30, y + 28, 360, 40});
        f->SetPlaceholder("Page name");
        page->AddSubview(f);
        fields_.push_back(f);
    }
    // Field 0 gets no text, so its placeholder stays visible.
    fields_[1]->SetText("Groceries for the week, and what the neighbours asked for as well");
    fields_[2]->SetText("Select some words here");
    fields_[3]->SetText("Note ");
    SetView(page);
}

void TextFieldPageController::Stage(host::HeadlessHost& host) {
    auto& composing = *fields_[3];
    composing.BecomeFirstResponder();
    host.Preedit("Gr\u00fc\u00dfe", 3);
    host.Advance(0.1);
    std::shared_ptr<gfx::Bitmap> shot = host.Render();
    gfx::Rect r = composing.Frame();
    double scale = shot->Scale();
    // The crop is the field's frame in pixels: 360 by 40 at scale 2 gives 720 by 80. Drawing the
    // whole shot shifted by minus the frame's origin, here -30 and -318, brings the field to the
    // crop's corner.
    auto crop = std::make_shared<gfx::Bitmap>(static_cast<int>(r.Width() * scale),
                                              static_cast<int>(r.Height() * scale), scale);
    {
        gfx::Canvas canvas(*crop);
        gfx::Image::FromBitmap(shot)->Draw(
            canvas, {-r.X(), -r.Y(), shot->PixelWidth() / scale, shot->PixelHeight() / scale});
    }
    still_ = ui::View::Make<ui::ImageView>();
    still_->SetImage(gfx::Image::FromBitmap(crop));
    still_->SetFrame(r);
    // The still covers the live field, which stops composing once the next line moves editing to
    // field 2.
    GetView()->AddSubview(still_);
    fields_[2]->BecomeFirstResponder();
    // Starts at character 7 and takes 4, which selects "some".
    fields_[2]->SetSelectedRange({7, 4});
    host.Advance(0.1);
}
