/*
 * Checks how IntentDispatcher turns command-line words into typed arguments for a registered
 * intent. Registration comes first: the command and option names follow from the registered names,
 * and Parse matches words against them. It yields a run holding the arguments, or an empty result
 * with a message in the error string. No test here executes the registered handler.
 */
#include "platform/widgetkit/IntentDispatcher.h"

#include <gtest/gtest.h>

namespace wk {
namespace {

IntentDispatcher Make() {
    IntentDispatcher d;
    d.Register("LineToClipboardIntent",
               {"Copy line",
                {{"ln", "Line", IntentParameter::Type::kText},
                 {"pos", "Position", IntentParameter::Type::kInteger}},
                "Copy ${ln}"},
               [](const IntentArguments&) { return std::string(); });
    return d;
}

TEST(IntentDispatcher, NamesAreKebabCase) {
    EXPECT_EQ(IntentDispatcher::CommandName("MemToClipboardIntent"), "mem-to-clipboard");
    EXPECT_EQ(IntentDispatcher::KebabCase("memPos"), "mem-pos");
}

TEST(IntentDispatcher, OptionsBecomeTypedOptionalValues) {
    IntentDispatcher d = Make();
    std::string error;
    // "-3" follows an option, so it is read as that option's value and not as another option.
    auto run = d.Parse({"line-to-clipboard", "--ln", "12,5", "--pos", "-3"}, &error);
    ASSERT_TRUE(run) << error;
    EXPECT_EQ(run->arguments.Text("ln"), "12,5");
    EXPECT_EQ(run->arguments.Integer("pos"), -3);
    auto bare = d.Parse({"line-to-clipboard"}, &error);
    ASSERT_TRUE(bare);
    // An option left out is absent, which differs from an empty text or a zero.
    EXPECT_FALSE(bare->arguments.Text("ln"));
    EXPECT_FALSE(bare->arguments.Integer("pos"));
}

TEST(IntentDispatcher, BadCommandLinesAreRefused) {
    IntentDispatcher d = Make();
    // An empty value is refused for the integer --pos. 9223372036854775808 is 2^63, one more than
    // a signed 64-bit integer holds; the largest that fits is accepted below.
    const std::vector<std::vector<std::string>> bad{
        {},
        {"mem-to-clipboard"},
        {"line-to-clipboard", "--mem-pos", "1"},
        {"line-to-clipboard", "--pos"},
        {"line-to-clipboard", "--pos", "x"},
        {"line-to-clipboard", "--pos", "1.5"},
        {"line-to-clipboard", "--pos", "9223372036854775808"},
        {"line-to-clipboard", "--pos", ""},
        {"line-to-clipboard", "--ln", "\xff\xfe"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(d.Parse(args, &error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_TRUE(d.Parse({"line-to-clipboard", "--pos", "9223372036854775807"}, &error));
}

TEST(IntentDispatcher, ARequiredParameterLeftOutIsNamed) {
    IntentDispatcher d;
    // The trailing false makes ln required. pos goes without it and stays optional, so Usage puts
    // only --pos in brackets.
    d.Register(
        "LineToClipboardIntent",
        {"Copy line",
         {{"ln", "Line", IntentParameter::Type::kText, IntentParameter::Control::kDefault, false},
          {"pos", "Position", IntentParameter::Type::kInteger}},
         "Copy ${ln} at ${pos}, ${ln} again"},
        [](const IntentArguments&) { return std::string(); });
    std::string error;
    EXPECT_FALSE(d.Parse({"line-to-clipboard", "--pos", "1"}, &error));
    EXPECT_EQ(error, "line-to-clipboard needs --ln");
    // An empty text still counts as given, so the required parameter is satisfied.
    EXPECT_TRUE(d.Parse({"line-to-clipboard", "--ln", ""}, &error)) << error;
    EXPECT_EQ(d.Usage(),
              "  intent line-to-clipboard --ln TEXT [--pos N]\n"
              "      Copy line: Copy --ln at --pos, --ln again\n");
}

}  // namespace
}  // namespace wk
