/*
 * Checks a page header by driving it and reading back its frames, layers, texts and delegate
 * calls. The fixture puts one header in the root view, themes it and attaches a recording delegate
 * before the first turn. Geometry is read only after host.RunTurn(), which lets pending layout
 * happen, while text and alpha are read straight after Show or ShowProxy.
 */
#include <gtest/gtest.h>

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/scribble/ScribblePageInfoView.h"
#include "app/scribble/ScribblePageProxyView.h"
#include "tests/app/scribble/PagesTestSupport.h"

namespace scribble {
namespace {

// Keeps the calls in the order they arrive, so a test can check how many were sent as well as
// their values.
class Renames : public ScribblePageInfoViewDelegate {
  public:
    void ShowPageList(const std::shared_ptr<ui::View>& sender) override { lists.push_back(sender); }
    void RenameCurrentPage(const std::string& name) override { names.push_back(name); }
    std::vector<std::shared_ptr<ui::View>> lists;
    std::vector<std::string> names;
};

class PageHeaderTest : public testing::PagesTest {
  protected:
    PageHeaderTest() {
        header = ui::View::Make<ScribblePageInfoView>();
        header->SetFrame({20, 100, 400, 80});
        Root().AddSubview(header);
        controls::ApplyTheme(*header);
        header->spiDelegate = delegate;
        host.RunTurn();
    }
    // Each dot is a subpath of its own, so one move element stands for one dot. The move starts 2
    // to the right of the centre, hence the subtraction.
    std::vector<double> DotCentres() {
        std::vector<double> xs;
        for (const auto& e : header->CounterLineLayer->GetPath().Elements())
            if (e.op == gfx::Path::Op::kMove) xs.push_back(e.p[0].x - 2);
        return xs;
    }
    std::shared_ptr<ScribblePageInfoView> header;
    std::shared_ptr<Renames> delegate = std::make_shared<Renames>();
};

TEST_F(PageHeaderTest, DotsFillTheStripWithEqualMargins) {
    // At width 97 eleven dots, 8 apart, span 80 and leave 8.5 at both ends. Width 10 has room for
    // a single dot in the middle, width 9 for none.
    struct Case {
        double width;
        size_t dots;
        double first, last;
    } cases[] = {{100, 12, 6, 94}, {97, 11, 8.5, 88.5}, {10, 1, 5, 5}, {9, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        header->SetFrame({20, 100, c.width, 80});
        host.RunTurn();
        auto xs = DotCentres();
        ASSERT_EQ(xs.size(), c.dots);
        // front() and back() are undefined on an empty vector, so this case ends at the count.
        if (c.dots == 0) continue;
        EXPECT_NEAR(xs.front(), c.first, 1e-9);
        EXPECT_NEAR(xs.back(), c.last, 1e-9);
        // The inner shadow is cut to the same dots.
        auto mask =
            std::dynamic_pointer_cast<ui::ShapeLayer>(header->CounterLineInnerShadowLayer->Mask());
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->GetPath(), header->CounterLineLayer->GetPath());
    }
}

TEST_F(PageHeaderTest, ThePillIsAsWideAsItsTitlePlus40AndCentred) {
    header->Show(9, "Ten", "10 of 12");
    host.RunTurn();
    auto button = header->CounterButton.lock();
    auto strip = header->CounterView.lock();
    double wide = button->Frame().Width();
    EXPECT_NEAR(wide, button->TitleLabel()->IntrinsicContentSize().width + 40, 1e-6);
    EXPECT_NEAR(button->Frame().MidX(), strip->Bounds().Width() / 2, 0.5);
    EXPECT_NEAR(button->Frame().Height(), strip->Bounds().Height(), 1e-6);
    header->Show(0, "One", "1 of 2");
    host.RunTurn();
    EXPECT_LT(button->Frame().Width(), wide);
    EXPECT_EQ(button->GetLayer().CornerRadius(), button->Frame().Height() / 2);
    EXPECT_TRUE(warnings.empty()) << warnings.front() << ": the layout must settle";
}

TEST_F(PageHeaderTest, ShowSkipsTheSamePositionUntilRedrawAndTheProxyPreviewsTheNextName) {
    MakePages({"New Note 3", "Other"});
    auto name = header->NameView.lock();
    header->Show(1, "Other", "2 of 2");
    header->Show(1, "Changed", "2 of 2");
    EXPECT_EQ(name->Text(), "Other");
    // Overwriting the remembered position makes the next Show run in full although the page is the
    // same.
    header->ShownForPos = ScribblePageInfoView::kRedraw;
    header->Show(1, "Changed", "2 of 2");
    EXPECT_EQ(name->Text(), "Changed");
    EXPECT_EQ(header->Alpha(), 1);

    header->ShowProxy(2, false, "3 of 3");
    EXPECT_EQ(header->Alpha(), 0.3);
    // The number follows the names in use, not the page count: with two pages stored, New Note 3
    // leads to New Note 4.
    EXPECT_EQ(name->Text(), "New Note 4");
    EXPECT_EQ(header->CounterButton.lock()->CurrentTitle(), "3 of 3");
    header->Show(0, "New Note 3", "1 of 2");
    EXPECT_EQ(header->Alpha(), 1);
}

TEST_F(PageHeaderTest, EveryEditRenamesAndReturnGivesTheKeysBack) {
    auto name = header->NameView.lock();
    host.Tap(name->ConvertPointTo(name->Bounds().Center(), nullptr));
    ASSERT_TRUE(name->IsEditing());
    host.Text("A");
    host.Text("b");
    EXPECT_EQ(delegate->names, (std::vector<std::string>{"A", "Ab"}));
    // Key 42 deletes one character, so Ab becomes A and then empty. An empty name is reported like
    // any other, which brings the record to four names.
    host.KeyPress(42);
    host.KeyPress(42);
    EXPECT_EQ(delegate->names.back(), "");
    host.KeyPress(40);  // Return
    EXPECT_FALSE(name->IsEditing());
    EXPECT_TRUE(screen.controller->IsFirstResponder());

    // Without a delegate the field keeps what is typed and nothing is renamed.
    header->spiDelegate.reset();
    name->BecomeFirstResponder();
    host.Text("zz");
    EXPECT_EQ(name->Text(), "zz");
    // Still the four from before: Return reported no further name, and the typing above had no
    // delegate to reach.
    EXPECT_EQ(delegate->names.size(), 4u);

    header->spiDelegate = delegate;
    auto counter = header->CounterButton.lock();
    host.Tap(counter->ConvertPointTo(counter->Bounds().Center(), nullptr));
    ASSERT_EQ(delegate->lists.size(), 1u);
    EXPECT_EQ(delegate->lists[0], header->CounterButton.lock());
}

TEST_F(PageHeaderTest, ShadowsFollowTheThemeAndLayerColoursTheAppearance) {
    auto button = header->CounterButton.lock();
    bool shadows = controls::CurrentThemeHasShadows();
    double expected = shadows ? 1 : 0;
    EXPECT_EQ(header->CounterLineShadowLayer->ShadowOpacity(), expected);
    EXPECT_EQ(header->CounterLineInnerShadowLayer->ShadowOpacity(), expected);
    EXPECT_EQ(button->OuterShadowLayer->ShadowOpacity(), expected);
    EXPECT_EQ(button->ShadowLayer->ShadowOpacity(), expected);
    ASSERT_TRUE(header->CounterLineLayer->FillColor());
    // Copied before the switch for the comparison below. The layer holds a plain colour, not one
    // that resolves per appearance, so the theme is applied again after the style changes.
    gfx::Color light = *header->CounterLineLayer->FillColor();
    host.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    controls::ApplyTheme(*header);
    EXPECT_FALSE(*header->CounterLineLayer->FillColor() == light);
    // The button's layers sit below its title, in the order outer shadow, face, inner shadow.
    const auto& sublayers = button->GetLayer().Sublayers();
    // An assertion, because the checks below index the first three layers and a shorter list must
    // stop the test here.
    ASSERT_GE(sublayers.size(), 4u);
    EXPECT_EQ(sublayers[0], button->OuterShadowLayer);
    EXPECT_EQ(sublayers[1], button->ShapeLayer);
    EXPECT_EQ(sublayers[2], button->ShadowLayer);
}

}  // namespace
}  // namespace scribble
