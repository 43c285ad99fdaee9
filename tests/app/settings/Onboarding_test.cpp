// The shipped introduction and new-in-version screens, driven as a user does, and the resources
// they stand on.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "app/engine/Calculator.h"
#include "app/settings/MacWhatsnewPagesController.h"
#include "app/settings/OnboardingScreens.h"
#include "app/settings/WhatsNew.h"
#include "app/settings/WhatsnewPagesController.h"
#include "app/settings/WhatsnewPopoverController.h"
#include "platform/core/Bundle.h"
#include "platform/media/LottieAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/PageControl.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;
constexpr int kEscape = 41;

// Drives the dialog from outside through taps and keys, and reads its state back from the views
// and controllers. The helpers that look into the dialog need it to be open, so Open() comes
// first.
class Onboarding : public AppFixture {
  protected:
    // Null when nothing is presented and also when something other than the introduction is.
    std::shared_ptr<settings::WhatsnewPopoverController> Dialog() {
        return std::dynamic_pointer_cast<settings::WhatsnewPopoverController>(
            Screen().PresentedViewController());
    }
    std::string Title() {
        // A missing button gives an empty title, so a comparison fails without a crash. Dot()
        // below has no such way out and needs the page control on screen.
        auto b = std::dynamic_pointer_cast<ui::Button>(Find("whatsnew.button"));
        return b ? b->CurrentTitle() : "";
    }
    int Dot() {
        return std::dynamic_pointer_cast<ui::PageControl>(Find("whatsnew.pagecontrol"))
            ->CurrentPage();
    }
    std::vector<std::string> PageIds() {
        std::vector<std::string> ids;
        // The dialog refers to its pages controller weakly, so lock() is needed for each use; the
        // result is null once the controller is gone.
        for (auto& p : Dialog()->Pages.lock()->pages)
            ids.push_back(p->GetView()->AccessibilityIdentifier());
        return ids;
    }
    void Open() {
        settings::WhatsNew::ShowIntro(Screen());
        Run("wait 0.5");
        // A failed assertion leaves only this helper. The test that called it goes on.
        ASSERT_TRUE(Dialog());
    }
};

TEST_F(Onboarding, PagesFollowTheIdiom) {
    // The first page is shared by both idioms; the other four have a variant of their own for the
    // tablet.
    const std::vector<std::string> tablet = {
        "whatsnew.page.IntroPage1", "whatsnew.page.IntroPage2iPad", "whatsnew.page.IntroPage3iPad",
        "whatsnew.page.IntroPage4iPad", "whatsnew.page.IntroPage5iPad"};
    const std::vector<std::string> phone = {"whatsnew.page.IntroPage1", "whatsnew.page.IntroPage2",
                                            "whatsnew.page.IntroPage3", "whatsnew.page.IntroPage4",
                                            "whatsnew.page.IntroPage5"};
    Launch();
    Open();
    EXPECT_EQ(PageIds(), tablet);
    EXPECT_TRUE(Find("whatsnew.page.IntroPage1"));
    StartOver();
    Launch(apptest::Phone());
    Open();
    EXPECT_EQ(PageIds(), phone);
    // The desktop pair's table does not follow the idiom.
    settings::MacWhatsnewPagesController mac;
    // The phone is still the running idiom here, yet the fourth entry is the iPad variant. The
    // list is a fixed mix and equals neither of the two above.
    EXPECT_EQ(mac.PageIdentifiers(),
              (std::vector<std::string>{"IntroPage1", "IntroPage2", "IntroPage3", "IntroPage4iPad",
                                        "IntroPage5"}));
}

