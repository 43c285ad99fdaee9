// Under German every text a user meets is German: the program walks its menus (the menu bar, the
// button menus, the number menus of the display and the tape), its settings pages, its alerts,
// the memory panel and its introductions once in English and once in German, and a text shown
// in both walks is English left untranslated, unless it is one of the few words both languages
// share. The English texts speak of the mouse, not the finger. Texts outside the walk are
// checked in the tables: every text the code hands to the translation has its German form.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include <sys/stat.h>

#include "app/controls/CalcButton.h"
#include "app/program/AppState.h"
#include "app/program/KeptAsideAlert.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/ScribblePadPage.h"
#include "platform/core/Bundle.h"
#include "platform/core/KeptAside.h"
#include "platform/core/StringFormat.h"
#include "platform/ink/DrawingCodec.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/app/AppFixture.h"
#include "tests/app/scribble/InkStore.h"

namespace {

using apptest::AppFixture;

constexpr int kF10 = 67, kRight = 79, kEscape = 41;

// Words and names written alike in English and German.
const std::set<std::string>& SameInBoth() {
    static const std::set<std::string> words = {
        "OK",  "PDF", "CSV", "Tallivo", "Name", "Normal", "Standard", "LAMY & Adonit",
        "Esc", "Alt", "F11", "AC",      "Num",  "Design", "Deg",      "Rad",
    };
    return words;
}

// A text is words when it has a Latin letter (ASCII, or Latin-1 and Latin Extended: "ä", "ß");
// "×", "π" and "•" are signs.
bool HasLetters(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (std::isalpha(c)) return true;
        if ((c == 0xC3 || c == 0xC4 || c == 0xC5) && i + 1 < text.size()) return true;
    }
    return false;
}

class GermanTexts : public AppFixture {
  protected:
    void TearDown() override {
        AppFixture::TearDown();
        core::Localization::OverrideLanguage(std::nullopt);
    }

    // Every text shown in the window now.
    void Collect(ui::View& view) {
        if (view.IsHidden() || view.Alpha() <= 0) return;
        // The keys' titles are mathematical notation, alike in every language.
        if (dynamic_cast<controls::CalcButton*>(&view)) return;
        auto add = [&](const std::string& text) {
            if (HasLetters(text)) texts_.insert(text);
        };
        if (auto* label = dynamic_cast<ui::Label*>(&view)) {
            const auto& attributed = label->AttributedText();
            add(attributed ? attributed->Text() : label->Text());
        }
        if (auto* field = dynamic_cast<ui::TextField*>(&view)) {
            add(field->Text());
            add(field->Placeholder());
        }
        for (const auto& s : view.Subviews()) Collect(*s);
    }
    void Collect() { Collect(host_->GetWindow()); }
    void Key(int usage) {
        if (HasFailure()) return;
        host_->KeyPress(usage);
        Run("wait 0.5");
    }
    // Script lines, then the texts; after a failure nothing more (one message, not a cascade).
    void Lines(const std::vector<std::string>& lines) {
        for (const auto& line : lines)
            if (!HasFailure()) Run(line);
        if (HasFailure()) return;
        Run("wait 0.8");
        Collect();
    }
    // Taps `button` until `shown` goes, collecting each page.
    void Pages(const std::string& shown, const std::string& button) {
        for (int i = 0; i < 12 && Find(shown); ++i) {
            Collect();
            RunAll({"tap " + button, "wait 0.8"});
        }
        EXPECT_FALSE(Find(shown)) << shown;
    }

