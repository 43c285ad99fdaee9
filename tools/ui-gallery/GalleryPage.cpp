/*
 * Makes the background, buttons and number labels that gallery pages are put together from; a
 * button or label is added to the given page and also returned for further setup.
 */
#include "tools/ui-gallery/GalleryPage.h"

namespace gallery {

std::shared_ptr<ui::View> Page() {
    auto v = ui::View::Make<ui::View>();
    v->SetBackgroundColor(ui::Color::NamedOrMagenta("Gallery/Background"));
    return v;
}

std::shared_ptr<ui::Button> PageButton(ui::View& page, const std::string& title, gfx::Rect frame) {
    auto b = ui::View::Make<ui::Button>();
    b->SetTitle(title);
    b->SetTitleColor(ui::Color::NamedOrMagenta("Gallery/ButtonText"));
    b->SetBackgroundColor(ui::Color::NamedOrMagenta("Gallery/ButtonBkg"));
    b->GetLayer().SetCornerRadius(12);
    b->GetLayer().SetBorderWidth(1);
    // A fixed translucent grey, the same in light and dark appearance.
    b->GetLayer().SetBorderColor(gfx::Color::Rgb(0x80, 0x80, 0x80, 0.4));
    b->SetFrame(frame);
    page.AddSubview(b);
    return b;
}

std::shared_ptr<ui::Label> PageLabel(ui::View& page, const std::string& text, gfx::Rect frame,
                                     double size) {
    auto l = ui::View::Make<ui::Label>(text);
    // Digits of equal width keep a number's columns in line when its digits change.
    l->SetFont(gfx::Font::MonospacedDigitSystem(size, gfx::Font::Weight::kMedium));
    l->SetTextColor(ui::Color::NamedOrMagenta("Gallery/ButtonText"));
    l->SetFrame(frame);
    page.AddSubview(l);
    return l;
}

}  // namespace gallery