TEST_F(Onboarding, ButtonWalksThePagesAndCloses) {
    Launch();
    Open();
    // Pages 0 to 3 each offer "Continue", and each tap moves the dots along by one. After four
    // taps the last page, 4, shows its own title, and the same button then closes the dialog.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Title(), "Continue") << i;
        EXPECT_EQ(Dot(), i);
        Run("tap whatsnew.button");
        Run("wait 0.5");
    }
    EXPECT_EQ(Title(), "Let's Do Some Math");
    EXPECT_EQ(Dot(), 4);
    EXPECT_EQ(Dialog()->Pages.lock()->current, 4);
    Run("tap whatsnew.button");
    Run("wait 0.5");
    EXPECT_FALSE(Screen().PresentedViewController());
    EXPECT_FALSE(Find("whatsnew"));
}

TEST_F(Onboarding, DotsGoBackWithAForwardSlide) {
    Launch();
    Open();
    Run("tap whatsnew.button");
    Run("wait 0.5");
    auto pages = Dialog()->Pages.lock();
    auto dots = Find("whatsnew.pagecontrol");
    gfx::Rect r = FrameOf("whatsnew.pagecontrol");
    // A tap close to the left end of the dots goes back, here from page 1 to page 0.
    host_->Tap({r.X() + 4, r.MidY()});
    // Stops in the middle of the slide. PresentedFrame() gives the position as drawn at this
    // moment, so a positive X shows the page still on its way in from the right.
    host_->Advance(0.15);
    // The first page comes in from the trailing side.
    auto first = pages->pages[0]->GetView();
    EXPECT_GT(first->PresentedFrame().X(), 0);
    Run("wait 0.5");
    EXPECT_EQ(pages->current, 0);
    EXPECT_EQ(Dot(), 0);
    EXPECT_EQ(Title(), "Continue");
}

TEST_F(Onboarding, SwipesAndEscape) {
    Launch();
    Open();
    auto pages = Dialog()->Pages.lock();
    gfx::Rect r = FrameOf("whatsnew.pages");
    // The offsets count from the left edge of the pages, so a drag from 0.9 to 0.1 of the width
    // moves on to the next page. It covers 0.8 of the width in 0.4 seconds, two widths per second.
    // The short one further down covers 0.3 of the width in a whole second and turns no page.
    auto swipe = [&](double from, double to, double seconds) {
        host_->Drag({r.X() + from, r.MidY()}, {r.X() + to, r.MidY()}, seconds, 20);
        Run("wait 0.5");
    };
    swipe(r.Width() * 0.1, r.Width() * 0.9, 0.4);  // before the first: nothing
    EXPECT_EQ(pages->current, 0);
    swipe(r.Width() * 0.9, r.Width() * 0.1, 0.4);
    EXPECT_EQ(pages->current, 1);
    EXPECT_EQ(Dot(), 1);
    // Slow and short: back where it was.
    swipe(r.Width() * 0.6, r.Width() * 0.3, 1.0);
    EXPECT_EQ(pages->current, 1);
    EXPECT_EQ(Dot(), 1);
    EXPECT_EQ(Title(), "Continue");
    // Three swipes lead from page 1 to page 4, the last one.
    for (int i = 0; i < 3; ++i) swipe(r.Width() * 0.9, r.Width() * 0.1, 0.4);
    EXPECT_EQ(pages->current, 4);
    EXPECT_EQ(Title(), "Let's Do Some Math");
    swipe(r.Width() * 0.9, r.Width() * 0.1, 0.4);  // past the last: nothing
    EXPECT_EQ(pages->current, 4);

    // The stored value is taken just before the key press and compared afterwards: leaving with
    // Escape does not touch it.
    auto before = core::UserDefaults::Standard().Object("WhatsNewShown");
    host_->KeyPress(kEscape);
    Run("wait 0.5");
    EXPECT_FALSE(Screen().PresentedViewController());
    EXPECT_EQ(core::UserDefaults::Standard().Object("WhatsNewShown"), before);
}

TEST_F(Onboarding, NewInVersionCloses) {
    Launch();
    settings::WhatsNew::ShowNewInVersion(Screen());
    Run("wait 0.5");
    EXPECT_TRUE(Find("newinversion.IPad"));
    Run("tap newinversion.close");
    Run("wait 0.5");
    EXPECT_FALSE(Screen().PresentedViewController());
}

