// The Scribble Pad layout (a first start's) in short and tall windows: the expression line above
// the display stays whole inside the window, and the pad's first-use picture stays below the pad's
// tool buttons.
#include <gtest/gtest.h>

#include "app/layout/Layout.h"
#include "app/scribble/ScribblePadView.h"
#include "platform/ui/ImageView.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;

// Layout arithmetic leaves a rounding error on an edge that rests on another.
constexpr double kEdge = 0.01;

class PadLayoutFit : public AppFixture {};

TEST_F(PadLayoutFit, TheExpressionLineAndTheFirstUsePictureStayWhole) {
    struct Row {
        host::HostOptions options;
        bool padOpen;
    };
    auto tablet = [](double width, double height) {
        host::HostOptions options = apptest::TabletPortrait();
        options.size = {width, height};
        options.safeArea = {};
        return options;
    };
    const Row rows[] = {
        {tablet(1024, 768), true},
        {tablet(1366, 620), true},
        {tablet(1600, 1000), true},
        {apptest::Phone(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.options.size.width)) + "x" +
                     std::to_string(int(row.options.size.height)));
        StartOver();
        Launch(row.options);
        RunAll({"type 2/3=", "wait 1"});
        ASSERT_EQ(layout::Layout::Applied()->Get(layout::LProp::kScribblePad),
                  row.padOpen ? "open" : "closed");
        // "2", "÷", "3": each label whole, below the window's top edge and above the display.
        const gfx::Rect number = FrameOf("Display label");
        for (const char* id : {"tape.row.0.0", "tape.row.0.1", "tape.row.0.2"}) {
            const gfx::Rect label = FrameOf(id);
            EXPECT_GE(label.MinY(), -kEdge) << id;
            EXPECT_LE(label.MaxY(), number.MaxY() + kEdge) << id;
        }
        if (!row.padOpen) continue;
        auto overlay = Find("scribblepad.tutorialoverlay");
        ASSERT_TRUE(overlay);
        ASSERT_FALSE(overlay->Subviews().empty());
        auto picture = std::dynamic_pointer_cast<ui::ImageView>(overlay->Subviews().front());
        ASSERT_TRUE(picture);
        const gfx::Rect shown = picture->ConvertRectTo(picture->ImageRect(), &host_->GetWindow());
        const gfx::Rect pad = FrameOf("scribblepad");
        const gfx::Rect tools = FrameOf("scribblepad.tool.select");
        EXPECT_GE(shown.MinY(), tools.MaxY() - kEdge);
        EXPECT_LE(shown.MaxY(), pad.MaxY() + kEdge);
        EXPECT_GT(shown.Height(), pad.Height() / 2);
        // The picture never moves the pad's pages (and the buttons on their edge) to make room.
        EXPECT_NEAR(FrameOf("scribblepad.pages").MinY(),
                    pad.MinY() + scribble::ScribblePadView::kStripTopInset, kEdge);
    }
}

}  // namespace
