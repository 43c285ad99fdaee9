/*
 * Builds the settings once, as sections of ready-made row objects in Def, and serves the table
 * from them. Hiding a row only flips a flag in its section, so rows keep their raw places, while
 * the table counts shown rows alone; CellAt translates between the two. A reported change goes
 * through OnCellChanged to the settings store, and rows with a further effect, such as the theme,
 * the app icon and fixed decimals, add their own callback. The help rows close the settings first
 * and then present on the main screen's controller.
 */
#include "app/settings/SettingsViewController.h"

#include <cstdint>

#include "app/controls/MainScreen.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsAdonitController.h"
#include "app/settings/SettingsButtonCell.h"
#include "app/settings/SettingsChoiceCell.h"
#include "app/settings/SettingsCustomSubmenuCell.h"
#include "app/settings/SettingsImageChoiceCell.h"
#include "app/settings/SettingsNumericCell.h"
#include "app/settings/SettingsSwitchCell.h"
#include "app/settings/WhatsNew.h"
#include "platform/core/Bundle.h"
#include "platform/core/Localization.h"
#include "platform/core/StringFormat.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"

namespace settings {

namespace {

using core::Localization;

std::string Item(const char* text) {
    return Localization::Tr(text, "setting item");
}

// Makes a row of kind T and names it and its parts for the automation script.
template <typename T>
std::shared_ptr<T> MakeRow(const char* title, const std::string& key,
                           const std::weak_ptr<SettingsCellDelegate>& delegate,
                           const std::string& id) {
    // The title is translated here, so callers pass the source text; the key goes to the row
    // unchanged.
    auto row = ui::View::Make<T>(Item(title), key, delegate);
    row->SetAccessibilityIdentifier(id);
    return row;
}

std::string RowId(const std::string& key) {
    return "settings.row." + key;
}

}  // namespace

SettingsViewController::SettingsViewController()
    : TableViewController(ui::TableView::Style::kGrouped) {}

SettingsViewController::~SettingsViewController() = default;

std::shared_ptr<SettingsViewController> SettingsViewController::Make() {
    // The constructor is protected, out of reach of make_shared, hence the plain new. Build must
    // wait until the shared pointer exists: it calls shared_from_this, which throws while no
    // shared pointer owns the object, as would be the case inside the constructor.
    auto screen = std::shared_ptr<SettingsViewController>(new SettingsViewController());
    screen->Build();
    return screen;
}

template <typename F>
std::function<void()> SettingsViewController::Weakly(F f) {
    // The action ends up in a row, the row in Def and Def in the screen, so a strong pointer here
    // would close a cycle and the screen would never be freed.
    std::weak_ptr<SettingsViewController> weak =
        std::static_pointer_cast<SettingsViewController>(shared_from_this());
    return [weak, f] {
        // The locked pointer keeps the screen alive until f returns, which matters because the
        // help actions dismiss the screen while they run. Once the screen is gone the action does
        // nothing.
        if (auto screen = weak.lock()) f(*screen);
    };
}

void SettingsViewController::Build() {
    // Emptied first, so that a second call would rebuild the sections instead of adding them
    // twice.
    Def.clear();
    // A strong pointer for the length of this call only. The rows and their callbacks get the two
    // weak ones made from it, for the same reason as in Weakly.
    auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    std::weak_ptr<SettingsCellDelegate> delegate = self;
    std::weak_ptr<SettingsViewController> weak = self;
    using Choice = SettingsChoiceCell<std::string>;

    // ---- Appearance ----
    auto theme = MakeRow<SettingsImageChoiceCell>("Theme", "Theme", delegate, RowId("Theme"));
    theme->LoadOptions("ThemesList");
    theme->Source = SettingsImageChoiceCell::SourceType::kThemes;
    theme->PreviewAsImage = false;
    // The theme can be picked on a list pushed above this screen, so the whole navigation stack is
    // recoloured and not just the table.
    theme->CustomOnChanged = [weak](const std::string&) {
        if (auto s = weak.lock()) s->RecolorNavigationStack();
    };

    // The stored key is "Appearance", although the row's title is "Theme Mode". Each option below
    // has a shown text, the value that is stored and an explanation; the stored values are not
    // translated and must stay the same in every language.
    auto mode = MakeRow<Choice>("Theme Mode", "Appearance", delegate, RowId("Appearance"));
    const char* kMode = "settings - Appearance";
    mode->Sections[0]->Append(
        Localization::Tr("Automatic", kMode), "default",
        Localization::Tr("The app is switched automatically between light and dark mode to "
                         "match your system appearance settings.",
                         kMode));
    mode->Sections[0]->Append(
        Localization::Tr("Light", kMode), "light",
        Localization::Tr("The app is displayed always in light mode regardless of your system "
                         "appearance settings.",
                         kMode));
    mode->Sections[0]->Append(
        Localization::Tr("Dark", kMode), "dark",
        Localization::Tr("The app is displayed always in dark mode regardless of your system "
                         "appearance settings.",
                         kMode));

    auto icon = MakeRow<SettingsImageChoiceCell>("App Icon", "AppIcon", delegate, RowId("AppIcon"));
    icon->LoadOptions("AppIconsList");
    icon->Source = SettingsImageChoiceCell::SourceType::kAppIcons;
    icon->PreviewAsImage = true;
    icon->CustomOnChanged = [weak](const std::string& value) {
        if (auto s = weak.lock()) s->SetAppIcon(value);
    };

    auto sounds = MakeRow<Choice>("Sounds", "Sounds", delegate, RowId("Sounds"));
    sounds->LoadOptions("SoundGroupsList");

    auto haptics = MakeRow<Choice>("Haptics", "Haptics", delegate, RowId("Haptics"));
    const char* kHaptics = "settings - Haptics";
    // The levels are stored as the texts "0", "1" and "2", because Choice is the string kind of
    // choice row; code that reads them must not expect integers.
    haptics->Sections[0]->Append(Localization::Tr("None", kHaptics), "0");
    haptics->Sections[0]->Append(Localization::Tr("Mild", kHaptics), "1");
    haptics->Sections[0]->Append(Localization::Tr("Intense", kHaptics), "2");
    haptics->SetSectionTexts(0, "",
                             Localization::Tr("Haptic feedback needs a device that can vibrate.",
                                              "settings item haptics note"));

    // Row order is part of the logic: the visibility calls further down address rows by their raw
    // index, for example haptics as row 4 of section 0. Adding or moving a row means adjusting
    // those numbers.
    Def.emplace_back(
        Item("Appearance"), std::nullopt,
        std::vector<std::shared_ptr<SettingsCell>>{theme, mode, icon, sounds, haptics});

    // ---- Calculator ----
    auto fixed = MakeRow<SettingsSwitchCell>("Fixed Decimals", "FixedDecimals", delegate,
                                             RowId("FixedDecimals"));
    // Runs after the switch row has stored the new value and told its delegate; it only has to
    // show or hide the two rows that depend on it.
    fixed->CustomOnChanged = [weak](bool on) {
        if (auto s = weak.lock()) s->SetFixedDecimalsRows(on);
    };
    auto decimals = MakeRow<SettingsNumericCell>("Decimals", "RoundTo", delegate, RowId("RoundTo"));
    // The number of decimals runs from 0 to 5. The lower end is a real choice with a wording of
    // its own, set through ZeroDesc.
    decimals->Stepper->SetMinimum(0);
    decimals->Stepper->SetMaximum(5);
    decimals->ZeroDesc = Localization::Tr("Rounded", "setting zero decimals");
    auto rounding =
        MakeRow<Choice>("Decimal Rounding", "RoundingType", delegate, RowId("RoundingType"));
    const char* kRounding = "settings - Decimal rounding";
    rounding->Sections[0]->Append(Localization::Tr("Mathematical", kRounding), "math");
    rounding->Sections[0]->Append(Localization::Tr("Up", kRounding), "up");
    rounding->Sections[0]->Append(Localization::Tr("Down", kRounding), "down");
    auto landscape =
        MakeRow<Choice>("Landscape Mode", "LandscapeMode", delegate, RowId("LandscapeMode"));
    landscape->Sections[0]->Append(Localization::Tr("Scientific", "settings - Landscape Mode"),
                                   "sci");
    landscape->Sections[0]->Append(Localization::Tr("Tape", "settings - Lanscape Mode"), "tape");
    // Raw indices used later: decimals 1, rounding 2 and landscape 3. SetFixedDecimalsRows relies
    // on the first two for as long as the screen lives.
    Def.emplace_back(
        Item("Calculator"), std::nullopt,
        std::vector<std::shared_ptr<SettingsCell>>{fixed, decimals, rounding, landscape});

    // ---- Tape ----
    auto capacity = MakeRow<SettingsChoiceCell<std::int64_t>>("Capacity", "TapeMaxSize", delegate,
                                                              RowId("TapeMaxSize"));
    const char* kCapacity = "settings - Tape capacity";
    capacity->Sections[0]->Append(Localization::Tr("100 lines", kCapacity), 100);
    capacity->Sections[0]->Append(Localization::Tr("250 lines", kCapacity), 250);
    // 0 stands for no limit, not for an empty tape, so a reader of this key has to test for it
    // before using the value as a maximum.
    capacity->Sections[0]->Append(Localization::Tr("Unlimited", kCapacity), 0);
    capacity->SetSectionTexts(
        0, "",
        Localization::Tr("Larger tape capacity can slightly affect the app performance on older "
                         "computers.",
                         "setting item tape sizes footer"));
    auto scrollable = MakeRow<SettingsSwitchCell>("Scroll Above Calculator", "TapeAlwaysScrollable",
                                                  delegate, RowId("TapeAlwaysScrollable"));
    auto aside = MakeRow<Choice>("Side Tape Position", "AsideTapePosition", delegate,
                                 RowId("AsideTapePosition"));
    const char* kAside = "settings - Side Tape Position";
    aside->Sections[0]->Append(Localization::Tr("Left", kAside), "left");
    aside->Sections[0]->Append(Localization::Tr("Right", kAside), "right");
    Def.emplace_back(Item("Tape"), std::nullopt,
                     std::vector<std::shared_ptr<SettingsCell>>{capacity, scrollable, aside});

    // ---- HELP ----
    auto intro =
        MakeRow<SettingsButtonCell>("Calculator Tips & Tricks", "_", {}, "settings.row.help.intro");
    // The help rows have no delegate and carry an action instead, so selecting one does not go
    // through OnCellChanged.
    intro->Action = Weakly([](SettingsViewController& s) {
        s.CloseAndShow([](ui::ViewController& main) { WhatsNew::ShowIntro(main); });
    });
    auto tutorial = MakeRow<SettingsButtonCell>("ScribblePad Tips & Tricks", "_", {},
                                                "settings.row.help.scribblepad");
    tutorial->Action = Weakly([](SettingsViewController& s) { s.CloseAndShowScribbleTutorial(); });
    auto news = MakeRow<SettingsButtonCell>("What's New", "_", {}, "settings.row.help.whatsnew");
    news->Action = Weakly([](SettingsViewController& s) {
        s.CloseAndShow([](ui::ViewController& main) { WhatsNew::ShowNewInVersion(main); });
    });
    Def.emplace_back(Item("HELP"),
                     core::StringFormat::Apply(Localization::Tr("Version %@", "setting item info"),
                                               {core::Bundle::ShortVersion()}),
                     std::vector<std::shared_ptr<SettingsCell>>{intro, tutorial, news});

    // Rows that follow "Fixed Decimals", and rows that depend on the device.
    bool fixedOn = core::UserDefaults::Standard().Bool("FixedDecimals");
    // The starting state comes from the stored value; later flips arrive through
    // SetFixedDecimalsRows. With fixed decimals off, two of the four rows are hidden, and
    // SetCellVisible ignores repeats, so the count of hidden rows stays right however often it is
    // called.
    Def[1].SetCellVisible(fixedOn, 1);
    Def[1].SetCellVisible(fixedOn, 2);
    ui::Idiom idiom = ui::Application::DeviceIdiom();
    if (idiom == ui::Idiom::kPhone) {
        // Stays 0 when there is no application object, which then hides the row below just as on a
        // phone without a bottom inset.
        double bottom = 0;
        if (auto* app = ui::Application::Shared())
            bottom = app->GetWindow().WindowSafeAreaInsets().bottom;
        // Row 1 of the tape section, scrolling above the calculator, is kept only on phones whose
        // window has a bottom safe area of more than 2: an inset of 34 keeps it, an inset of 0
        // hides it.
        if (bottom <= 2) Def[2].SetCellVisible(false, 1);
    }
    if (idiom == ui::Idiom::kTablet) Def[0].SetCellVisible(false, 4);
    if (idiom != ui::Idiom::kTablet) {
        // Section 3 is still HELP at this point, since nothing has been inserted before it; row 1
        // is the scribble pad tutorial. Other devices than tablets are finished here with four
        // sections, so anything meant for them has to come before this return.
        Def[3].SetCellVisible(false, 1);
        return;
    }
    // Hides the landscape mode row on tablets. The insertions below start at index 3, so section 1
    // remains the calculator section.
    Def[1].SetCellVisible(false, 3);

    // ---- Scribble Pad and Stylus (tablet) ----
    auto stroke = MakeRow<SettingsChoiceCell<float>>("Stroke", "ScribblePadPenThickness", delegate,
                                                     RowId("ScribblePadPenThickness"));
    const char* kStroke = "settings - Scribble Pad Pen Thickness";
    stroke->Sections[0]->Append(Localization::Tr("Thin", kStroke), 0.1f);
    stroke->Sections[0]->Append(Localization::Tr("Normal", kStroke), 2.0f);
    stroke->Sections[0]->Append(Localization::Tr("Thick", kStroke), 5.0f);
    auto background = MakeRow<SettingsSwitchCell>("Export Image With Background",
                                                  "ScribblePadExportImageWithBackground", delegate,
                                                  RowId("ScribblePadExportImageWithBackground"));
    auto position = MakeRow<Choice>("Scribble Pad Position", "ScribblePadPosition", delegate,
                                    RowId("ScribblePadPosition"));
    const char* kPosition = "settings - Scribble Pad Position";
    position->Sections[0]->Append(Localization::Tr("Left", kPosition), "left");
    position->Sections[0]->Append(Localization::Tr("Right", kPosition), "right");
    // Goes between Tape and HELP, which moves from index 3 to 4.
    Def.insert(Def.begin() + 3, SettingsSection(Item("Scribble Pad"), std::nullopt,
                                                std::vector<std::shared_ptr<SettingsCell>>{
                                                    stroke, background, position}));

    auto stylus =
        MakeRow<SettingsCustomSubmenuCell>("LAMY & Adonit", "", {}, "settings.row.stylus");
    stylus->SetAccessoryType(ui::TableViewCell::AccessoryType::kDisclosureIndicator);
    // Captures nothing, so it adds no tie to the screen, and it makes a new stylus page on each
    // call.
    stylus->ctrlFactory = [] {
        return SettingsCustomSubmenuCell::Page::Of(std::make_shared<SettingsAdonitController>());
    };
    // Inserted at the same index as the section before it, and so ends up above it. The final
    // tablet order is Appearance, Calculator, Tape, Stylus, Scribble Pad, HELP; sections 0 to 2
    // have not moved.
    Def.insert(Def.begin() + 3,
               SettingsSection(Item("Stylus"), std::nullopt,
                               std::vector<std::shared_ptr<SettingsCell>>{stylus}));
}

void SettingsViewController::ViewDidLoad() {
    TableViewController::ViewDidLoad();
    GetTableView()->SetAccessibilityIdentifier("settings.table");
}

// ---- Table ----

int SettingsViewController::NumberOfSections(ui::TableView&) {
    return static_cast<int>(Def.size());
}

// Counts by subtraction and so depends on InvisibleCellsCount matching the flags; change
// visibility through SetCellVisible and not by writing to VisibleCells. A section index out of
// range counts as empty.
int SettingsViewController::VisibleRowCount(int section) const {
    if (section < 0 || section >= static_cast<int>(Def.size())) return 0;
    const auto& s = Def[section];
    return static_cast<int>(s.Cells.size()) - s.InvisibleCellsCount;
}

int SettingsViewController::NumberOfRows(ui::TableView&, int section) {
    return VisibleRowCount(section);
}

// Turns the table's row number, which counts shown rows only, into a row object. With flags shown,
// hidden, hidden, shown, row 0 is the first cell and row 1 is the fourth: the loop skips the
// hidden ones without advancing the counter. A row number past the last shown row gives null.
std::shared_ptr<SettingsCell> SettingsViewController::CellAt(const ui::IndexPath& path) const {
    if (path.section < 0 || path.section >= static_cast<int>(Def.size()) || path.row < 0)
        return nullptr;
    const auto& s = Def[path.section];
    int shown = -1;
    for (size_t i = 0; i < s.Cells.size(); ++i) {
        if (!s.VisibleCells[i]) continue;
        if (++shown == path.row) return s.Cells[i];
    }
    return nullptr;
}

std::shared_ptr<ui::TableViewCell> SettingsViewController::CellForRow(ui::TableView&,
                                                                      const ui::IndexPath& path) {
    auto cell = CellAt(path);
    if (!cell) return nullptr;
    // The table receives the row object held in Def, not a recycled cell, so the row is brought up
    // to date each time before it is handed out.
    cell->Refresh();
    // The parts of a row carry its name.
    const std::string& id = cell->AccessibilityIdentifier();
    // The fixed decimals switch, for one, becomes "settings.row.FixedDecimals.switch".
    if (auto* sw = dynamic_cast<SettingsSwitchCell*>(cell.get()))
        sw->Switch->SetAccessibilityIdentifier(id + ".switch");
    if (auto* num = dynamic_cast<SettingsNumericCell*>(cell.get()))
        num->Stepper->SetAccessibilityIdentifier(id + ".stepper");
    if (auto* image = dynamic_cast<SettingsImageChoiceCell*>(cell.get()))
        image->Preview->SetAccessibilityIdentifier(id + ".preview");
    return cell;
}

std::optional<std::string> SettingsViewController::TitleForHeader(ui::TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(Def.size())) return std::nullopt;
    return Def[section].Title;
}

