#include "platform/core/Pasteboard.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/MemoryPasteboard.h"

namespace core {
namespace {

TEST(PasteboardTest, SetGetClear) {
    MemoryPasteboard pb;
    EXPECT_FALSE(pb.String());
    pb.SetString("1,5");
    EXPECT_EQ(pb.String(), "1,5");
    pb.SetString("");
    EXPECT_EQ(pb.String(), "");  // an empty text is still a text
    pb.Clear();
    EXPECT_FALSE(pb.String());
}

TEST(PasteboardTest, GeneralCanBeReplacedAndReset) {
    auto mine = std::make_shared<MemoryPasteboard>();
    Pasteboard::SetGeneral(mine);
    Pasteboard::General().SetString("15");
    EXPECT_EQ(mine->String(), "15");
    Pasteboard::SetGeneral(nullptr);
    EXPECT_FALSE(Pasteboard::General().String());
}

TEST(LogTest, LinesGoToTheInstalledSink) {
    std::vector<std::pair<Log::Level, std::string>> lines;
    auto previous = Log::SetSink(
        [&](Log::Level level, std::string_view line) { lines.emplace_back(level, line); });
    Log::Trace("WILL RESIGN");
    Log::Warning("kept aside");
    Log::SetSink(previous);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(Log::Level::Trace, std::string("WILL RESIGN")));
    EXPECT_EQ(lines[1].first, Log::Level::Warning);
}

}  // namespace
}  // namespace core
