/*
 * Holds the introduction's page texts and the list of recent changes, and registers the screens
 * that show them. What is registered are factories, so a controller is made when its factory runs,
 * not at registration. IntroScreenDefinition turns each entry of IntroPages into a scene named by
 * its identifier, and IntroPageController builds that page's view from its own copy of the entry.
 * The identifiers tie the parts together: each name that MacWhatsnewPagesController lists has to
 * exist as an entry here.
 */
#include "app/settings/OnboardingScreens.h"

#include <algorithm>

#include "app/onboarding/CalcAnimationView.h"
#include "app/onboarding/TagsTextTransformPageController.h"
#include "app/settings/MacWhatsnewPagesController.h"
#include "app/settings/MacWhatsnewPopoverController.h"
#include "app/settings/NewInCurrentVersionPopoverController.h"
#include "app/settings/WhatsnewPagesController.h"
#include "app/settings/WhatsnewPopoverController.h"
#include "platform/core/Localization.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/SymbolConfiguration.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace settings {

namespace {

constexpr const char* kComment = "Whats new dialog";
constexpr double kMargin = 28;  // of the picture, the title and the text, each side

// A page's view: the animation (or picture) above, the title and the tagged text below.
class IntroPageController : public TagsTextTransformPageController {
  public:
    explicit IntroPageController(IntroPage page) : page_(std::move(page)) {}

