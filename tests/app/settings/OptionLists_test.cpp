/*
 * Loads the shipped option lists and checks that what their entries name can be found among the
 * resources. One helper verifies the shape of a list and hands on the options that carry a string
 * value; another reduces those to a set of distinct values. The theme, icon and sound tests build
 * resource paths from each value, and the last test ties the registered defaults back to the
 * lists. Shape failures are recorded without ending the test, so one bad entry does not hide
 * problems in the entries after it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/settings/AppSettings.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ColorTable.h"

namespace {

// The shipped option lists: each has the shape the choice rows read, and everything an option
// names exists among the resources.
std::vector<core::Value::Dictionary> Options(const char* list) {
    std::vector<core::Value::Dictionary> options;
    auto root = core::Bundle::PlistArray(list);
    EXPECT_TRUE(root) << list;
    // EXPECT_TRUE only records a failure and carries on, so this return is what keeps the loop
    // below from dereferencing an empty result. The `continue` guards further down do the same for
    // sections and options.
    if (!root) return options;
    for (const auto& section : *root) {
        const auto* dict = section.AsDictionary();
        EXPECT_TRUE(dict) << list;
        if (!dict) continue;
        for (const char* key : {"header", "footer"}) {
            if (auto it = dict->find(key); it != dict->end()) {
                EXPECT_TRUE(it->second.AsString()) << list << " " << key;
            }
        }
        auto opts = dict->find("opts");
        EXPECT_TRUE(opts != dict->end() && opts->second.AsArray()) << list;
        if (opts == dict->end() || !opts->second.AsArray()) continue;
        for (const auto& opt : *opts->second.AsArray()) {
            const auto* o = opt.AsDictionary();
            EXPECT_TRUE(o) << list;
            if (!o) continue;
            EXPECT_TRUE(o->count("desc") && o->at("desc").AsString()) << list;
            EXPECT_TRUE(o->count("value") && o->at("value").AsString()) << list;
            // An option with a bad "desc" fails the check above but is still returned, while one
            // without a string "value" is dropped. Callers rely on this when they dereference
            // at("value").AsString() without a test.
            if (o->count("value") && o->at("value").AsString()) options.push_back(*o);
        }
    }
    return options;
}

std::set<std::string> Values(const std::vector<core::Value::Dictionary>& options) {
    std::set<std::string> values;
    for (const auto& o : options) values.insert(*o.at("value").AsString());
    return values;
}

TEST(OptionListsTest, ThemesHaveTheirColoursPreviewAndInfo) {
    auto themes = Options("ThemesList");
    EXPECT_TRUE(Values(themes).count("default"));
    EXPECT_GE(themes.size(), 3u);
    for (const auto& t : themes) {
        std::string v = *t.at("value").AsString();
        EXPECT_TRUE(core::Bundle::PathFor("colors/theme-" + v, "json")) << v;
        EXPECT_TRUE(core::Bundle::PathFor("images/Themes/" + v + "/Icon", "svg")) << v;
        EXPECT_TRUE(t.count("info") && t.at("info").AsDictionary()) << v;
        for (const char* colour :
             {"AppBkg", "AppTextHl", "ButtonBkg", "ButtonText", "AppBkgTranslucent"})
            EXPECT_TRUE(ui::ColorTable::Shared().Find("Themes/" + v + "/" + colour))
                << v << " " << colour;
    }
}

TEST(OptionListsTest, IconsHaveThumbnailsAndAlternatesTheirPictures) {
    auto icons = Values(Options("AppIconsList"));
    EXPECT_TRUE(icons.count("primary"));
    for (const auto& v : icons) {
        EXPECT_TRUE(core::Bundle::PathFor("images/AlternateIconsThumb/" + v, "svg")) << v;
        // "primary" needs only its thumbnail; each other value also needs a picture of its own
        // under icons/.
        if (v != "primary") {
            EXPECT_TRUE(core::Bundle::PathFor("icons/" + v, "svg")) << v;
        }
    }
}

TEST(OptionListsTest, SoundSetsHaveTheirThreeSounds) {
    auto sounds = Values(Options("SoundGroupsList"));
    EXPECT_TRUE(sounds.count("classic"));
    EXPECT_TRUE(sounds.count("soft"));
    // The set "soft", for example, needs sounds/soft_click.wav, sounds/soft_ac.wav and
    // sounds/soft_equals.wav.
    for (const auto& v : sounds)
        for (const char* event : {"click", "ac", "equals"})
            EXPECT_TRUE(core::Bundle::PathFor("sounds/" + v + "_" + event, "wav"))
                << v << " " << event;
}

// A first start shows each choice row's registered value as one of its options.
TEST(OptionListsTest, RegisteredChoicesAreOptionsOfTheirLists) {
    auto defaults = settings::AppSettings::RegisteredDefaults();
    for (auto [key, list] : std::vector<std::pair<const char*, const char*>>{
             {"Theme", "ThemesList"}, {"Sounds", "SoundGroupsList"}, {"AppIcon", "AppIconsList"}}) {
        // This has to be an ASSERT, because the next statement dereferences the string.
        ASSERT_TRUE(defaults.count(key) && defaults.at(key).AsString()) << key;
        EXPECT_TRUE(Values(Options(list)).count(*defaults.at(key).AsString()))
            << key << " in " << list;
    }
}

}  // namespace
