/*
 * Checks that constraints alone can size a scroll view's content. Two stacked blocks give the
 * content view its height, the content guide passes that size on to the scroll view, and the frame
 * guide ties the width to the viewport. The single test lays out once, then scrolls and resizes,
 * running a turn of the host before it reads frames again.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace {

// A page as the stylus page builds it: a content view pinned to the content guide on all four
// edges and to the frame guide's leading and trailing edges, with 550 points of content.
TEST(ScrollViewGuidesTest, TheContentGuideSizesTheContentAndTheFrameGuideItsWidth) {
    host::HeadlessHost host(host::HostOptions::Sized({320, 400}));
    ui::View* root = &host.GetWindow();
    auto scroll = ui::View::Make<ui::ScrollView>();
    // With this left on, constraints derived from the frame would compete with the ones activated
    // below.
    scroll->SetTranslatesAutoresizingMaskIntoConstraints(false);
    root->AddSubview(scroll);
    auto content = std::make_shared<ui::View>();
    content->SetTranslatesAutoresizingMaskIntoConstraints(false);
    scroll->AddSubview(content);
    auto top = std::make_shared<ui::View>(), bottom = std::make_shared<ui::View>();
    for (auto& v : {top, bottom}) {
        v->SetTranslatesAutoresizingMaskIntoConstraints(false);
        content->AddSubview(v);
    }
    auto& cg = scroll->ContentLayoutGuide();
    auto& fg = scroll->FrameLayoutGuide();
    // Vertically the chain runs content top, 150, 400, content bottom, which fixes the height at
    // 550; without the last link to the bottom the height would stay open. Horizontally no block
    // has a width of its own, so the width comes from the frame guide.
    ui::LayoutConstraint::Activate({
        scroll->TopAnchor().ConstraintEqualTo(root->TopAnchor()),
        scroll->BottomAnchor().ConstraintEqualTo(root->BottomAnchor()),
        scroll->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
        scroll->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor()),
        content->TopAnchor().ConstraintEqualTo(cg.TopAnchor()),
        content->BottomAnchor().ConstraintEqualTo(cg.BottomAnchor()),
        content->LeadingAnchor().ConstraintEqualTo(cg.LeadingAnchor()),
        content->TrailingAnchor().ConstraintEqualTo(cg.TrailingAnchor()),
        content->LeadingAnchor().ConstraintEqualTo(fg.LeadingAnchor()),
        content->TrailingAnchor().ConstraintEqualTo(fg.TrailingAnchor()),
        top->TopAnchor().ConstraintEqualTo(content->TopAnchor()),
        top->HeightAnchor().ConstraintEqualToConstant(150),
        top->LeadingAnchor().ConstraintEqualTo(content->LeadingAnchor()),
        top->TrailingAnchor().ConstraintEqualTo(content->TrailingAnchor()),
        bottom->TopAnchor().ConstraintEqualTo(top->BottomAnchor()),
        bottom->HeightAnchor().ConstraintEqualToConstant(400),
        bottom->BottomAnchor().ConstraintEqualTo(content->BottomAnchor()),
        bottom->LeadingAnchor().ConstraintEqualTo(content->LeadingAnchor()),
        bottom->TrailingAnchor().ConstraintEqualTo(content->TrailingAnchor()),
    });
    host.RunTurn();
    EXPECT_EQ(scroll->ContentSize(), (gfx::Size{320, 550}));
    EXPECT_EQ(content->Frame(), (gfx::Rect{0, 0, 320, 550}));
    EXPECT_DOUBLE_EQ(scroll->MaxContentOffset().x, 0);
    // 550 points of content in a 400-point frame leave 150 to scroll; the width equals the
    // frame's, hence 0 sideways.
    EXPECT_DOUBLE_EQ(scroll->MaxContentOffset().y, 150);
    // A wheel scrolls it down, never sideways; the content stays where the guides put it.
    host.Wheel({160, 200}, 3, 3);
    EXPECT_DOUBLE_EQ(scroll->ContentOffset().x, 0);
    EXPECT_GT(scroll->ContentOffset().y, 0);
    host.RunTurn();
    // Scrolling changes the offset and not the content's frame, so another layout pass must give
    // the same rectangle.
    EXPECT_EQ(content->Frame(), (gfx::Rect{0, 0, 320, 550}));
    // The width follows the frame.
    host.Resize({280, 400});
    host.RunTurn();
    EXPECT_DOUBLE_EQ(content->Frame().Width(), 280);
    EXPECT_DOUBLE_EQ(scroll->ContentSize().width, 280);
}

}  // namespace
