/*
 * Checks how images are looked up by name and how an image view sizes and places them. The catalog
 * tests work on returned images alone, covering template and symbol flags, configured size, and
 * names that must or must not resolve. The view test needs a host window and follows one symbol
 * from its preferred size to its drawn rectangle.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"

namespace {

TEST(ImageCatalog, SymbolsAreTemplatesSizedByConfiguration) {
    auto x = ui::ImageCatalog::Named("Symbols/xmark");
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->IsTemplate());
    EXPECT_TRUE(x->IsSymbol());
    // The scale changes the size as well as the points: 40 at the small scale gives 32, a factor
    // of 0.8.
    auto big = ui::ImageCatalog::SystemSymbol(
        "xmark", ui::SymbolConfiguration{40, gfx::Font::Weight::kMedium,
                                         ui::SymbolConfiguration::Scale::kSmall});
    ASSERT_TRUE(big);
    EXPECT_DOUBLE_EQ(big->GetSize().height, 32);  // 40 pt at the small scale
    // The keypad's symbols all exist.
    for (const char* name : {"x.squareroot", "settings", "tape.calculator", "tape.sidetape",
                             "tape.scribblepad", "plus.slash.minus", "delete.left", "clear",
                             "inverse", "cuberoot", "yroot", "xmark", "square.and.arrow.up"})
        EXPECT_TRUE(ui::ImageCatalog::Named(std::string("Symbols/") + name)) << name;
    // Unknown names and names reaching outside the resources give nothing.
    for (const char* bad :
         {"Symbols/no.such.symbol", "Symbols/../colors/system", "/etc/passwd", "", "NoSuchImage"})
        EXPECT_FALSE(ui::ImageCatalog::Named(bad)) << bad;
}

TEST(ImageView, IntrinsicSizeFollowsPreferredSymbolConfiguration) {
    host::HeadlessHost h(host::HostOptions::Sized({100, 100}));
    auto iv = std::make_shared<ui::ImageView>(ui::ImageCatalog::Named("Symbols/xmark"));
    h.GetWindow().AddSubview(iv);
    EXPECT_FALSE(iv->IsUserInteractionEnabled());
    iv->SetPreferredSymbolConfiguration(ui::SymbolConfiguration{20});
    EXPECT_EQ(iv->IntrinsicContentSize(), (gfx::Size{20, 20}));
    iv->SetFrame({0, 0, 60, 30});
    iv->SetContentMode(ui::ContentMode::kScaleAspectFit);
    // Fitting a 20 by 20 symbol into 60 by 30 is limited by the height: 30 / 20 = 1.5 gives 30 by
    // 30, centred at x = (60 - 30) / 2 = 15.
    EXPECT_EQ(iv->ImageRect(), (gfx::Rect{15, 0, 30, 30}));
    iv->SetContentMode(ui::ContentMode::kCenter);
    // Centring keeps the size of 20, so the margins are (60 - 20) / 2 = 20 and (30 - 20) / 2 = 5.
    EXPECT_EQ(iv->ImageRect(), (gfx::Rect{20, 5, 20, 20}));
}

}  // namespace
