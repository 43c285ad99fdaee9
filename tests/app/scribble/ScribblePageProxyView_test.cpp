/*
 * Checks the placeholder for a new page: first its text, alignment, colour and symbols for each
 * pair of Show arguments, then whether the rendered result stands out from the paper. Show
 * remembers the state it last displayed and skips a repeat, so the tests either change the
 * arguments between calls or reset that memory. BuildUI runs before the subviews are looked up.
 */
#include "app/scribble/ScribblePageProxyView.h"

#include <gtest/gtest.h>

#include "app/controls/ThemeColor.h"
#include "platform/ui/ImageCatalog.h"
#include "tests/app/controls/ColourContrast.h"
#include "tests/app/scribble/PagesTestSupport.h"

namespace scribble {
namespace {

using ScribblePageProxyViewTest = testing::PagesTest;
using controls::testing::Contrast;
using controls::testing::InkColour;

TEST_F(ScribblePageProxyViewTest, StatesAsTheTableSays) {
    auto proxy = ui::View::Make<ScribblePageProxyView>();
    proxy->SetFrame({0, 300, 440, 400});
    Root().AddSubview(proxy);
    proxy->BuildUI();
    auto text = proxy->TextView.lock();
    auto left = proxy->SymbolL.lock(), right = proxy->SymbolR.lock();
    // The two inputs act separately: leftDirection picks the alignment and which symbol is
    // visible, release picks the wording and the colour. The arrow follows the direction until
    // release replaces it with the same thumb on both sides.
    struct Case {
        bool release, leftDirection;
        std::string text;
        ui::TextAlignment alignment;
        const char* colour;
        bool leftShown;
        const char* symbol;
    } cases[] = {
        {false, true, "Pull To Add Note", ui::TextAlignment::kLeft, "ButtonText", true,
         "arrow.left.circle.fill"},
        {false, false, "Pull To Add Note", ui::TextAlignment::kRight, "ButtonText", false,
         "arrow.right.circle.fill"},
        {true, true, "Release To Add Note", ui::TextAlignment::kLeft, "PaperTextHl", true,
         "hand.thumbsup.circle.fill"},
        {true, false, "Release To Add Note", ui::TextAlignment::kRight, "PaperTextHl", false,
         "hand.thumbsup.circle.fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.leftDirection ? " left" : " right"));
        // Each row differs from the one before it in at least one argument, so no call here is
        // skipped as a repeat.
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
    // If the initial remembered state matched some pair of arguments, a first call with that pair
    // would be skipped and leave the text unset.
    fresh->Show(false, true);
    EXPECT_EQ(fresh->TextView.lock()->Text(), "Pull To Add Note");
}

// The release cue and the placeholder's symbols read on the paper in every shipped theme, light
// and dark.
TEST_F(ScribblePageProxyViewTest, TheCueAndItsSymbolsReadOnThePaper) {
    auto paper = ui::View::Make<ui::View>();
    paper->SetFrame({0, 300, 440, 200});
    Root().AddSubview(paper);
    auto proxy = ui::View::Make<ScribblePageProxyView>();
    // The paper's bounds, not its frame, because the proxy is placed in the paper's own
    // coordinates.
    proxy->SetFrame(paper->Bounds());
    paper->AddSubview(proxy);
    proxy->BuildUI();
    for (const char* theme : {"default", "graphite", "ocean"}) {
        for (auto style : {ui::InterfaceStyle::kLight, ui::InterfaceStyle::kDark}) {
            SCOPED_TRACE(std::string(theme) +
                         (style == ui::InterfaceStyle::kDark ? " dark" : " light"));
            // Theme and appearance are both chosen before ApplyTheme, so the proxy takes its
            // colours from the pair under test.
            controls::SelectTheme(theme);
            host.SetInterfaceStyle(style);
            controls::ApplyTheme(*proxy);
            paper->SetBackgroundColor(controls::ThemeColor("ScribblePaper", theme));
            const gfx::Color sheet = controls::ThemeColor("ScribblePaper", theme).Resolved(style);
            for (bool release : {false, true}) {
                proxy->ShownCanRelease = !release;  // shown afresh
                // The direction stays left throughout, so SymbolL is the visible symbol and the
                // one measured below.
                proxy->Show(release, true);
                host.RunTurn();
                auto bitmap = host.Render();
                // The locked pointers are temporaries, so these raw ones stay valid only because
                // the view tree owns the subviews. The casts give both the one type the list
                // needs.
                for (const ui::View* v :
                     {static_cast<const ui::View*>(proxy->SymbolL.lock().get()),
                      static_cast<const ui::View*>(proxy->TextView.lock().get())}) {
                    gfx::Color ink =
                        InkColour(*bitmap, v->ConvertRectTo(v->Bounds(), nullptr), 1, sheet);
                    EXPECT_GE(Contrast(ink, sheet), 3)
                        << (v == proxy->TextView.lock().get() ? "text " : "symbol ") << release;
                }
            }
        }
    }
    // The selected theme outlives this test's views, so it is put back for later tests. The
    // contrast checks do not abort on failure, so a failed one still reaches this line.
    controls::SelectTheme("default");
}

}  // namespace
}  // namespace scribble