    // Builds the art on top and a content view with title and text beneath it. ContentView and
    // body_ are set last, once the labels they lead to are in place.
    void LoadView() override {
        using core::Localization;
        auto root = ui::View::Make<ui::View>();
        root->SetAccessibilityIdentifier("whatsnew.page." + page_.identifier);
        SetView(root);

        std::shared_ptr<ui::View> art;
        // An animation name takes precedence, and the symbol is used just when that name is empty.
        // IntroPage1 names intro_keypad and so gets an animation; IntroPage5 has an empty name and
        // shows square.and.arrow.up.
        if (!page_.animation.empty()) {
            auto anim = ui::View::Make<CalcAnimationView>(page_.animation);
            anim->SetAccessibilityIdentifier("animation." + page_.animation);
            art = anim;
        } else {
            auto image = ui::View::Make<ui::ImageView>();
            ui::SymbolConfiguration big;
            big.pointSize = 96;
            image->SetImage(ui::ImageCatalog::SystemSymbol(page_.picture, big));
            // Centring keeps the symbol at its own size within the 4:3 frame instead of stretching
            // it.
            image->SetContentMode(ui::ContentMode::kCenter);
            image->SetTintColor(ui::Color::NamedOrMagenta("Themes/default/AppTextHl"));
            art = image;
        }
        art->SetTranslatesAutoresizingMaskIntoConstraints(false);
        root->AddSubview(art);

        auto content = ui::View::Make<ui::View>();
        content->SetTranslatesAutoresizingMaskIntoConstraints(false);
        root->AddSubview(content);
        auto title = ui::View::Make<ui::Label>();
        title->SetText(Localization::Tr(page_.title, kComment));
        title->SetFont(gfx::Font::System(24, gfx::Font::Weight::kBold));
        title->SetAlignment(ui::TextAlignment::kCenter);
        title->SetNumberOfLines(1);
        title->SetAdjustsFontSizeToFitWidth(true);
        // A long translated title shrinks from 24 points to 24 * 0.6 = 14.4 at the least, which
        // keeps it on its one line.
        title->SetMinimumScaleFactor(0.6);
        auto body = ui::View::Make<ui::Label>();
        body->SetText(Localization::Tr(page_.text, kComment));
        body->SetFont(gfx::Font::System(17));
        body->SetAlignment(ui::TextAlignment::kCenter);
        body->SetNumberOfLines(0);
        for (const auto& label : {title, body}) {
            label->SetTextColor(ui::Color::NamedOrMagenta("Themes/default/ButtonText"));
            label->SetTranslatesAutoresizingMaskIntoConstraints(false);
            content->AddSubview(label);
        }
        // The picture as wide as the page allows at 4:3, but never over half its height, and
        // smaller where the whole text would not fit under it otherwise (a low window).
        auto fill = art->WidthAnchor().ConstraintEqualTo(root->WidthAnchor(), 1, -2 * kMargin);
        // A priority below required lets this wish for full width give way to the two upper
        // limits. A page 400 wide and 800 high gets a picture of 400 - 56 = 344 by 258. One 1000
        // wide and 600 high would want 944 by 708, but the height limit of 300 holds it to 400 by
        // 300.
        fill->SetPriority(ui::kLayoutPriorityDefaultHigh - 50);
        // Low resistance lets the art become smaller than its natural size, so that a large symbol
        // does not push against the limits on the frame.
        for (auto axis : {ui::LayoutAxis::kHorizontal, ui::LayoutAxis::kVertical})
            art->SetContentCompressionResistancePriority(ui::kLayoutPriorityDefaultLow, axis);
        // The text's height ranks above the picture's wish for width, so the picture shrinks
        // first. It stays one step under required, so a page too low even for that squeezes the
        // text instead of leaving constraints that cannot all hold.
        body->SetContentCompressionResistancePriority(ui::kLayoutPriorityRequired - 1,
                                                      ui::LayoutAxis::kVertical);
        // From the top down the heights are 24, the art, 20, the title's 32, 12 and the text. On a
        // page 600 high with the art at its limit of 300, the text has 600 - 388 = 212 before the
        // picture must shrink. The text's bottom is only an upper limit, so a short text keeps its
        // own height and leaves the rest empty.
        ui::LayoutConstraint::Activate({
            art->TopAnchor().ConstraintEqualTo(root->TopAnchor(), 24),
            art->CenterXAnchor().ConstraintEqualTo(root->CenterXAnchor()),
            art->HeightAnchor().ConstraintEqualTo(art->WidthAnchor(), 0.75, 0),
            art->WidthAnchor().ConstraintLessThanOrEqualTo(root->WidthAnchor(), 1, -2 * kMargin),
            art->HeightAnchor().ConstraintLessThanOrEqualTo(root->HeightAnchor(), 0.5, 0),
            fill,
            content->TopAnchor().ConstraintEqualTo(art->BottomAnchor(), 20),
            content->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), kMargin),
            content->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -kMargin),
            content->BottomAnchor().ConstraintEqualTo(root->BottomAnchor()),
            title->TopAnchor().ConstraintEqualTo(content->TopAnchor()),
            title->LeadingAnchor().ConstraintEqualTo(content->LeadingAnchor()),
            title->TrailingAnchor().ConstraintEqualTo(content->TrailingAnchor()),
            // One line, shrunk to fit: its height is the font's.
            title->HeightAnchor().ConstraintEqualToConstant(32),
            body->TopAnchor().ConstraintEqualTo(title->BottomAnchor(), 12),
            body->LeadingAnchor().ConstraintEqualTo(content->LeadingAnchor()),
            body->TrailingAnchor().ConstraintEqualTo(content->TrailingAnchor()),
            body->BottomAnchor().ConstraintLessThanOrEqualTo(content->BottomAnchor()),
        });
        ContentView = content;
        // The view tree owns the label; this weak reference just lets the layout step find it.
        body_ = body;
    }

    // Wrapped text is as tall as its lines at the width it gets: the page's less the content's
    // margins, known before the pass that places it.
    void ViewWillLayoutSubviews() override {
        auto body = body_.lock();
        if (!body) return;
        // A page narrower than its two margins, such as one not yet sized, would give a negative
        // width: 0 - 56 becomes 0. A page 400 wide gives 344.
        double width = std::max(0.0, GetView()->Bounds().Width() - 2 * kMargin);
        // The width is set only when it differs, because setting it can call for another layout
        // pass.
        if (width != body->PreferredMaxLayoutWidth()) body->SetPreferredMaxLayoutWidth(width);
    }

  private:
    // A copy, so the page does not depend on how long the scene factory that made it lives.
    IntroPage page_;
    std::weak_ptr<ui::Label> body_;
};

}  // namespace

