// The display shows whole numbers: a result is rounded (or goes to the scientific form) for the
// characters the number label can show, in every layout and window size; the copy keeps the
// calculator's own budget.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;

class DisplayFit : public AppFixture {
  protected:
    // The display label as the automation dump describes it.
    nlohmann::json DumpedDisplay() {
        const std::string file = (home_.path() / "dump.json").string();
        Run("dump " + file);
        std::function<nlohmann::json(const nlohmann::json&)> find =
            [&](const nlohmann::json& view) -> nlohmann::json {
            if (view["id"] == "Display label") return view;
            for (const auto& s : view["subviews"])
                if (auto found = find(s); !found.is_null()) return found;
            return nullptr;
        };
        return find(nlohmann::json::parse(std::ifstream(file)));
    }
    // The display label shows `text`, drawn whole, and the dump says so.
    void ExpectShownWhole(const std::string& text) {
        auto label = std::dynamic_pointer_cast<ui::Label>(Find("Display label"));
        ASSERT_TRUE(label);
        EXPECT_EQ(Display(), text);
        EXPECT_FALSE(label->IsTruncated()) << text;
        const nlohmann::json dumped = DumpedDisplay();
        EXPECT_EQ(dumped["text"], text);
        EXPECT_EQ(dumped["truncated"], false);
    }
};

TEST_F(DisplayFit, ResultsAreRoundedForTheLabelNeverCut) {
    struct Row {
        host::HostOptions options;
        const char* layout;  // "" keeps the first start's layout
        std::vector<std::string> keys;
        const char* shown;
        const char* copied;
    };
    auto tablet = [](double width, double height) {
        host::HostOptions options = apptest::TabletPortrait();
        options.size = {width, height};
        options.safeArea = {};
        return options;
    };
    const host::HostOptions phone = apptest::Phone();
    const host::HostOptions sideways = apptest::Phone(844, 390, {0, 59, 21, 59});
    const std::vector<std::string> rad = {"tap key.sci.degrad", "type 3.14159265358979",
                                          "tap key.sci.sin"};
    const std::vector<std::string> factorial = {"type 3000", "tap key.sci.factorial"};
    // clang-format off
    const Row rows[] = {
        {tablet(1024, 768), "", {"type 1/7="}, "0.14285714286", "0.1428571428571428571429"},
        {tablet(1024, 768), "", {"type 2/3="}, "0.66666666667", "0.6666666666666666666667"},
        {tablet(1024, 768), "", rad, "3.2384626e-15", "0.0000000000000032384626"},
        {tablet(1024, 768), "", factorial, "4.14936e9130", "4.14935960343785409e9130"},
        {tablet(1024, 768), "sidetape", {"type 1/7="}, "0.14285714286", "0.1428571428571428571429"},
        {tablet(1024, 768), "sidetape", {"type 2/3="}, "0.66666666667", "0.6666666666666666666667"},
        {tablet(1024, 768), "sidetape", rad, "3.2384626e-15", "0.0000000000000032384626"},
        {tablet(1024, 768), "sidetape", factorial, "4.14936e9130", "4.14935960343785409e9130"},
        {tablet(1366, 620), "sidetape", {"type 2/3="}, "0.66666666667", "0.6666666666666666666667"},
        {tablet(1600, 1000), "", {"type 2/3="}, "0.66666666667", "0.6666666666666666666667"},
        // Where the whole budget fits, it is shown.
        {tablet(1024, 768), "calculatoronly", {"type 1/7="}, "0.1428571428571428571429",
         "0.1428571428571428571429"},
        {phone, "", {"type 1/7="}, "0.1428571429", "0.1428571429"},
        {phone, "", {"type 2/3="}, "0.6666666667", "0.6666666667"},
        {sideways, "", {"type 1/7="}, "0.1428571428571428571429", "0.1428571428571428571429"},
        {sideways, "", rad, "0.0000000000000032384626", "0.0000000000000032384626"},
        {sideways, "", factorial, "4.14935960343785409e9130", "4.14935960343785409e9130"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.options.size.width)) + "x" +
                     std::to_string(int(row.options.size.height)) + " " + row.layout + " " +
                     row.keys.back());
        StartOver();
        Launch(row.options);
        if (*row.layout)
            RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu." + std::string(row.layout),
                    "wait 1"});
        RunAll(row.keys);
        Run("wait 1");
        ExpectShownWhole(row.shown);
        RunAll({"key ctrl+c"});
        EXPECT_EQ(pasteboard_->String(), row.copied);
    }
}

// The characters a result may take are measured again when the window's size changes the
// number label: the shown result follows, both ways.
TEST_F(DisplayFit, AResizeFormatsTheResultAgain) {
    host::HostOptions options = apptest::TabletPortrait();
    options.size = {1000, 500};
    options.safeArea = {};
    Launch(options);
    RunAll({"type 1/7=", "wait 1"});
    ExpectShownWhole("0.1428571428571428571429");
    RunAll({"resize 1024x768", "wait 1"});
    ExpectShownWhole("0.14285714286");
    RunAll({"resize 1000x500", "wait 1"});
    ExpectShownWhole("0.1428571428571428571429");
    // A phone turned on its side gets the scientific keypad's budget and room for it.
    StartOver();
    Launch(apptest::Phone());
    RunAll({"type 1/7=", "wait 1"});
    ExpectShownWhole("0.1428571429");
    RunAll({"resize 844x390", "wait 1"});
    ExpectShownWhole("0.1428571428571428571429");
    RunAll({"resize 390x844", "wait 1"});
    ExpectShownWhole("0.1428571429");
}

// A typed entry has no budget: a long one still shows cut, as the last resort, and the dump says
// so; the result that follows fits again.
TEST_F(DisplayFit, ATypedEntryTooLongIsCutAndTheDumpSaysSo) {
    host::HostOptions options = apptest::TabletPortrait();
    options.size = {1024, 768};
    options.safeArea = {};
    Launch(options);
    Run("type 1234567890123456789012345");
    EXPECT_EQ(DumpedDisplay()["truncated"], true);
    Run("type *1=");
    Run("wait 1");
    EXPECT_EQ(DumpedDisplay()["truncated"], false);
}

}  // namespace
