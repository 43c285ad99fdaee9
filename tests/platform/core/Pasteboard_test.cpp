#include "platform/core/Pasteboard.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/MemoryPasteboard.h"

namespace core {
namespace {

TEST(PasteboardTest, SetGetClear) {
    MemoryPasteboard pb;
    // No text reads as an empty optional, which differs from a stored empty string.
    EXPECT_FALSE(pb.String());
    pb.SetString("1,5");
    EXPECT_EQ(pb.String(), "1,5");
    pb.SetString("");
    EXPECT_EQ(pb.String(), "");  // an empty text is still a text
    pb.Clear();
    EXPECT_FALSE(pb.String());
}

TEST(PasteboardTest, AnImageAndTextReplaceEachOther) {
    MemoryPasteboard pb;
    EXPECT_FALSE(pb.ImagePng());
    pb.SetString("15");
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0, 1, 2};
    // Storing one kind drops the other, so a reader cannot find stale text beside a newer image.
    pb.SetImagePng(png);
    EXPECT_EQ(pb.ImagePng(), png);
    EXPECT_FALSE(pb.String());  // no text while the image is held
    pb.SetString("5");
    EXPECT_EQ(pb.String(), "5");
    EXPECT_FALSE(pb.ImagePng());
    pb.SetImagePng(png);
    pb.Clear();
    EXPECT_FALSE(pb.ImagePng());
    EXPECT_FALSE(pb.String());
    pb.SetImagePng({});  // an empty image is still an image
    EXPECT_EQ(pb.ImagePng(), std::vector<std::uint8_t>{});
}

TEST(PasteboardTest, GeneralCanBeReplacedAndReset) {
    auto mine = std::make_shared<MemoryPasteboard>();
    Pasteboard::SetGeneral(mine);
    // The test keeps its own shared pointer, so it can read what was written through the global
    // access.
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
    // The sink refers to the local list, so it must be taken out before that list ends.
    Log::SetSink(previous);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(Log::Level::kTrace, std::string("WILL RESIGN")));
    EXPECT_EQ(lines[1].first, Log::Level::kWarning);
}

}  // namespace
}  // namespace core