std::optional<std::string> SettingsViewController::TitleForFooter(ui::TableView&, int section) {
    // An index out of range and a section without a footer both give no text.
    if (section < 0 || section >= static_cast<int>(Def.size())) return std::nullopt;
    return Def[section].Footer;
}

void SettingsViewController::DidSelectRow(ui::TableView& table, const ui::IndexPath& path) {
    // The row object decides what a tap does. A missing cell, or one of another kind, casts to
    // null and the tap is ignored.
    auto cell = std::dynamic_pointer_cast<SettingsCell>(table.CellForRow(path));
    if (cell) cell->OnSelected(*this);
}

// ---- Changes ----

void SettingsViewController::OnCellChanged() {
    AppSettings* store = AppSettings::Shared();
    // While the store is setting itself up, reported changes are dropped here; a switch row has
    // written its value to the defaults by then all the same.
    if (!store || store->settingUp) return;
    // Applies everything at once and queues one animated relayout.
    store->ApplySettingsLater();
}

void SettingsViewController::ApplyColors() {
    // Outside a navigation controller there is no bar to tint, but the rows are still recoloured.
    if (auto nav = GetNavigationController())
        nav->GetNavigationBar()->SetTintColor(
            controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
    // Hidden rows are included, so a row that is shown later already has the current colours.
    for (auto& section : Def)
        for (auto& cell : section.Cells) cell->ApplyColors();
}

void SettingsViewController::RecolorNavigationStack() {
    // This screen is itself on the stack and gets its colours through the same loop; controllers
    // that do not offer ApplyColors are passed over.
    auto nav = GetNavigationController();
    if (!nav) return;
    for (const auto& vc : nav->ViewControllers())
        if (auto colors = std::dynamic_pointer_cast<ColorUpdatableController>(vc))
            colors->ApplyColors();
}

void SettingsViewController::SetAppIcon(const std::string& value) {
    auto* app = ui::Application::Shared();
    if (!app || !ui::Application::SupportsAlternateIcons()) return;
    // An empty name asks for the standard icon. "primary" is only the option's stored value for
    // that case and must not be passed on as an icon name.
    std::optional<std::string> name;
    if (value != "primary") name = value;
    app->SetAlternateIconName(name, nullptr);
}

void SettingsViewController::SetFixedDecimalsRows(bool on) {
    // A derived screen may set sections of its own, so the calculator section is not taken for
    // granted.
    if (Def.size() < 2) return;
    Def[1].SetCellVisible(on, 1);
    Def[1].SetCellVisible(on, 2);
    // The number of rows has just changed, and the table has to ask for it again before it
    // requests cells by the new row numbers.
    GetTableView()->ReloadData();
}

void SettingsViewController::CloseAndShow(
    const std::function<void(ui::ViewController&)>& presenter) {
    // Looked up before closing, because the next screen must be presented by a controller that
    // stays, not by the settings that are going away.
    auto* main = controls::MainScreen::Shared();
    ui::ViewController* mainController = main ? main->GetViewController() : nullptr;
    // Inside a navigation controller the whole stack is dismissed, not just this page.
    if (auto nav = GetNavigationController()) {
        nav->Dismiss(true);
    } else {
        Dismiss(true);
    }
    // Presented while the settings still fade out.
    if (mainController) presenter(*mainController);
}

void SettingsViewController::CloseAndShowScribbleTutorial() {
    // The second argument forces the tutorial, so asking for it here works even when it has been
    // shown before.
    CloseAndShow([](ui::ViewController& main) { WhatsNew::ShowScribblePadTutorial(main, true); });
}

}  // namespace settings