// The list of changes: a line that wraps goes on under its text, not under the bullet. Found in
// the pixels: each line of ink between the heading and the button starts either at the bullets'
// edge (one per change) or further in.
TEST_F(Onboarding, WhatsNewWrapsUnderTheTextNotTheBullet) {
    for (const host::HostOptions& options : {apptest::TabletPortrait(), apptest::Phone()}) {
        SCOPED_TRACE(options.idiom == ui::Idiom::kPhone ? "phone" : "tablet");
        Launch(options);
        settings::WhatsNew::ShowNewInVersion(Screen());
        Run("wait 1");
        // The sheet's identifier depends on the idiom, so whichever of the two exists is taken.
        auto sheet =
            Find("newinversion.IPad") ? Find("newinversion.IPad") : Find("newinversion.IPhone");
        ASSERT_TRUE(sheet);
        const gfx::Rect r = sheet->ConvertRectTo(sheet->Bounds(), nullptr);
        const double bottom = FrameOf("newinversion.close").MinY();
        auto title = sheet->Subviews().at(0);  // the heading, first in the sheet
        // Only the rows between the end of the heading and the top of the close button are
        // searched, so neither counts as a line of the list.
        const double top = title->ConvertRectTo(title->Bounds(), nullptr).MaxY();
        auto bitmap = host_->Render();
        const double scale = bitmap->PixelWidth() / host_->GetWindow().Bounds().Width();
        // The background is read 12 points below the sheet's top edge, in the middle. That spot
        // has to stay free of text, since all ink is judged against it.
        const gfx::Color paper =
            bitmap->PixelAt(int(r.MidX() * scale), int((r.MinY() + 12) * scale));
        // Adds up the differences of the three channels. Black on white gives 3, a grey of 0.9 on
        // white only 0.3, so faint shading and soft edges stay below the limit.
        auto ink = [&](int x, int y) {
            const gfx::Color p = bitmap->PixelAt(x, y);
            return std::abs(p.r - paper.r) + std::abs(p.g - paper.g) + std::abs(p.b - paper.b) >
                   0.6;
        };
        // The leftmost ink of each run of inked pixel rows: a line of text.
        std::vector<int> starts;
        bool inLine = false;
        for (int y = int(top * scale) + 1; y < int(bottom * scale); ++y) {
            int left = -1;
            for (int x = int(r.MinX() * scale); x < int(r.MaxX() * scale) && left < 0; ++x)
                if (ink(x, y)) left = x;
            // A row with ink after an empty one opens a new line, and the rows that follow can
            // only move its start to the left. Rows whose first ink is at none, 40, 38, none, 60
            // give the starts 38 and 60. Lines of text must therefore have at least one empty
            // pixel row between them.
            if (left >= 0 && !inLine) starts.push_back(left);
            if (left >= 0 && inLine) starts.back() = std::min(starts.back(), left);
            inLine = left >= 0;
        }
        ASSERT_GE(starts.size(), 1u);
        const int edge = *std::min_element(starts.begin(), starts.end());
        // The limits are in points and scaled to pixels. With a scale of 2 and the edge at 100,
        // starts up to 104 are bullets and starts from 120 on are wrapped text; anything between
        // counts as neither.
        const size_t atEdge = std::count_if(starts.begin(), starts.end(),
                                            [&](int x) { return x <= edge + 2 * scale; });
        const size_t indented = std::count_if(starts.begin(), starts.end(),
                                              [&](int x) { return x >= edge + 10 * scale; });
        // There is one bullet for each change, so a wrapped line that began under the bullet would
        // push this count above the number of changes.
        EXPECT_EQ(atEdge, settings::ChangesInThisVersion().size());
        EXPECT_GE(indented, 1u) << "no wrapped line starts under its text";
        StartOver();
    }
}

