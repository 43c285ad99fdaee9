#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace core {
namespace {

TEST(LogTest, ExcerptKeepsShortTextOnOneLineAndCutsLongTextBetweenCharacters) {
    const std::string limit(Log::kExcerptBytes, 'a');
    // "ä" is two bytes: one more would cross the limit, so the cut falls before it.
    const std::string umlautAcross = std::string(Log::kExcerptBytes - 1, 'a') + "äb";
    const std::string megabyte = "sumvio://command.typed?type=" + std::string(1000000, '1');
    const struct {
        std::string outside;
        std::string logged;
    } cases[] = {
        // clang-format off
        {"", ""},
        {"sumvio://command.typed?type=12", "sumvio://command.typed?type=12"},
        {"Grüße", "Grüße"},
        {"a\nb\r\tc\x01\x7F!", "a\\nb\\r\\tc\\x01\\x7f!"},
        {limit, limit},
        {limit + "b", limit + "… (" + std::to_string(limit.size() + 1) + " bytes)"},
        {umlautAcross, umlautAcross.substr(0, Log::kExcerptBytes - 1) + "… (" + std::to_string(umlautAcross.size()) + " bytes)"},
        {megabyte, megabyte.substr(0, Log::kExcerptBytes) + "… (1000028 bytes)"},
        // clang-format on
    };
    for (const auto& c : cases) EXPECT_EQ(Log::Excerpt(c.outside), c.logged) << c.outside.size();
}

}  // namespace
}  // namespace core
