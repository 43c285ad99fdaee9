/*
 * Checks how a label measures, shrinks, wraps and truncates its text, and how plain and attributed
 * text replace each other. Make builds labels with the same 40 point font and 60 point height, so
 * the width given by a test decides whether the text fits.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/Label.h"

namespace {

class LabelTest : public ::testing::Test {
  protected:
    LabelTest() : host(host::HostOptions::Sized({400, 400})) {}
    std::shared_ptr<ui::Label> Make(const std::string& text, double width) {
        auto l = std::make_shared<ui::Label>(text);
        l->SetFont(gfx::Font::System(40, gfx::Font::Weight::kMedium));
        l->SetFrame({0, 0, width, 60});
        host.GetWindow().AddSubview(l);
        return l;
    }
    host::HeadlessHost host;
};

TEST_F(LabelTest, IntrinsicSizeAndInteractionDefault) {
    auto l = Make("123", 300);
    gfx::Size s = l->IntrinsicContentSize();
    EXPECT_GT(s.width, 40);
    EXPECT_LT(s.width, 120);
    EXPECT_GE(s.height, 40);
    // The measured width is rounded up to a whole point, so a frame of that size does not cut the
    // text.
    EXPECT_EQ(s.width, std::ceil(s.width));
    EXPECT_FALSE(l->IsUserInteractionEnabled());
    l->SetText("");
    EXPECT_EQ(l->IntrinsicContentSize(), (gfx::Size{0, 0}));
    l->SetText("1");
    l->SizeToFit();
    EXPECT_EQ(l->Frame().size, l->IntrinsicContentSize());
}

TEST_F(LabelTest, ShrinksToFitDownToTheMinimumKeepingTheCentre) {
    auto l = Make("123456789012", 400);
    // The natural width is the yardstick for the frames below, which keeps the cases independent
    // of the font's exact metrics.
    double natural = l->IntrinsicContentSize().width;
    l->SetAdjustsFontSizeToFitWidth(true);
    l->SetMinimumScaleFactor(0.4);
    l->SetLineBreakMode(ui::LineBreakMode::kTruncateMiddle);

    struct Case {
        double widthFactor;
        bool shrinks;
        bool truncates;
    };
    // At 1.2 times the natural width the text fits as it is. At 0.7 a scale near 0.7 is enough,
    // above the minimum of 0.4. At 0.3 the scale stops at 0.4, the text is still too wide, and the
    // rest is truncated.
    for (Case c : {Case{1.2, false, false}, Case{0.7, true, false}, Case{0.3, true, true}}) {
        l->SetFrame({0, 0, natural * c.widthFactor, 60});
        double scale = l->ActualScaleFactor();
        if (c.shrinks) {
            EXPECT_LT(scale, 1) << c.widthFactor;
            EXPECT_GE(scale, 0.4 - 1e-9) << c.widthFactor;
        } else {
            EXPECT_EQ(scale, 1) << c.widthFactor;
        }
        EXPECT_EQ(l->IsTruncated(), c.truncates) << c.widthFactor;
        gfx::Rect r = l->TextRect();
        EXPECT_LE(r.Width(), l->Bounds().Width() + 0.5) << c.widthFactor;
        EXPECT_NEAR(r.MidY(), 30, 0.5) << c.widthFactor;  // vertical centre kept
    }
    l->SetFrame({0, 0, natural * 0.3, 60});
    EXPECT_NEAR(l->ActualScaleFactor(), 0.4, 1e-9);
}

TEST_F(LabelTest, TailTruncationWithoutShrinkAndUnlimitedLines) {
    auto l = Make("one two three four five six", 120);
    EXPECT_TRUE(l->IsTruncated());
    EXPECT_EQ(l->ActualScaleFactor(), 1);
    // Zero lifts the line limit, so the text wraps within 120 points instead of being cut.
    l->SetNumberOfLines(0);
    EXPECT_FALSE(l->IsTruncated());
    gfx::Size fit = l->SizeThatFits({120, 1000});
    EXPECT_GT(fit.height, 2 * 40);
    EXPECT_LE(fit.width, 120);
}

TEST_F(LabelTest, AttributedTextWinsUntilTextIsSet) {
    auto l = Make("a", 300);
    gfx::AttributedString s("red");
    gfx::AttributedString::Attributes red;
    red.color = gfx::Color::Rgb(255, 0, 0);
    s.SetAttributes(0, 3, red);
    l->SetAttributedText(s);
    EXPECT_EQ(l->Text(), "red");
    // Setting plain text discards the attributed text, so its colour does not carry over.
    l->SetText("plain");
    EXPECT_FALSE(l->AttributedText().has_value());
}

}  // namespace