// The first page's text lies whole between its title and the dots, on a phone and in low
// windows, where the picture gives way.
TEST_F(Onboarding, PageOneShowsItsWholeText) {
    host::HostOptions low;
    low.size = {1024, 420};
    for (const host::HostOptions& options :
         {apptest::Phone(), apptest::Phone(844, 390, {0, 59, 21, 59}), low}) {
        SCOPED_TRACE(std::to_string(int(options.size.width)) + "x" +
                     std::to_string(int(options.size.height)));
        Launch(options);
        Open();
        // The views are found by position: the second subview of the page holds the text, with the
        // title first and the body second. A change in that order has to be followed here.
        auto content = Find("whatsnew.page.IntroPage1")->Subviews().at(1);
        auto title = std::dynamic_pointer_cast<ui::Label>(content->Subviews().at(0));
        auto body = std::dynamic_pointer_cast<ui::Label>(content->Subviews().at(1));
        ASSERT_TRUE(title && body);
        const gfx::Rect t = FrameOf("whatsnew.page.IntroPage1"),
                        b = body->ConvertRectTo(body->Bounds(), nullptr),
                        heading = title->ConvertRectTo(title->Bounds(), nullptr);
        // Asks the label how high it would like to be at its present width, with a height so large
        // that it sets no limit. Getting at least that much means no line is cut off; the half
        // point is for rounding.
        EXPECT_GE(b.Height() + 0.5, body->SizeThatFits({b.Width(), 10000}).height);
        EXPECT_GT(body->SizeThatFits({b.Width(), 10000}).height, 40);  // several lines
        EXPECT_GE(b.Y(), heading.MaxY());
        // The text has to end above whichever comes first, the bottom of the page or the dots.
        EXPECT_LE(b.MaxY(), std::min(t.MaxY(), FrameOf("whatsnew.pagecontrol").Y()) + 0.5);
        EXPECT_FALSE(body->IsTruncated());
        StartOver();
    }
}

