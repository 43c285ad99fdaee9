/*
 * Checks the ink and black defaults of a new ScribbleTool, that changing a copy leaves its source
 * alone, and that ToolType fits in one byte with a fixed value for kSelection.
 */
#include "app/scribble/ScribbleTool.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace scribble {
namespace {

TEST(ScribbleTool, StartsBlackInkAndCopiesAreIndependent) {
    ScribbleTool a;
    EXPECT_EQ(a.Tool, ScribbleTool::ToolType::kInk);
    EXPECT_EQ(a.Color.Light(), gfx::Color::Black());
    ScribbleTool b = a;
    b.Tool = ScribbleTool::ToolType::kEraser;
    EXPECT_EQ(a.Tool, ScribbleTool::ToolType::kInk);
    EXPECT_EQ(b.Color.Light(), a.Color.Light());
}

TEST(ScribbleTool, ToolTypeIsOneByteAndHashable) {
    static_assert(sizeof(ScribbleTool::ToolType) == 1);
    EXPECT_EQ(static_cast<int>(ScribbleTool::ToolType::kSelection), 2);
    // kInk is listed twice, so three initialisers must leave two elements, which needs equal
    // values to hash and compare as one.
    std::unordered_set<ScribbleTool::ToolType> seen{ScribbleTool::ToolType::kInk,
                                                    ScribbleTool::ToolType::kEraser,
                                                    ScribbleTool::ToolType::kInk};
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace scribble
