/*
 * Checks how the layout choices are written to JSON and read back, and what a first start sets.
 * The tests work on shared state, reached through Layout::Target() for the layout in force and
 * Layout::Saved() for the choices kept. They set choices, switch to a window size, encode, restore
 * and switch again. Creating another LayoutMachine stands for a new program start with empty
 * state.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/layout/Layout.h"
#include "app/layout/LayoutCodec.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/LayoutSwitcher.h"
#include "tests/app/layout/LayoutTestSupport.h"

namespace {

using layout::Layout;
using layout::LayoutCodec;
using layout::LayoutSwitcher;
using nlohmann::json;
using P = layout::LProp;

class LayoutCodecTest : public layout::testing::LayoutTest {
  protected:
    // An unset value leaves just its separator, so three trailing spaces mean that the last three
    // are empty.
    std::string Choices() const {
        const auto& t = *Layout::Target();
        return t.Get(P::kVarCalc) + " " + t.Get(P::kVarTape) + " " + t.Get(P::kScribblePad) + " " +
               t.Get(P::kScribblePadPos);
    }
};

TEST_F(LayoutCodecTest, EncodeWritesTargetAtTabletSize) {
    Choose("withScience", "above", "open");
    LayoutSwitcher::Switch(1366, 1024);
    json top = json::object();
    // A key from elsewhere, to show that Encode adds to the object and does not replace it.
    top["other"] = 1;
    LayoutCodec::Encode(top);
    EXPECT_EQ(top, (json{{"other", 1},
                         {"varCalc", "withScience"},
                         {"varTape", "above"},
                         {"scribblePad", "open"},
                         {"scribblePadPos", "right"},
                         {"posTape", "above"}}));
}

TEST_F(LayoutCodecTest, EncodeAtPhoneSizeKeepsTheUsersChoices) {
    Choose("withScience", "above", "open");
    LayoutSwitcher::Switch(1366, 1024);
    LayoutSwitcher::Switch(390, 844);  // derived: noScience, pad closed
    json top;
    LayoutCodec::Encode(top);
    // At this size the target holds the derived "noScience", so the value written has to come from
    // the saved choices.
    EXPECT_EQ(top["varCalc"], "withScience");
    EXPECT_EQ(top["scribblePad"], "open");
    EXPECT_EQ(top["posTape"], "above");

    // The program quits and starts again at phone size, then the window widens.
    layout::LayoutMachine next;
    Layout::Target()->Set(P::kPlatform, "phone");
    LayoutSwitcher::Switch(390, 844);
    ASSERT_TRUE(LayoutCodec::Restore(top));
    // Restore brings back the wide choices; this second switch derives the phone layout from them
    // again.
    LayoutSwitcher::Switch(390, 844);
    EXPECT_EQ(Layout::Target()->Get(P::kVarCalc), "noScience");
    LayoutSwitcher::Switch(1366, 1024);
    EXPECT_EQ(Choices(), "withScience above open right");
}

TEST_F(LayoutCodecTest, RestoreTable) {
    struct Case {
        const char* name;
        json top;
        std::string expected;  // varCalc varTape scribblePad scribblePadPos
    };
    // An unknown, empty or non-string choice falls back to its default. The pad position is
    // looser: a string is kept even when empty, hence the trailing space in that row, while null
    // gives "right".
    const std::vector<Case> cases = {
        {"all present",
         {{"varCalc", "withScience"},
          {"varTape", "aside"},
          {"scribblePad", "open"},
          {"scribblePadPos", "left"},
          {"posTape", "right"}},
         "withScience aside open left"},
        {"empty varCalc", {{"varCalc", ""}}, "noScience above closed right"},
        {"unknown varCalc", {{"varCalc", "sci"}}, "noScience above closed right"},
        {"number varCalc", {{"varCalc", 3}}, "noScience above closed right"},
        {"unknown varTape", {{"varTape", "side"}}, "noScience above closed right"},
        {"empty pad position kept", {{"scribblePadPos", ""}}, "noScience above closed "},
        {"null pad position", {{"scribblePadPos", nullptr}}, "noScience above closed right"},
        {"empty object", json::object(), "noScience above closed right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout::LayoutMachine fresh;
        // A marker value: the first case carries "right" for this key, and it must not arrive.
        Layout::Target()->Set(P::kPosTape, "left");
        ASSERT_TRUE(LayoutCodec::Restore(c.top));
        EXPECT_EQ(Choices(), c.expected);
        EXPECT_EQ(Layout::Target()->Get(P::kPosTape), "left");  // never read
        const auto& saved = *Layout::Saved();
        // The "closed" entry holds the pad's state, and the pad position has no entry. The first
        // case gives "&closed:open&varCalc:withScience&varTape:aside".
        EXPECT_EQ(saved.Description(), "&closed:" + Layout::Target()->Get(P::kScribblePad) +
                                           "&varCalc:" + Layout::Target()->Get(P::kVarCalc) +
                                           "&varTape:" + Layout::Target()->Get(P::kVarTape));
    }
}

TEST_F(LayoutCodecTest, TopLevelThatIsNoObjectChangesNothing) {
    Layout::Target()->Set(P::kVarCalc, "withScience");
    EXPECT_FALSE(LayoutCodec::Restore(json::array({1, 2})));
    EXPECT_FALSE(LayoutCodec::Restore(json("varCalc")));
    // The value set before is still there, and no defaults were filled in for the other three.
    EXPECT_EQ(Choices(), "withScience   ");
    EXPECT_EQ(Layout::Saved()->Get(P::kVarCalc), "");
}

TEST_F(LayoutCodecTest, FirstStart) {
    LayoutCodec::FirstStart();
    // Not the same as restoring an empty object, which gives "noScience" and a closed pad.
    EXPECT_EQ(Choices(), "withScience above open right");
    EXPECT_EQ(Layout::Saved()->Description(), "&closed:open&varCalc:withScience&varTape:above");
}

}  // namespace
