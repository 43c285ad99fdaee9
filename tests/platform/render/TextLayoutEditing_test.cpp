#include <gtest/gtest.h>

#include "platform/render/TextLayout.h"

namespace {

gfx::TextLayout Make(const std::string& s) {
    return gfx::TextLayout(gfx::AttributedString(s), gfx::Font::System(20), gfx::Color::Black());
}

// Clusters are single steps: a combining accent, an emoji with a skin tone, a flag.
TEST(TextLayoutEditing, CursorStepsOverClusters) {
    for (const std::string cluster : {"e\u0301", "\U0001F44D\U0001F3FD", "\U0001F1E9\U0001F1EA"}) {
        std::string s = "a" + cluster + "b";
        auto layout = Make(s);
        EXPECT_EQ(layout.NextCursorPosition(1), 1 + cluster.size()) << cluster;
        EXPECT_EQ(layout.PreviousCursorPosition(1 + cluster.size()), 1u) << cluster;
        EXPECT_EQ(layout.NextCursorPosition(s.size()), s.size());
        EXPECT_EQ(layout.PreviousCursorPosition(0), 0u);
        // Inside the cluster, positions snap outwards.
        EXPECT_EQ(layout.NextCursorPosition(2), 1 + cluster.size()) << cluster;
        EXPECT_EQ(layout.PreviousCursorPosition(2), 1u) << cluster;
    }
}

TEST(TextLayoutEditing, BackspaceTakesOneCharacterWhereTheScriptSaysSo) {
    // After a Latin base the accent goes with its letter; a Devanagari vowel sign goes alone.
    std::string accent = "ae\u0301";
    EXPECT_EQ(Make(accent).BackspaceStart(accent.size()), 1u);
    std::string ki = "a\u0915\u093F";
    EXPECT_EQ(Make(ki).BackspaceStart(ki.size()), 4u);
    EXPECT_EQ(Make(ki).PreviousCursorPosition(ki.size()), 1u);
    EXPECT_EQ(Make("ab").BackspaceStart(0), 0u);
}

TEST(TextLayoutEditing, WordsAndCaret) {
    std::string s = "one two  three";
    auto layout = Make(s);
    EXPECT_EQ(layout.NextWordEnd(0), 3u);
    EXPECT_EQ(layout.NextWordEnd(3), 7u);
    EXPECT_EQ(layout.PreviousWordStart(s.size()), 9u);
    EXPECT_EQ(layout.PreviousWordStart(9), 4u);
    EXPECT_EQ(layout.WordAt(5), (std::pair<size_t, size_t>{4, 7}));
    EXPECT_EQ(layout.WordAt(7), (std::pair<size_t, size_t>{4, 7}));  // just after the word
    EXPECT_EQ(layout.WordAt(8), (std::pair<size_t, size_t>{8, 8}));  // between spaces

    // The caret and the hit test agree on every cursor position.
    double last = -1;
    for (size_t i = 0; i <= s.size(); ++i) {
        gfx::Rect caret = layout.CaretRect(i);
        EXPECT_GT(caret.X(), last) << i;
        EXPECT_GT(caret.Height(), 15);
        last = caret.X();
        EXPECT_EQ(layout.IndexAtPoint({caret.X() + 0.5, caret.MidY()}), i) << i;
    }
    EXPECT_EQ(layout.IndexAtPoint({-50, 5}), 0u);
    EXPECT_EQ(layout.IndexAtPoint({5000, 5}), s.size());
}

}  // namespace
