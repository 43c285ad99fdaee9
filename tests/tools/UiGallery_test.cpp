/*
 * Renders gallery pages without a screen and judges them by the brightness of one pixel, which is
 * enough to tell dimming and the light or dark style. Each probe gets a new host and page.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "tools/ui-gallery/AlertPageController.h"
#include "tools/ui-gallery/PopoverPageController.h"
#include "tools/ui-gallery/TablePageController.h"

namespace {

gfx::Color Probe(std::shared_ptr<ui::ViewController> page, gfx::Point p,
                 ui::InterfaceStyle style = ui::InterfaceStyle::kLight) {
    auto options = host::HostOptions::Sized({1024, 1366});
    options.style = style;
    host::HeadlessHost h(options);
    h.SetRootViewController(page);
    h.Advance(0.5);
    return h.Render()->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
}

double Luma(gfx::Color c) {
    // The weights add up to 1, so a grey with all channels at 0.3 has a luma of 0.3.
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

TEST(UiGallery, TheAlertPageIsDimmed) {
    gfx::Point spot{980, 1300};
    // The table page at the same spot serves as the undimmed reference.
    EXPECT_LT(Luma(Probe(std::make_shared<AlertPageController>(), spot)),
              Luma(Probe(std::make_shared<TablePageController>(), spot)) - 0.05);
}

TEST(UiGallery, ThePopoverPanelFollowsTheStyle) {
    gfx::Point inPanel{300, 320};
    gfx::Color light = Probe(std::make_shared<PopoverPageController>(), inPanel);
    gfx::Color dark =
        Probe(std::make_shared<PopoverPageController>(), inPanel, ui::InterfaceStyle::kDark);
    EXPECT_GT(Luma(light), 0.9);
    EXPECT_LT(Luma(dark), 0.3);
}

}  // namespace