// What the pages tell a new user is what the program does: All Clear is Ctrl+Backspace (there is
// no Escape command), a double click on a tape number memorizes it, and the controls they name
// are where they say.
TEST_F(Onboarding, TheTextsSayWhatTheProgramDoes) {
    struct Case {
        // `says` must occur in the translated text and `never` must not. Both are compared letter
        // by letter, including the markup characters.
        const char *page, *language, *says, *never;
    };
    const Case cases[] = {
        {"IntroPage1", "en", "_Ctrl+Backspace_ clears", "Escape"},
        {"IntroPage1", "de", "_Strg+Rücktaste_ löscht", "Esc"},
        {"IntroPage2", "en", "Double-click a number on the tape to _memorize_ it", "use it again"},
        {"IntroPage2iPad", "de", "um sie zu _speichern_", "wiederzuverwenden"},
        // Where the controls are: the layout button in the tablet's left column, the export
        // button under the phone's display once it is pulled down.
        {"IntroPage3iPad", "en", "Click the layout button in the column on the left", "top bar"},
        {"IntroPage3iPad", "de", "Klicken Sie in der Spalte links", "oben"},
        {"IntroPage5", "en", "Pull the display down and click <square.and.arrow.up>", "Tap"},
        {"IntroPage5", "de", "Ziehen Sie die Anzeige herunter und klicken Sie", "Tippen"},
    };
    for (const Case& c : cases) {
        core::Localization::OverrideLanguage(c.language);
        for (const auto& page : settings::IntroPages()) {
            // Identifiers in the table must be spelled as in IntroPages(), because pages with
            // another identifier are passed over.
            if (page.identifier != c.page) continue;
            std::string text = core::Localization::Tr(page.text, "Whats new dialog");
            EXPECT_NE(text.find(c.says), std::string::npos)
                << c.page << " " << c.language << ": " << text;
            EXPECT_EQ(text.find(c.never), std::string::npos)
                << c.page << " " << c.language << ": " << text;
        }
    }
    // Drops the forced language before the launch, so the program does not come up in the German
    // of the last case.
    core::Localization::OverrideLanguage(std::nullopt);
    // And the program does so.
    Launch();
    RunAll({"type 12+3=", "wait 0.5", "key ctrl+backspace", "wait 0.5"});
    EXPECT_EQ(Display(), "0");
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.sidetape", "wait 1",
            "type 4+5=", "wait 1"});
    // The count is taken before the double click, so the check holds whatever the memory already
    // contains.
    const size_t memorized = Calc().Memory.memData.size();
    // This cell of the tape holds the second operand of 4+5, so the value memorized is 5 and not
    // the result 9. The two taps are 0.1 seconds apart, close enough to count as one double click.
    const gfx::Point number = FrameOf("tape.row.0.0").Center();
    host_->Tap(number);
    host_->Advance(0.1);
    host_->Tap(number);
    Run("wait 1");
    ASSERT_EQ(Calc().Memory.memData.size(), memorized + 1);
    EXPECT_EQ(Calc().Memory.memData.back(), num::BigFloat(5));
    // The tablet's layout button sits in the column on the left in every layout and size.
    for (const char* size : {"1024x768", "1366x620", "1600x1000", "1024x1366"}) {
        // The window is not relaunched between the rounds, so each one starts from the layout and
        // size the last one left. The button therefore has to be reachable in all of them.
        for (const char* layout : {"calculatoronly", "sidetape", "scribblepad"}) {
            SCOPED_TRACE(std::string(size) + " " + layout);
            RunAll({std::string("resize ") + size, "wait 0.5", "tap topbar.layout", "wait 0.5",
                    std::string("tap layoutmenu.") + layout, "wait 1"});
            if (Find("tutorial")) CloseScribblePadTutorial();  // the pad's first opening
            const gfx::Rect button = FrameOf("topbar.layout");
            // The two limits together describe the left column: the button ends within the first
            // 60 points from the left and starts more than 60 points from the top.
            EXPECT_LT(button.MaxX(), 60);
            EXPECT_GT(button.MinY(), 60);
        }
    }
    // The phone's export button shows under the display once it is pulled down.
    StartOver();
    Launch(apptest::Phone());
    const double height = host_->GetWindow().Bounds().Height();
    // Before the drag the button lies entirely below the window's lower edge. Afterwards it must
    // be wholly above that edge, which is what makes the pair of checks meaningful.
    EXPECT_GE(FrameOf("cbox.export").MinY(), height);
    RunAll({"drag display 0 500 0.5", "wait 1.5"});
    EXPECT_LT(FrameOf("cbox.export").MaxY(), height);
    EXPECT_GT(FrameOf("cbox.export").MinY(), FrameOf("display").MinY());
}

// ---- resources ----

std::vector<std::string> Tags(const std::string& text) {
    std::vector<std::string> tags;
    // Matches an underscore or a name in angle brackets; the closing bracket is optional, so an
    // unclosed tag is found as well. "_a_ <b>" gives "_", "_" and "<b>", in the order of the text.
    std::regex tag("_|<[^>]*>?");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag);
         it != std::sregex_iterator(); ++it)
        tags.push_back(it->str());
    return tags;
}