// The flag changes nothing but the initial controller. Both page tables and all the page scenes
// are defined either way, since the dialog names its table by scene: the desktop one asks for
// MacWhatsnewPages.
ui::Storyboard::Definition IntroScreenDefinition(bool desktop) {
    ui::Storyboard::Definition def;
    if (desktop)
        def.initial = [] { return std::make_shared<MacWhatsnewPopoverController>(); };
    else
        def.initial = [] { return std::make_shared<WhatsnewPopoverController>(); };
    def.scenes["WhatsnewPages"] = [] { return std::make_shared<WhatsnewPagesController>(); };
    def.scenes["MacWhatsnewPages"] = [] { return std::make_shared<MacWhatsnewPagesController>(); };
    // Each factory captures its page by value and can run any number of times. The identifier is
    // the key, so two entries with the same one would leave just the later scene.
    for (const auto& page : IntroPages())
        def.scenes[page.identifier] = [page] {
            return std::make_shared<IntroPageController>(page);
        };
    return def;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The title and text are also what the page hands to Tr, so editing the English here
// changes what is looked up. The order of entries does not set the order of the desktop pages;
// MacWhatsnewPagesController's list does that, for example by naming IntroPage4iPad after
// IntroPage3.
const std::vector<IntroPage>& IntroPages() {
    static const std::vector<IntroPage> pages = {
        {"IntroPage1", "Welcome to Tallivo",
         "Click the keys, or simply type: _Return_ shows the result, _Backspace_ takes back the "
         "last digit and _Ctrl+Backspace_ clears everything.",
         "intro_keypad", ""},
        {"IntroPage2", "The Tape",
         "Every calculation is written onto the _tape_. Double-click a number on the tape to "
         "_memorize_ it, or right-click it to copy it.",
         "intro_tape", ""},
        {"IntroPage2iPad", "The Tape",
         "Every calculation is written onto the _tape_. Double-click a number on the tape to "
         "_memorize_ it, or right-click it to copy it.",
         "intro_tape", ""},
        {"IntroPage3", "Pull Down the Display",
         "Drag the _display_ down to see more of the tape, or throw it down with a quick flick. "
         "Drag it back up when you are done.",
         "intro_drag", ""},
        {"IntroPage3iPad", "Side Tape and Layouts",
         "Click the layout button in the column on the left to choose a layout: the calculator "
         "alone (<tape.calculator>), with the _side tape_ (<tape.sidetape>) or with the _scribble "
         "pad_ (<tape.scribblepad>).",
         "", "tape.sidetape"},
        {"IntroPage4", "Memory",
         "Double-click the display to _memorize_ its number. Click _M_ to see the memory and use "
         "a number again.",
         "intro_memory", ""},
        {"IntroPage4iPad", "Memory",
         "Double-click the display to _memorize_ its number. Click _M_ to see the memory and use "
         "a number again.",
         "intro_memory", ""},
        {"IntroPage5", "Copy, Paste and Export",
         "Right-click the display to _copy_ or _paste_ a number. Pull the display down and click "
         "<square.and.arrow.up> to export the tape as text, a table, a PDF or a picture.",
         "", "square.and.arrow.up"},
        {"IntroPage5iPad", "Scribble Pad",
         "Jot down notes and sums by hand on the _scribble pad_, and select a handwritten sum to "
         "have it calculated.",
         "intro_scribble", ""},
    };
    return pages;
}

// Each string becomes one bullet and is translated as a whole, so a sentence should not be split
// over two entries.
const std::vector<std::string>& ChangesInThisVersion() {
    static const std::vector<std::string> changes = {
        "Tallivo now runs on the Linux desktop, in a window or full screen.",
        "The keyboard types numbers and operations; Ctrl+C and Ctrl+V copy and paste.",
        "Your settings are kept and take effect at once.",
    };
    return changes;
}

void RegisterOnboardingScreens() {
    // The window emulates the phone or tablet idiom, so the phone-and-tablet pair serves.
    ui::Storyboard::Register("Whatsnew", IntroScreenDefinition(false));
    // Gives NewInCurrentVersionIPhone and NewInCurrentVersionIPad. The variant also ends the root
    // view's accessibility identifier, as in newinversion.IPad.
    for (const char* variant : {"IPhone", "IPad"}) {
        std::string v = variant;
        // The definition has an initial factory and no further scenes. The factory owns its copy
        // of the variant, and each run hands the controller its own copy of the change lines.
        ui::Storyboard::Register("NewInCurrentVersion" + v,
                                 {[v] {
                                      return std::make_shared<NewInCurrentVersionPopoverController>(
                                          v, ChangesInThisVersion());
                                  },
                                  {}});
    }
}

}  // namespace settings