    // The phone's settings button shows under the display once it is pulled down.
    void OpenSettings(bool tablet) {
        if (tablet) {
            Lines({"tap topbar.settings"});
        } else {
            Lines({"drag display 0 500 0.5", "wait 1.5", "tap cbox.settings"});
        }
    }
    // Whether the view is there and inside the settings' table as it is scrolled now.
    bool Shown(const std::string& id) {
        auto view = Find(id);
        auto table = Find("settings.table");
        if (!view || !table) return false;
        const gfx::Rect r = view->ConvertRectTo(view->Bounds(), nullptr);
        const gfx::Rect t = table->ConvertRectTo(table->Bounds(), nullptr);
        return r.MinY() >= t.MinY() && r.MaxY() <= t.MaxY();
    }
    // The settings: every row on every page reached from the first one, and each description
    // of the appearance modes.
    void Settings(bool tablet) {
        OpenSettings(tablet);
        Lines({"tap settings.row.FixedDecimals.switch"});
        std::vector<std::string> pages = {"Theme",         "Appearance",       "AppIcon",
                                          "Sounds",        "RoundingType",     "TapeMaxSize",
                                          "LandscapeMode", "AsideTapePosition"};
        if (tablet) {
            pages.insert(pages.end(), {"ScribblePadPenThickness", "ScribblePadPosition", "stylus"});
        } else {
            pages.push_back("Haptics");
        }
        for (const auto& page : pages) {
            const std::string row = "settings.row." + page;
            Lines({"scroll settings.table -3000"});
            for (int step = 0; step < 12 && !Shown(row); ++step)
                Lines({"scroll settings.table 80"});
            if (!Shown(row)) continue;  // not offered in this idiom
            Lines({"tap " + row});
            if (page == "Appearance")
                for (const char* mode : {"1", "2", "0"})
                    Lines({"tap settings.list.0." + std::string(mode)});
            if (Find("settings.list")) Lines({"scroll settings.list 2000"});
            Lines({"tap settings.back"});
        }
        Lines({"scroll settings.table -3000"});
        for (int step = 0; step < 16; ++step) Lines({"scroll settings.table 80"});
        Lines({"scroll settings.table -3000"});
        Lines({"tap settings.row.FixedDecimals.switch"});
        Lines({"tap settings.close"});
    }

    // The walk; its texts in `texts_`.
    void Walk(const std::string& language) {
        core::Localization::OverrideLanguage(language);
        texts_.clear();
        host::HostOptions tablet;
        tablet.size = {1024, 768};
        tablet.idiom = ui::Idiom::kTablet;
        Launch(tablet);

        // The pad's tutorial from its first-use picture.
        Lines({"tap scribblepad.tutorialoverlay"});
        Pages("tutorial", "tutorial.button");
        // The menu bar, each menu in turn.
        Key(kF10);
        for (int i = 0; i < 6; ++i) {
            Collect();
            Key(kRight);
        }
        Key(kEscape);
        // Button menus and the pad's note menu with its share submenu.
        Lines({"tap topbar.layout"});
        Key(kEscape);
        Lines({"tap scribblepad.tool.more"});
        Lines({"tap pagemenu.share"});
        Key(kEscape);
        Key(kEscape);
        // The memory panel, empty and not.
        Lines({"url sumvio://ui.openmem"});
        Key(kEscape);
        Lines({"type 42", "key ctrl+m", "url sumvio://ui.openmem"});
        Key(kEscape);
        // The side tape: its number menus, the export menu, the clear-tape alert.
        Lines({"tap topbar.layout", "wait 0.5", "tap layoutmenu.sidetape", "wait 1",
               "type 12+3=", "wait 1"});
        Lines({"longpress tape.row.0.0"});
        Key(kEscape);
        Lines({"longpress \"Display label\""});
        Key(kEscape);
        Lines({"tap cbox.export"});
        Key(kEscape);
        Lines({"tap cbox.cleartape"});
        Lines({"tap alert.Cancel"});
        // A paste that is no number.
        Lines({"paste abc"});
        Key(kEscape);
        // The settings, the introduction and what's new.
        Settings(true);
        if (HasFatalFailure()) return;
        Lines({"tap topbar.settings", "wait 0.5", "scroll settings.table 3000", "wait 0.5",
               "tap settings.row.help.intro"});
        Pages("whatsnew", "whatsnew.button");
        Lines({"tap topbar.settings", "wait 0.5", "scroll settings.table 3000", "wait 0.5",
               "tap settings.row.help.whatsnew"});
        Lines({"tap newinversion.close"});
        Quit();

        // The phone's own pages and rows.
        Launch(apptest::Phone());
        Settings(false);
        if (HasFatalFailure()) return;
        OpenSettings(false);
        Lines({"scroll settings.table 3000", "wait 0.5", "tap settings.row.help.intro"});
        Pages("whatsnew", "whatsnew.button");
        Quit();
    }

    std::set<std::string> texts_;
};

