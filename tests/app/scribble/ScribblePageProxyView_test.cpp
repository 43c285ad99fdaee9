#include "app/scribble/ScribblePageProxyView.h"

#include <gtest/gtest.h>

#include "app/controls/ThemeColor.h"
#include "platform/ui/ImageCatalog.h"
#include "tests/app/scribble/PagesTestSupport.h"

namespace scribble {
namespace {

using ScribblePageProxyViewTest = testing::PagesTest;

TEST_F(ScribblePageProxyViewTest, StatesAsTheTableSays) {
    auto proxy = ui::View::Make<ScribblePageProxyView>();
    proxy->SetFrame({0, 300, 440, 400});
    Root().AddSubview(proxy);
    proxy->BuildUI();
    auto text = proxy->TextView.lock();
    auto left = proxy->SymbolL.lock(), right = proxy->SymbolR.lock();
    struct Case {
        bool release, leftDirection;
        std::string text;
        ui::TextAlignment alignment;
        const char* colour;
        bool leftShown;
        const char* symbol;
    } cases[] = {
        {false, true, "Pull To Add Note", ui::TextAlignment::kLeft, "ButtonText", true, "arrow.left.circle.fill"},
        {false, false, "Pull To Add Note", ui::TextAlignment::kRight, "ButtonText", false, "arrow.right.circle.fill"},
        {true, true, "Release To Add Note", ui::TextAlignment::kLeft, "ButtonTextHl", true, "hand.thumbsup.circle.fill"},
        {true, false, "Release To Add Note", ui::TextAlignment::kRight, "ButtonTextHl", false, "hand.thumbsup.circle.fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.leftDirection ? " left" : " right"));
        proxy->Show(c.release, c.leftDirection);
        EXPECT_EQ(text->Text(), c.text);
        EXPECT_EQ(text->Alignment(), c.alignment);
        EXPECT_EQ(text->TextColor(), controls::ThemeColorTranslucent(c.colour));
        EXPECT_EQ(left->IsHidden(), !c.leftShown);
        EXPECT_EQ(right->IsHidden(), c.leftShown);
        auto shown = c.leftShown ? left : right;
        EXPECT_EQ(shown->Image()->Name(), ui::ImageCatalog::SystemSymbol(c.symbol)->Name());
    }
    // The state already shown changes nothing, not even a colour a theme set meanwhile.
    controls::ApplyTheme(*proxy);
    ui::Color themed = text->TextColor();
    proxy->Show(true, false);
    EXPECT_EQ(text->TextColor(), themed);
    // A fresh placeholder changes on its first call.
    auto fresh = ui::View::Make<ScribblePageProxyView>();
    fresh->BuildUI();
    fresh->Show(false, true);
    EXPECT_EQ(fresh->TextView.lock()->Text(), "Pull To Add Note");
}

}  // namespace
}  // namespace scribble