TEST(OnboardingResources, PagesAnimationsSymbolsAndTranslations) {
    // value() throws when the file is not there, which ends the test before anything is parsed.
    std::ifstream in(core::Bundle::PathFor("strings/de", "json").value());
    auto german = nlohmann::json::parse(in);
    for (const auto& page : settings::IntroPages()) {
        SCOPED_TRACE(page.identifier);
        // Comparing the two booleans for difference is an exclusive or: a page has either an
        // animation or a picture, not both and not neither.
        EXPECT_TRUE(page.animation.empty() != page.picture.empty());
        for (const char* v : {"_light", "_dark"}) {
            if (!page.animation.empty()) {
                EXPECT_TRUE(media::LottieAnimation::Load(page.animation + v)) << v;
            }
        }
        if (!page.picture.empty()) {
            EXPECT_TRUE(ui::ImageCatalog::SystemSymbol(page.picture));
        }
        for (const auto& t : Tags(page.text)) {
            if (t[0] == '<') {
                // Strips the brackets: "<square.and.arrow.up>" has 21 characters, and the 19 from
                // index 1 on are the symbol's name.
                EXPECT_TRUE(ui::ImageCatalog::SystemSymbol(t.substr(1, t.size() - 2))) << t;
            }
        }
        for (const std::string& text : {page.title, page.text}) {
            // The English text itself is the key of the translation, so changing a word on a page
            // needs the same change in the table. This has to be an assertion: reading a missing
            // key below would yield null, and converting that to a string throws.
            ASSERT_TRUE(german.contains(text)) << text;
            // The translation must carry the same tags in the same order, as the lists are
            // compared element by element.
            EXPECT_EQ(Tags(german[text].get<std::string>()), Tags(text)) << text;
        }
    }
    for (const auto& line : settings::ChangesInThisVersion())
        EXPECT_TRUE(german.contains(line)) << line;
}

// The keypad's bottom row lies inside the canvas, with a margin under it, in every frame.
TEST(OnboardingResources, TheKeypadAnimationFitsItsCanvas) {
    for (const char* name : {"intro_keypad_light", "intro_keypad_dark"}) {
        auto animation = media::LottieAnimation::Load(name);
        ASSERT_TRUE(animation) << name;
        // Rendering at the animation's own size means that nothing is scaled, so the rows checked
        // below are those of the canvas.
        const int w = int(animation->Size().width), h = int(animation->Size().height);
        std::vector<uint32_t> pixels(size_t(w) * h);
        // Looks at every tenth frame from the first on; an animation of 90 frames is drawn nine
        // times.
        for (size_t frame = 0; frame < animation->FrameCount(); frame += 10) {
            animation->Render(frame, w, h, pixels.data(), w * 4);
            // The first pixel of the last row serves as the background, taken anew for each frame.
            // The four lowest rows must then match it exactly.
            const uint32_t background = pixels[size_t(h - 1) * w];
            int marked = 0;
            for (int y = h - 4; y < h; ++y)
                for (int x = 0; x < w; ++x) marked += pixels[size_t(y) * w + x] != background;
            EXPECT_EQ(marked, 0) << name << " frame " << frame;
        }
    }
}

TEST(OnboardingResources, EveryAnimationHasBothVariants) {
    auto dir = core::Bundle::ResourceDir().value() / "animations";
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().stem().string();
        // The length is tested first, because substr() with a start below zero would wrap around
        // and throw. "intro_keypad_light" passes and leaves the base name "intro_keypad".
        if (name.size() < 6 || name.substr(name.size() - 6) != "_light") continue;
        std::string base = name.substr(0, name.size() - 6);
        SCOPED_TRACE(base);
        ++count;
        EXPECT_LE(std::filesystem::file_size(e.path()), 32u * 1024);
        auto light = media::LottieAnimation::Load(base + "_light");
        auto dark = media::LottieAnimation::Load(base + "_dark");
        ASSERT_TRUE(light && dark);
        // The two variants must agree in length and size, so that one can stand in for the other
        // when the style changes.
        EXPECT_EQ(light->FrameCount(), dark->FrameCount());
        EXPECT_EQ(light->Size(), dark->Size());
        EXPECT_EQ(light->FrameRate(), 30);
        // A middle frame draws something.
        std::vector<uint32_t> pixels(200 * 150);
        light->Render(light->FrameCount() / 2, 200, 150, pixels.data(), 200 * 4);
        int opaque = 0;
        // The top byte of a pixel is its alpha, and 0xFF is fully opaque. More than 1000 of the
        // 30000 pixels, about one in thirty, must be so.
        for (uint32_t p : pixels) opaque += (p >> 24) == 0xFF;
        EXPECT_GT(opaque, 1000);
    }
    // Only names ending in "_light" are counted, so this is the number of animations and not of
    // files. Adding or removing one means changing it here.
    EXPECT_EQ(count, 5);
}

}  // namespace
