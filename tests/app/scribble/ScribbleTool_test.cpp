#include "app/scribble/ScribbleTool.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace scribble {
namespace {

TEST(ScribbleTool, StartsBlackInkAndCopiesAreIndependent) {
    ScribbleTool a;
    EXPECT_EQ(a.Tool, ScribbleTool::ToolType::ink);
    EXPECT_EQ(a.Color.Light(), gfx::Color::Black());
    ScribbleTool b = a;
    b.Tool = ScribbleTool::ToolType::eraser;
    EXPECT_EQ(a.Tool, ScribbleTool::ToolType::ink);
    EXPECT_EQ(b.Color.Light(), a.Color.Light());
}

TEST(ScribbleTool, ToolTypeIsOneByteAndHashable) {
    static_assert(sizeof(ScribbleTool::ToolType) == 1);
    EXPECT_EQ(static_cast<int>(ScribbleTool::ToolType::selection), 2);
    std::unordered_set<ScribbleTool::ToolType> seen{
        ScribbleTool::ToolType::ink, ScribbleTool::ToolType::eraser, ScribbleTool::ToolType::ink};
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace scribble
