/*
 * Builds a page with one button whose menu holds three plain actions and a nested submenu, and
 * opens that menu as soon as the page appears. LoadView creates the button and keeps it in
 * layout_; ViewDidAppear relies on that and on the view being in a window, and does nothing
 * without one. With snapshot_ set, it also lays a menu bar over the whole window with its first
 * menu open.
 */
#include "tools/ui-gallery/MenusPageController.h"

#include "platform/ui/ImageCatalog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuBarView.h"
#include "platform/ui/MenuOverlayView.h"
#include "platform/ui/MenuSystem.h"
#include "platform/ui/Window.h"
#include "tools/ui-gallery/GalleryPage.h"

using gallery::Page;
using gallery::PageButton;

void MenusPageController::LoadView() {
    auto page = Page();
    SetView(page);
    layout_ = PageButton(*page, "Layout", {80, 200, 180, 50});
    std::vector<ui::Menu::Child> items;
    for (auto [title, symbol] :
         {std::pair{"Calculator", "tape.calculator"}, std::pair{"Side Tape", "tape.sidetape"},
          std::pair{"Scribble Pad", "tape.scribblepad"}})
        items.emplace_back(std::make_shared<ui::MenuAction>(
            title, ui::ImageCatalog::SystemSymbol(symbol), [](ui::MenuAction&) {}));
    std::vector<ui::Menu::Child> formats;
    for (auto title : {"Image", "PDF", "Plain Text"})
        formats.emplace_back(
            std::make_shared<ui::MenuAction>(title, nullptr, [](ui::MenuAction&) {}));
    auto share = std::make_shared<ui::Menu>("Share", "gallery.share", std::move(formats),
                                            ui::ImageCatalog::SystemSymbol("square.and.arrow.up"));
    share->SetAccessibilityIdentifier("gallery.share");
    items.emplace_back(share);
    layout_->SetMenu(std::make_shared<ui::Menu>("Layout", "gallery.layout", items));
    layout_->SetShowsMenuAsPrimaryAction(true);
}

void MenusPageController::ViewDidAppear(bool) {
    auto window = GetView()->GetWindow();
    if (!window) return;
    layout_->OpenMenu();
    // Index 3 is "Share" because the three actions were put into items first, as 0 to 2. Adding an
    // action before it in LoadView means changing this number too.
    if (auto menu = window->OpenMenu()) menu->OpenSubmenu(0, 3);  // "Share" open beside its row
    if (!snapshot_) return;
    // A snapshot shows the bar as well; in a window F10 or a lone Alt opens it (and closes the
    // button's menu: one menu is open at a time).
    auto bar = ui::View::Make<ui::MenuBarView>(ui::MenuSystem::Shared().TopLevelMenus());
    // The bar joins the window's menu layer and gets its frame before its first menu is opened.
    window->MenuLayer().AddSubview(bar);
    bar->SetFrame(window->Bounds());
    bar->OpenMenuAt(0);
}
