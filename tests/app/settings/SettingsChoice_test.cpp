/*
 * Tests the rows that offer a choice between stored values and the list screens they open. A row
 * reads its key from the user defaults, converts the value to its own type and shows the title of
 * the matching option, or "-" when there is none. A tap on the row pushes a list with the row's
 * sections; choosing there calls a closure that stores the value through the row and decides
 * whether the checkmark moves. Other tests cover option lists loaded from plist files, preview
 * pictures and lists that only show information. The list helpers work on the fixture's current
 * `table`, so it must point at the screen under test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/controls/ThemeColor.h"
#include "app/settings/SettingsChoiceCell.h"
#include "app/settings/SettingsImageChoiceCell.h"
#include "app/settings/SettingsImageListViewController.h"
#include "app/settings/SettingsInfoGroupCell.h"
#include "platform/core/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/settings/SettingsRowsFixture.h"

namespace settings::testing {
namespace {

using IntChoice = SettingsChoiceCell<std::int64_t>;
using TextChoice = SettingsChoiceCell<std::string>;
using FloatChoice = SettingsChoiceCell<float>;
using core::Value;

// Builds a row with three options in the section that a new row already has. Its values are line
// counts, except that 0 stands for "Unlimited", so 0 must be handled as a real choice and not as a
// missing value.
std::shared_ptr<IntChoice> Capacity(std::weak_ptr<SettingsCellDelegate> delegate = {}) {
    auto row = ui::View::Make<IntChoice>("Capacity", "TapeMaxSize", delegate);
    row->Sections[0]->Append("100 lines", 100);
    row->Sections[0]->Append("250 lines", 250);
    row->Sections[0]->Append("Unlimited", 0);
    return row;
}

// Returns "" both for a missing label and for an empty one, so comparing with "" does not tell the
// two apart.
std::string Shown(const SettingsCell& cell) {
    return cell.SecondaryTextLabel() ? cell.SecondaryTextLabel()->Text() : "";
}

TEST_F(SettingsRowsTest, ARowShowsTheTitleOfItsStoredOption) {
    auto row = Capacity();
    struct Case {
        std::optional<Value> stored;
        std::string shown;
    };
    // A stored 0 finds its option, 500 has none, and the string "250" is not parsed into a number.
    // The real 250.0 is whole, so it matches the integer option 250.
    for (const auto& c : std::vector<Case>{{Value(std::int64_t{0}), "Unlimited"},
                                           {Value(std::int64_t{500}), "-"},
                                           {Value("250"), "-"},
                                           {Value(250.0), "250 lines"},
                                           {std::nullopt, "-"}}) {
        if (c.stored) {
            Defaults().Set("TapeMaxSize", *c.stored);
        } else {
            Defaults().Remove("TapeMaxSize");
        }
        row->Refresh();
        EXPECT_EQ(Shown(*row), c.shown);
    }
    // A value in two sections: the first title.
    auto second = std::make_shared<IntChoice::OptSection>("", "");
    second->Append("Again 250", 250);
    second->Append("Again 0", 0);
    // Putting the new section in front makes 250 occur twice. The search follows section order, so
    // 250 gives "Again 250", 100 is still found in the later section, and 7 is in neither and
    // gives "-".
    row->Sections.insert(row->Sections.begin(), second);
    EXPECT_EQ(row->TitleFor(250), "Again 250");
    EXPECT_EQ(row->TitleFor(100), "100 lines");
    EXPECT_EQ(row->TitleFor(7), "-");
}

TEST_F(SettingsRowsTest, StoredValuesConvertToTheRowsType) {
    // The three rows share the key "K", so each stored value is read once as text, once as an
    // integer and once as a float.
    auto text = ui::View::Make<TextChoice>("t", "K", std::weak_ptr<SettingsCellDelegate>());
    auto integer = ui::View::Make<IntChoice>("i", "K", std::weak_ptr<SettingsCellDelegate>());
    auto real = ui::View::Make<FloatChoice>("f", "K", std::weak_ptr<SettingsCellDelegate>());
    struct Case {
        std::optional<Value> stored;
        std::optional<std::string> asText;
        std::optional<std::int64_t> asInt;
        std::optional<float> asFloat;
    };
    // Numbers never become text, and text never becomes a number. A real reads as an integer only
    // if it is whole and in range: 2.0 gives 2, but 2.5 and 1e300 give nothing. A boolean converts
    // to none of the three types, so true is not taken for 1.
    std::vector<Case> cases = {
        {Value("abc"), "abc", std::nullopt, std::nullopt},
        {Value(std::int64_t{2}), std::nullopt, 2, 2.0f},
        {Value(2.0), std::nullopt, 2, 2.0f},
        {Value(2.5), std::nullopt, std::nullopt, 2.5f},
        {Value(1e300), std::nullopt, std::nullopt, static_cast<float>(1e300)},
        {Value(true), std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.stored) {
            Defaults().Set("K", *c.stored);
        } else {
            Defaults().Remove("K");
        }
        EXPECT_EQ(text->CurrentValue(), c.asText);
        EXPECT_EQ(integer->CurrentValue(), c.asInt);
        EXPECT_EQ(real->CurrentValue(), c.asFloat);
    }
}

TEST_F(SettingsRowsTest, TheRegisteredIntegerStrokeReadsAsNormalAndAStoredTenthAsThin) {
    // The registered default is an integer while the row holds floats, so "Normal" appears only if
    // 2 is converted to 2.0f before the options are searched.
    core::UserDefaults::Standard().RegisterDefaults({{"ScribblePadPenThickness", std::int64_t{2}}});
    auto stroke = ui::View::Make<FloatChoice>("Stroke", "ScribblePadPenThickness",
                                              std::weak_ptr<SettingsCellDelegate>());
    stroke->Sections[0]->Append("Thin", 0.1f);
    stroke->Sections[0]->Append("Normal", 2.0f);
    stroke->Sections[0]->Append("Thick", 5.0f);
    stroke->Refresh();
    EXPECT_EQ(Shown(*stroke), "Normal");
    // The double 0.1 and the float 0.1f differ once the float is widened, so "Thin" is found only
    // when the stored real is narrowed to float before the comparison.
    Defaults().Set("ScribblePadPenThickness", 0.1);
    stroke->Refresh();
    EXPECT_EQ(Shown(*stroke), "Thin");
    EXPECT_TRUE(stroke->StoreChoice(5.0f));
    // 5 is exact in both float and double, so the stored real can be compared directly; a value
    // such as 0.1f would come back slightly off.
    EXPECT_DOUBLE_EQ(*Defaults().Object("ScribblePadPenThickness")->AsReal(), 5.0);
}

// Option lists written into a fixture resource folder.
class OptionListTest : public SettingsRowsTest {
  protected:
    // Wraps the body in a plist document. The temporary stream closes at the end of the statement,
    // so the file is complete when a test loads it.
    void Write(const std::string& name, const std::string& body) {
        std::ofstream(resources.path() / (name + ".plist"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" << body
            << "</plist>\n";
    }
    // Has to stay above resourcesEnv, whose initializer reads this path; members are initialized
    // in the order of their declaration.
    core::testing::TempDir resources;
    core::testing::ScopedEnv resourcesEnv{"TALLIVO_RESOURCES", resources.path().string()};
    std::vector<std::string> warnings;
    OptionListTest() {
        core::Log::SetSink(
            [this](core::Log::Level, std::string_view line) { warnings.emplace_back(line); });
    }
    // The sink writes to `warnings` through `this`, so it is removed here, before the members are
    // destroyed.
    ~OptionListTest() override { core::Log::SetSink(nullptr); }
};

TEST_F(OptionListTest, LoadingReplacesEverythingAndReadsAbsentTextsAsEmpty) {
    // The first section is complete and has an unknown key in its option. The second has no header
    // and an integer as its footer. Both of those texts must read as "", and neither they nor the
    // unknown key may cause a warning.
    Write("Two",
          "<array><dict><key>header</key><string>H1</string><key>footer</key><string>F1</string>"
          "<key>opts</key><array><dict><key>desc</key><string>One</string><key>value</key>"
          "<string>one</string><key>extra</key><true/></dict></array></dict>"
          "<dict><key>footer</key><integer>3</integer><key>opts</key><array><dict><key>desc</key>"
          "<string>Two</string><key>value</key><string>two</string></dict></array></dict></array>");
    auto row = ui::View::Make<TextChoice>("t", "K", std::weak_ptr<SettingsCellDelegate>());
    // An option added in code before loading must be gone afterwards, which the "-" for "before"
    // confirms below.
    row->Sections[0]->Append("Before", "before");
    // LoadOptions returns the row itself, so calls can be chained.
    EXPECT_EQ(&row->LoadOptions("Two"), row.get());
    ASSERT_EQ(row->Sections.size(), 2u);
    EXPECT_EQ(row->Sections[0]->Header, "H1");
    EXPECT_EQ(row->Sections[0]->Footer, "F1");
    EXPECT_EQ(row->Sections[1]->Header, "");
    EXPECT_EQ(row->Sections[1]->Footer, "");
    EXPECT_EQ(row->Sections[1]->Options[0].title, "Two");
    EXPECT_FALSE(row->Sections[0]->Options[0].description);
    EXPECT_EQ(row->TitleFor("before"), "-");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(OptionListTest, MalformedListsWarnAndNeverCrash) {
    Write("NotAList", "<dict><key>opts</key><array/></dict>");
    // Each defect costs only the part it sits in. The section whose "opts" is a string and the
    // bare string "odd" are dropped whole. The third section stays but loses the options without a
    // value, without a title and with an integer value, which leaves "good".
    Write("Broken",
          "<array><dict><key>opts</key><string>x</string></dict><string>odd</string>"
          "<dict><key>opts</key><array><dict><key>desc</key><string>No value</string></dict>"
          "<dict><key>value</key><string>v</string></dict>"
          "<dict><key>desc</key><string>Number</string><key>value</key><integer>4</integer></dict>"
          "<dict><key>desc</key><string>Good</string><key>value</key><string>good</string></dict>"
          "</array></dict></array>");
    std::ofstream(resources.path() / "Garbage.plist") << "\x01\x02 not a plist";
    auto row = ui::View::Make<TextChoice>("t", "K", std::weak_ptr<SettingsCellDelegate>());
    // "Missing" is never written, "NotAList" has a dictionary at its root and "Garbage" is not a
    // plist. Each must leave the row without sections and log exactly one warning that contains
    // the list's name. Refreshing a row without sections must then still work and show "-".
    for (const char* name : {"Missing", "NotAList", "Garbage"}) {
        warnings.clear();
        row->LoadOptions(name);
        EXPECT_TRUE(row->Sections.empty()) << name;
        ASSERT_EQ(warnings.size(), 1u) << name;
        EXPECT_NE(warnings[0].find(name), std::string::npos);
        row->Refresh();
        EXPECT_EQ(Shown(*row), "-");
    }
    warnings.clear();
    row->LoadOptions("Broken");
    ASSERT_EQ(row->Sections.size(), 1u);
    ASSERT_EQ(row->Sections[0]->Options.size(), 1u);
    EXPECT_EQ(row->Sections[0]->Options[0].value, "good");
    EXPECT_EQ(warnings.size(), 5u);  // two bad sections, three bad options
}

TEST_F(SettingsRowsTest, ChoosingStoresRefreshesTellsRunsAndAnswersTrue) {
    auto row = Capacity(delegate);
    auto log = delegate->log;
    // Reads the row's label from inside the delegate call. The entry "shown 250 lines" therefore
    // proves that the value was stored and the row refreshed before the delegate was told; the
    // row's own closure runs last.
    delegate->onChanged = [&] { log->push_back("shown " + Shown(*row)); };
    row->CustomOnChanged = [log](const std::int64_t& v) {
        log->push_back("closure " + std::to_string(v));
    };
    EXPECT_TRUE(row->StoreChoice(250));
    EXPECT_EQ(Defaults().Integer("TapeMaxSize"), 250);
    EXPECT_EQ(*log, (std::vector<std::string>{"delegate", "shown 250 lines", "closure 250"}));
}

TEST_F(SettingsRowsTest, ImageRowsShowAPreviewOrTheTitle) {
    auto icon = ui::View::Make<SettingsImageChoiceCell>("App Icon", "AppIcon",
                                                        std::weak_ptr<SettingsCellDelegate>());
    icon->LoadOptions("AppIconsList");
    icon->Source = SettingsImageChoiceCell::SourceType::kAppIcons;
    // Only the icon row asks for its preview as an image, so it shows a picture and no text. The
    // theme row leaves this unset and shows the title "Graphite" without a picture.
    icon->PreviewAsImage = true;
    auto theme = ui::View::Make<SettingsImageChoiceCell>("Theme", "Theme",
                                                         std::weak_ptr<SettingsCellDelegate>());
    theme->LoadOptions("ThemesList");
    theme->Source = SettingsImageChoiceCell::SourceType::kThemes;
    Defaults().Set("AppIcon", "ocean");
    Defaults().Set("Theme", "graphite");
    Show({icon, theme});
    EXPECT_EQ(Shown(*icon), "");
    ASSERT_TRUE(icon->Preview->Image());
    EXPECT_EQ(icon->Preview->Image()->Name(), "AlternateIconsThumb/ocean");
    EXPECT_EQ(Shown(*theme), "Graphite");
    EXPECT_FALSE(theme->Preview->Image());
    // 10 points inside the content view after a refresh, vertically centred, 30 × 30.
    gfx::Rect preview = icon->Preview->Frame();
    EXPECT_DOUBLE_EQ(preview.MaxX(), icon->ContentView()->Frame().MaxX() - 10);
    EXPECT_DOUBLE_EQ(preview.Width(), 30);
    EXPECT_DOUBLE_EQ(preview.Center().y, icon->Bounds().Height() / 2);
    // An empty name has no picture, and the refresh must also clear the one left from "ocean".
    Defaults().Set("AppIcon", "");
    icon->Refresh();
    EXPECT_FALSE(icon->Preview->Image());
    // Stored as a string.
    EXPECT_TRUE(icon->StoreChoice("graphite"));
    EXPECT_EQ(Defaults().String("AppIcon"), "graphite");
    // A name without a picture gives null rather than a placeholder, both for themes and for
    // plainly named images.
    EXPECT_EQ(SettingsImageChoiceCell::PreviewImage("nothing",
                                                    SettingsImageChoiceCell::SourceType::kThemes),
              nullptr);
    EXPECT_EQ(SettingsImageChoiceCell::PreviewImage("nothing",
                                                    SettingsImageChoiceCell::SourceType::kNamed),
              nullptr);
}

// ---- The list screens ----

class ListTest : public SettingsRowsTest {
  protected:
    using List = SettingsListViewController<std::string>;
    using Section = ChoiceOptSection<std::string>;
    // Each option has a description and the section has a footer of its own, so a test can tell
    // which of the two a footer view is showing.
    std::shared_ptr<Section> Modes() {
        auto s = std::make_shared<Section>("", "own footer");
        s->Append("Automatic", "default", "Follows the system.");
        s->Append("Light", "light", "Always light.");
        s->Append("Dark", "dark", "Always dark.");
        return s;
    }
    // The options have no descriptions, so choosing one makes the sections fall back to their own
    // footers.
    std::shared_ptr<Section> Plain(const std::string& footer) {
        auto s = std::make_shared<Section>("Header", footer);
        s->Append("Left", "left");
        s->Append("Right", "right");
        return s;
    }
    // Replaces the list, its navigation controller and the table together, so Footer, Checked and
    // TapRow act on the screen shown last. The turn is run before the table is fetched, and a test
    // may call this more than once.
    void ShowList(std::shared_ptr<List> l) {
        list = std::move(l);
        nav = std::make_shared<ui::NavigationController>(list);
        host.SetRootViewController(nav);
        host.RunTurn();
        table = list->GetTableView();
    }
    std::string Footer(int s) {
        auto f = table->FooterView(s);
        return f ? f->Text() : "";
    }
    // Also false when the table has no cell at that position, so a false result alone does not
    // prove that the row is there.
    bool Checked(int s, int r) {
        auto c = table->CellForRow({s, r});
        return c && c->GetAccessoryType() == ui::TableViewCell::AccessoryType::kCheckmark;
    }
    // Taps the middle of the row through the host, so the choice takes the same path as a real
    // touch. The centre is in the table's coordinates and has to be converted first.
    void TapRow(int s, int r) {
        gfx::Rect rect = table->RectForRow({s, r});
        host.Tap(table->ConvertPointTo(rect.Center(), nullptr));
    }
    std::shared_ptr<List> list;
    std::shared_ptr<ui::TableView> table;
    std::vector<std::string> asked;
};

TEST_F(ListTest, NoCurrentValueShowsNoCheckmarkAndNoFooters) {
    ShowList(std::make_shared<List>(List::SectionList{Modes(), Plain("F")}, std::nullopt, nullptr));
    // Section -1 means that nothing is chosen. In that state the sections' own footers, "own
    // footer" and "F", stay hidden too.
    EXPECT_EQ(list->Current, (List::Position{-1, 0}));
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(Checked(0, r));
    EXPECT_EQ(Footer(0), "");
    EXPECT_EQ(Footer(1), "");
    EXPECT_EQ(table->HeaderView(1)->Text(), "Header");
    EXPECT_EQ(table->CellForRow({0, 1})->AccessibilityIdentifier(), "settings.list.0.1");
}

TEST_F(ListTest, DescriptionsFollowTheTapsAndOwnFootersShowWithoutThem) {
    // The closure records each value it is asked about and accepts it, so `asked` shows which taps
    // got as far as a choice.
    ShowList(std::make_shared<List>(List::SectionList{Modes(), Plain("F")}, "light",
                                    [this](const std::string& v) {
                                        asked.push_back(v);
                                        return true;
                                    }));
    EXPECT_TRUE(Checked(0, 1));
    EXPECT_EQ(Footer(0), "Always light.");
    EXPECT_EQ(Footer(1), "Always light.");  // every section shows the description
    TapRow(0, 1);                           // the current one: nothing asked
    EXPECT_TRUE(asked.empty());
    TapRow(0, 2);
    EXPECT_EQ(asked, (std::vector<std::string>{"dark"}));
    EXPECT_TRUE(Checked(0, 2));
    EXPECT_FALSE(Checked(0, 1));
    EXPECT_EQ(Footer(0), "Always dark.");
    TapRow(1, 0);  // no description: the sections' own footers
    EXPECT_EQ(Footer(0), "own footer");
    EXPECT_EQ(Footer(1), "F");
    EXPECT_EQ(list->Current, (List::Position{1, 0}));
}

TEST_F(ListTest, ARefusedChoiceMovesNothingAndNoClosureMovesFreely) {
    // The closure's answer decides: on false, both the checkmark and Current stay at "left". A
    // null closure counts as consent, so the second list moves to "right".
    ShowList(std::make_shared<List>(List::SectionList{Plain("")}, "left",
                                    [](const std::string&) { return false; }));
    TapRow(0, 1);
    EXPECT_TRUE(Checked(0, 0));
    EXPECT_EQ(list->Current, (List::Position{0, 0}));
    ShowList(std::make_shared<List>(List::SectionList{Plain("")}, "left", nullptr));
    TapRow(0, 1);
    EXPECT_TRUE(Checked(0, 1));
    EXPECT_FALSE(Checked(0, 0));
}

TEST_F(ListTest, AValueNoOptionHasMarksNothingAndEveryOptionCanBeChosen) {
    // The row's value is 500 lines: no option.
    Defaults().Set("TapeMaxSize", std::int64_t{500});
    auto row = Capacity();
    row->Refresh();
    EXPECT_EQ(Shown(*row), "-");
    using IntList = SettingsListViewController<std::int64_t>;
    // The closure holds the row by shared pointer, so a choice in the list is stored and shown by
    // the same row that supplied the sections.
    auto intList =
        std::make_shared<IntList>(row->Sections, row->CurrentValue(),
                                  [row](const std::int64_t& v) { return row->StoreChoice(v); });
    EXPECT_EQ(intList->Current, (IntList::Position{-1, 0}));
    // ShowList takes lists of text values only, so its steps are repeated for the integer list.
    // `table` must be set by hand, or the helpers would not look at this screen.
    nav = std::make_shared<ui::NavigationController>(intList);
    host.SetRootViewController(nav);
    host.RunTurn();
    table = intList->GetTableView();
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(Checked(0, r));
    EXPECT_EQ(Footer(0), "");
    // The tapped row is 0, the same row number as in the unset position {-1, 0}. The tap must
    // still count as a new choice and store 100.
    TapRow(0, 0);
    EXPECT_EQ(Defaults().Integer("TapeMaxSize"), 100);
    EXPECT_TRUE(Checked(0, 0));
    EXPECT_EQ(Shown(*row), "100 lines");

    // An empty first section and a value that is nowhere.
    auto empty = std::make_shared<Section>("", "");
    // The empty section keeps its index, so "Right" is at {1, 1}. Neither the missing options nor
    // the unknown value "up" may lead to a checkmark or a footer.
    ShowList(std::make_shared<List>(List::SectionList{empty, Plain("F")}, "up", nullptr));
    EXPECT_EQ(list->Current, (List::Position{-1, 0}));
    EXPECT_EQ(Footer(1), "");
    TapRow(1, 1);
    EXPECT_TRUE(Checked(1, 1));
}

TEST_F(ListTest, InfoListsShowValuesAndIgnoreTaps) {
    auto info = ui::View::Make<SettingsInfoGroupCell>("Stylus Details", "",
                                                      std::weak_ptr<SettingsCellDelegate>());
    info->Sections[0]->Append("Model", "Test Model");
    info->Sections[0]->Append("Name", "Tess");
    Show({info});
    host.Tap(CentreOf(info));
    // Lets time pass after the tap, so the pushed list is in place before its cells are measured
    // and tapped.
    host.Advance(0.4);
    auto pushed = std::dynamic_pointer_cast<List>(nav->TopViewController());
    ASSERT_TRUE(pushed);
    EXPECT_TRUE(pushed->InfoOnly);
    EXPECT_EQ(pushed->Title(), "Stylus Details");
    table = pushed->GetTableView();
    auto cell = table->CellForRow({0, 1});
    EXPECT_EQ(cell->SecondaryTextLabel()->Text(), "Tess");
    // The value has to start to the right of where the title ends, so the two texts do not
    // overlap.
    EXPECT_GT(cell->SecondaryTextLabel()->Frame().MinX(), cell->TextLabel()->Frame().MaxX());
    TapRow(0, 1);
    EXPECT_FALSE(Checked(0, 1));
    EXPECT_EQ(Footer(0), "");
    // An ordinary list shows no values.
    ShowList(std::make_shared<List>(List::SectionList{Plain("")}, "left", nullptr));
    // The label exists in ordinary lists as well but is hidden there, so its visibility is what
    // sets the two kinds of list apart.
    EXPECT_TRUE(table->CellForRow({0, 0})->SecondaryTextLabel()->IsHidden());
}

TEST_F(ListTest, ImageListsShowEachOptionsPictureAndCellsTakeTheThemeTint) {
    auto section = std::make_shared<Section>("", "");
    section->Append("Default", "default");
    // No theme picture exists for this value; its row must still appear, only without an image.
    section->Append("Missing", "missing");
    auto images = std::make_shared<SettingsImageListViewController>(
        SettingsImageChoiceCell::SourceType::kThemes, List::SectionList{section}, "default",
        nullptr);
    ShowList(images);
    auto first = table->CellForRow({0, 0});
    ASSERT_TRUE(first->ContentConfiguration()->image);
    EXPECT_EQ(first->ContentConfiguration()->image->Name(), "Themes/default/Icon");
    EXPECT_FALSE(table->CellForRow({0, 1})->ContentConfiguration()->image);
    // The list was opened with "default" as its current value, and the cell's tint is expected to
    // be that theme's "AppTextHl" colour.
    EXPECT_EQ(first->TintColor(), controls::ThemeColor("AppTextHl", "default"));
}

TEST_F(SettingsRowsTest, AChoiceRowPushesItsListTitledAndTheChoiceShowsWhenBack) {
    auto row = Capacity(delegate);
    Show({row});
    host.Tap(CentreOf(row));
    host.Advance(0.4);
    auto list = std::dynamic_pointer_cast<SettingsListViewController<std::int64_t>>(
        nav->TopViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Title(), "Capacity");
    auto table = list->GetTableView();
    // Row 2 is "Unlimited", so the tap stores 0. Nothing here navigates back: the row's label is
    // expected to change with the tap itself.
    host.Tap(table->ConvertPointTo(table->RectForRow({0, 2}).Center(), nullptr));
    EXPECT_EQ(Defaults().Integer("TapeMaxSize"), 0);
    EXPECT_EQ(Shown(*row), "Unlimited");
    // One choice must tell the delegate exactly once, and opening the list must not tell it at
    // all.
    EXPECT_EQ(*delegate->log, (std::vector<std::string>{"delegate"}));
}

}  // namespace
}  // namespace settings::testing
