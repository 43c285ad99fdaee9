// The tag language of the onboarding texts, on a label as a page has it.
#include "app/onboarding/MakeTaggedText.h"

#include <gtest/gtest.h>

#include "app/controls/Theme.h"
#include "app/onboarding/ScanUntil.h"
#include "app/onboarding/TagsTextTransformPageController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"

namespace {

using settings::MakeTaggedText;

struct Span {
    size_t start, length;
};

// Supplies a label with a known font and the expected highlight colour, resolved to the light
// style so it can be compared directly with the colours stored in the text.
class TaggedText : public ::testing::Test {
  protected:
    std::shared_ptr<ui::Label> label = ui::View::Make<ui::Label>();
    gfx::Color hl =
        ui::Color::NamedOrMagenta("Themes/default/AppTextHl").Resolved(ui::InterfaceStyle::kLight);
    void SetUp() override { label->SetFont(gfx::Font::System(17)); }
    // Characters in the highlight colour and bold.
    std::vector<size_t> Highlighted(const gfx::AttributedString& s) {
        std::vector<size_t> out;
        for (size_t i = 0; i < s.Length(); ++i) {
            auto a = s.AttributesAt(i);
            if (a.color && *a.color == hl && a.font &&
                a.font->GetWeight() >= gfx::Font::Weight::kBold)
                out.push_back(i);
        }
        return out;
    }
    // The end is excluded: Range(4, 10) is 4 to 9, the six letters of "Equals" once the
    // underscores are gone.
    std::vector<size_t> Range(size_t from, size_t to) {
        std::vector<size_t> r;
        for (size_t i = from; i < to; ++i) r.push_back(i);
        return r;
    }
};

TEST_F(TaggedText, Table) {
    struct Case {
        std::string input;
        std::string shown;  // attachments as U+FFFC
        std::vector<size_t> highlighted;
    };
    const std::string obj = "\xEF\xBF\xBC";
    // Indexes count characters of the result, not bytes or input positions, so a symbol takes one
    // place. In "a_b_c_d" each underscore switches the highlight, leaving b at 1 and d at 3; the
    // last stretch is never closed and runs to the end. A lone ">" is plain text, and a highlight
    // continues across a symbol.
    const std::vector<Case> cases = {
        {"Tap _Equals_ to see the result", "Tap Equals to see the result", Range(4, 10)},
        {"Press <xmark> to add", "Press " + obj + " to add", {}},
        {"<nosuch>", obj, {}},
        {"_unclosed", "unclosed", Range(0, 8)},
        {"__", "", {}},
        {"", "", {}},
        {"a<", "a", {}},
        {"x>y", "x>y", {}},
        {"_a<xmark>b_", "a" + obj + "b", Range(0, 3)},
        {"a_b_c_d", "abcd", {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto s = MakeTaggedText(c.input, *label);
        EXPECT_EQ(s.Text(), c.shown);
        EXPECT_EQ(Highlighted(s), c.highlighted);
    }
    // Symbols: an attachment at character 6 with the tinted symbol; an unknown name is empty.
    auto press = MakeTaggedText("Press <xmark> to add", *label);
    // "Press " is six characters long, so the symbol stands at index 6.
    auto a = press.AttributesAt(6).attachment;
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->image);
    EXPECT_GT(a->bounds.Width(), 0);
    EXPECT_EQ(a->tint, hl);
    auto none = MakeTaggedText("<nosuch>", *label).AttributesAt(0).attachment;
    // An unknown symbol still yields an attachment, with no image and zero width, so it keeps its
    // index in the text without taking up room.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->image);
    EXPECT_EQ(none->bounds.Width(), 0);
}

TEST_F(TaggedText, HighlightIsTheDefaultThemesWhateverTheTheme) {
    // A theme other than the default is selected, so a highlight looked up through the current
    // theme could differ from hl.
    controls::SelectTheme("nosuch");
    auto s = MakeTaggedText("_a<xmark>b_", *label);
    EXPECT_EQ(s.AttributesAt(1).attachment->tint, hl);
    EXPECT_EQ(Highlighted(s), Range(0, 3));
    controls::ResetTheme();
}

TEST_F(TaggedText, GraphemesAndBadBytes) {
    // A combining mark after "_" belongs to the delimiter and goes with it.
    auto s = MakeTaggedText("_\xCC\x81word_ end", *label);
    EXPECT_EQ(s.Text(), "word end");
    EXPECT_EQ(Highlighted(s), Range(0, 4));
    // A bad byte is one character, never a crash.
    for (std::string bad :
         {std::string("\xFF_a\xC3_"), std::string("<\xE2\x82"), std::string("_\x80\x80<")})
        MakeTaggedText(bad, *label);
    // Passed by reference and moved past both the piece and its delimiter, so repeated calls walk
    // through the text. It counts characters: a, b, the bad byte and "_" make 4.
    size_t index = 0;
    auto r = settings::ScanUntil("ab\xFF_cd", U"_", index);
    EXPECT_EQ(r.piece, "ab\xFF");
    EXPECT_EQ(r.delimiter, "_");
    EXPECT_EQ(index, 4u);
    r = settings::ScanUntil("ab\xFF_cd", U"_", index);
    EXPECT_EQ(r.piece, "cd");
    // An empty delimiter means the text ended before another one was found; the index is then the
    // text's length, 6.
    EXPECT_EQ(r.delimiter, "");
    EXPECT_EQ(index, 6u);
}

TEST(TagsTextTransformPage, TransformsDirectLabelsOnly) {
    auto page = std::make_shared<settings::TagsTextTransformPageController>();
    auto root = ui::View::Make<ui::View>();
    auto content = ui::View::Make<ui::View>();
    auto direct = ui::View::Make<ui::Label>();
    direct->SetText("_One_");
    auto box = ui::View::Make<ui::View>();
    auto nested = ui::View::Make<ui::Label>();
    nested->SetText("_Two_");
    // Puts the second label one level deeper than the content view's direct children, which is
    // what separates the two expectations at the end.
    box->AddSubview(nested);
    content->AddSubview(direct);
    content->AddSubview(box);
    root->AddSubview(content);
    page->SetView(root);
    page->ContentView = content;
    // Called by hand, as no host loads the page here. The view and ContentView must be set first,
    // because the labels are looked up during this call.
    page->ViewDidLoad();
    ASSERT_TRUE(direct->AttributedText());
    EXPECT_EQ(direct->AttributedText()->Text(), "One");
    // The nested label keeps its raw text, underscores included, and gets no attributed text.
    EXPECT_FALSE(nested->AttributedText());
    EXPECT_EQ(nested->Text(), "_Two_");
}

}  // namespace