TEST_F(GermanTexts, NothingTheWalkShowsStaysEnglish) {
    Walk("en");
    ASSERT_FALSE(HasFailure());
    const std::set<std::string> english = texts_;
    StartOver();
    Walk("de");
    ASSERT_FALSE(HasFailure());
    const std::set<std::string> german = texts_;
    EXPECT_GT(english.size(), 120u) << "the walk saw too little";
    EXPECT_GT(german.size(), 120u) << "the walk saw too little";

    const std::string version = core::StringFormat::Apply(core::Localization::Tr("Version %@"),
                                                          {core::Bundle::ShortVersion()});
    std::vector<std::string> untranslated;
    for (const auto& text : german)
        if (english.count(text) && !SameInBoth().count(text) && text != version)
            untranslated.push_back(text);
    EXPECT_TRUE(untranslated.empty()) << [&] {
        std::string all;
        for (const auto& t : untranslated) all += "\n  " + t;
        return "English under German:" + all;
    }();
    // What the English texts ask for is what a desktop does: clicks and scrolling, no taps,
    // swipes or pinches.
    const std::regex touch(R"(\b(tap|taps|tapping|swipe|swipes|pinch)\b)", std::regex::icase);
    for (const auto& text : english) EXPECT_FALSE(std::regex_search(text, touch)) << text;
    // Some of what must be there.
    for (const char* text : {"Bearbeiten", "Ausschneiden", "Alles auswählen", "Ansicht",
                             "Wert kopieren", "Graphit", "Klassisch", "Strg+Rücktaste"})
        EXPECT_TRUE(german.count(text)) << text;
}

// The words of an alert's text, leaving out what is the user's or the system's: names and paths
// in quotes, the reason in brackets, file paths.
std::set<std::string> Words(const std::string& text) {
    static const std::regex own(R"(“[^”]*”|„[^“]*“|\([^)]*\)|\S*/\S*)");
    static const std::regex word(R"([A-Za-z]{3,})");
    const std::string ours = std::regex_replace(text, own, " ");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(ours.begin(), ours.end(), word);
         it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

// English words of `english` left in `german`.
std::vector<std::string> LeftInEnglish(const std::string& english, const std::string& german) {
    std::vector<std::string> left;
    const auto theirs = Words(german);
    for (const auto& w : Words(english))
        if (theirs.count(w) && !SameInBoth().count(w)) left.push_back(w);
    return left;
}

// The page store's alerts as a user meets them: at start (files kept aside and what came back of
// the notes, notes that cannot be opened), on a damaged note, and when another program deleted
// or changed the note drawn on. Each comes up in English and in German; a word of the English
// alert left in the German one is English left untranslated.
TEST_F(GermanTexts, ThePageStoresAlertsAreGerman) {
    namespace fs = std::filesystem;
    namespace st = scribble::testing;
    auto store = [] { return scribble::CalculatorModel::DefaultPath().value(); };
    auto notes = [&](int count) {
        fs::create_directories(store().parent_path());
        st::MakeInkStore(store(), count);
    };
    // The store's first b-tree page of ink zeroed: it is kept aside and its notes come back
    // without ink.
    auto damagedStore = [&] {
        notes(5);
        st::ZeroPageType(store(),
                         st::TablePages(store(), "ScribblePadPage_drawing", "leaf").front());
    };
    // Every note's ink in a form this build cannot read, stored by another program.
    auto unreadableInk = [&](const std::string& bytes) {
        std::string error;
        auto other = scribble::CalculatorModel::Open(store(), &error);
        ASSERT_TRUE(other) << error;
        scribble::CalcDatabase theirs(*other);
        theirs.UpdatePageCount();
        for (int i = 0; i < theirs.ScribblePadPageCount; ++i) theirs.PageAt(i)->SetDrawing(bytes);
        ASSERT_TRUE(theirs.Context().Save(&error)) << error;
    };
    auto draw = [&] {
        CloseScribblePadFirstUse();
        Run("tap scribblepad.tool.ink");
        auto canvas = Find("scribblepad.canvas");
        ASSERT_TRUE(canvas);
        auto at = [&](gfx::Point p) { return canvas->ConvertPointTo(p, &host_->GetWindow()); };
        host_->MouseDown(at({80, 130}));
        host_->Advance(1.0 / 60);
        host_->MouseMove(at({120, 190}));
        host_->MouseUp(at({120, 190}));
        host_->Advance(0.3);
    };
    struct Case {
        const char* what;
        std::function<void()> before;  // on the files
        std::function<void()> after;   // in the program, once launched
    };
    const std::vector<Case> cases = {
        {"the store kept aside", damagedStore, {}},
        {"the store and the state file kept aside",
         [&] {
             damagedStore();
             auto state = program::AppState::Location().value();
             fs::create_directories(state.parent_path());
             ASSERT_EQ(::mkfifo(state.c_str(), 0600), 0);
         },
         {}},
        {"the notes cannot be opened",
         [&] {
             fs::create_directories(home_.path() / "data");
             std::ofstream(home_.path() / "data/tallivo") << "not a folder";
         },
         {}},
        {"a damaged note",
         [&] {
             notes(3);
             unreadableInk("42");
         },
         {}},
        {"a note another program deleted", [&] { notes(3); },
         [&] {
             draw();
             std::string error;
             auto other = scribble::CalculatorModel::Open(store(), &error);
             ASSERT_TRUE(other) << error;
             scribble::CalcDatabase theirs(*other);
             theirs.UpdatePageCount();
             // The note shown, as its counter says ("2 of 3").
             auto counter = std::dynamic_pointer_cast<ui::Button>(Find("scribblepad.counter"));
             ASSERT_TRUE(counter);
             theirs.DeletePage(theirs.PageAt(std::stoi(counter->CurrentTitle()) - 1));
         }},
        {"a note another program changed", [&] { notes(3); },
         [&] {
             draw();
             unreadableInk(std::string("TLVI\x02\x01 newer format"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown[2];
        for (int k = 0; k < 2; ++k) {
            core::Localization::OverrideLanguage(k == 0 ? "en" : "de");
            c.before();
            core::KeptAside::Take();
            host::HostOptions tablet;
            tablet.size = {1024, 768};
            tablet.idiom = ui::Idiom::kTablet;
            Launch(tablet);
            Run("wait 0.5");
            if (c.after) c.after();
            // The ink is saved off the main thread a while after the last stroke.
            std::shared_ptr<ui::AlertController> alert;
            for (int i = 0; i < 40 && !alert; ++i) {
                Run("wait 0.25");
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                for (auto p = Screen().PresentedViewController(); p;
                     p = p->PresentedViewController())
                    if (auto a = std::dynamic_pointer_cast<ui::AlertController>(p)) alert = a;
            }
            ASSERT_TRUE(alert) << "no alert";
            shown[k] = alert->Title() + "\n" + alert->Message();
            for (const auto& action : alert->Actions()) shown[k] += "\n" + action->Title();
            StartOver();
        }
        const auto left = LeftInEnglish(shown[0], shown[1]);
        EXPECT_TRUE(left.empty()) << shown[0] << "\n---\n" << shown[1];
    }
}

// What came back of a kept store's notes, in every combination, in German.
TEST(GermanTables, TheRecoveredNotesAreToldInGerman) {
    const int64_t counts[][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 0, 0}, {1, 0, 1, 0},
                                 {1, 0, 0, 0}, {5, 5, 5, 5}, {5, 5, 0, 0}, {5, 0, 5, 0},
                                 {5, 0, 0, 0}, {9, 6, 5, 3}};
    for (const auto& n : counts) {
        core::Localization::OverrideLanguage("en");
        const std::string english = program::KeptAsideAlert::RecoveredNotes(n[0], n[1], n[2], n[3]);
        core::Localization::OverrideLanguage("de");
        const std::string german = program::KeptAsideAlert::RecoveredNotes(n[0], n[1], n[2], n[3]);
        EXPECT_TRUE(LeftInEnglish(english, german).empty()) << english << " → " << german;
    }
    core::Localization::OverrideLanguage(std::nullopt);
}

// Every text the code hands to the translation by its literal, and every option list's titles,
// have a German form with the same placeholders and tags.
TEST(GermanTables, EveryTranslatedTextHasItsGermanForm) {
    namespace fs = std::filesystem;
    std::ifstream in(core::Bundle::PathFor("strings/de", "json").value());
    const auto german = nlohmann::json::parse(in);
    const fs::path source = TALLIVO_SOURCE_DIR;
    // Tr("…" "…", …): one or more adjacent literals.
    const std::regex call(R"re(Tr\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)[,)])re");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    // Tr(a ? "…" : "…", …): either.
    const std::regex choice(R"re(Tr\([^";]*\?\s*"((?:[^"\\]|\\.)*)"\s*:\s*"((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> missing;
    int seen = 0;
    for (const char* dir : {"app", "platform", "widgets", "shared"}) {
        for (const auto& e : fs::recursive_directory_iterator(source / dir)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream file(e.path());
            const std::string text((std::istreambuf_iterator<char>(file)), {});
            for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
                 it != std::sregex_iterator(); ++it) {
                std::string key;
                const std::string parts = (*it)[1];
                for (auto l = std::sregex_iterator(parts.begin(), parts.end(), literal);
                     l != std::sregex_iterator(); ++l)
                    key += (*l)[1];
                key = std::regex_replace(key, std::regex(R"(\\n)"), "\n");
                key = std::regex_replace(key, std::regex(R"(\\")"), "\"");
                ++seen;
                if (!german.contains(key))
                    missing.push_back(key + "  (" + e.path().filename().string() + ")");
            }
            for (auto it = std::sregex_iterator(text.begin(), text.end(), choice);
                 it != std::sregex_iterator(); ++it) {
                for (int k : {1, 2}) {
                    ++seen;
                    if (!german.contains((*it)[k].str()))
                        missing.push_back((*it)[k].str() + "  (" + e.path().filename().string() +
                                          ")");
                }
            }
        }
    }
    for (const char* list : {"ThemesList", "AppIconsList", "SoundGroupsList"}) {
        std::ifstream plist(core::Bundle::PathFor(list, "plist").value());
        const std::string text((std::istreambuf_iterator<char>(plist)), {});
        const std::regex desc(R"(<key>desc</key>\s*<string>([^<]*)</string>)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), desc);
             it != std::sregex_iterator(); ++it)
            if (!german.contains((*it)[1].str()))
                missing.push_back((*it)[1].str() + "  (" + list + ")");
    }
    // Texts made at run time and translated there.
    for (auto error :
         {ink::DrawingCodec::Error::kNotADrawing, ink::DrawingCodec::Error::kUnsupportedVersion,
          ink::DrawingCodec::Error::kSizeMismatch, ink::DrawingCodec::Error::kBadValue})
        if (!german.contains(ink::DrawingCodec::Describe(error)))
            missing.push_back(std::string(ink::DrawingCodec::Describe(error)) + "  (DrawingCodec)");
    EXPECT_GT(seen, 100);
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string all;
        for (const auto& m : missing) all += "\n  " + m;
        return "no German form:" + all;
    }();
    // The placeholders of a text stay in its translation.
    const std::regex placeholder(R"(%(\d\$)?(@|lld|d))");
    for (const auto& [key, value] : german.items()) {
        std::multiset<std::string> a, b;
        const std::string v = value.get<std::string>();
        for (auto it = std::sregex_iterator(key.begin(), key.end(), placeholder);
             it != std::sregex_iterator(); ++it)
            a.insert(it->str());
        for (auto it = std::sregex_iterator(v.begin(), v.end(), placeholder);
             it != std::sregex_iterator(); ++it)
            b.insert(it->str());
        EXPECT_EQ(a, b) << key;
    }
}

// One form of address throughout: the formal "Sie", never the familiar "du".
TEST(GermanTables, AddressTheUserAsSie) {
    std::ifstream in(core::Bundle::PathFor("strings/de", "json").value());
    const auto german = nlohmann::json::parse(in);
    const std::regex familiar(
        R"((^|[^A-Za-zäöüß])(du|dich|dir|dein|deine|deinen|deiner|lass|musst|kannst|öffne|Öffne|sieh)([^A-Za-zäöüß]|$))",
        std::regex::icase);
    for (const auto& [key, value] : german.items()) {
        const std::string v = value.get<std::string>();
        EXPECT_FALSE(std::regex_search(v, familiar)) << key << " → " << v;
    }
}

}  // namespace
