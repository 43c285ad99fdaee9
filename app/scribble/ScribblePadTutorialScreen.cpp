/*
 * Builds the tutorial's screen in code and registers it as a storyboard. The registered factories
 * make the container, the pager and the numbered pages on demand. The container's LoadView lays
 * out the pages area, dots and button, then embeds the pager, which in turn asks the storyboard
 * for its pages by name. Scene names and the segue identifier are plain strings that have to match
 * those used by the other tutorial controllers.
 */
#include "app/scribble/ScribblePadTutorialScreen.h"

#include <array>
#include <memory>
#include <string>

#include "app/scribble/ScribblePadTutorialController.h"
#include "app/scribble/ScribblePadTutorialPageController.h"
#include "app/scribble/ScribblePadTutorialPagesController.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace scribble {

namespace {

// Passed to Tr with the page texts; the button's closing title in ScribblePadTutorialController
// uses the same string.
constexpr const char* kComment = "Scribble Pad Tutorial";

// The texts in the onboarding tag language: "_word_" highlighted, "<symbol>" inline.
constexpr std::array<const char*, 5> kTexts = {
    "Write with the <pencil.tip> _ink tool_ using a pen, the mouse or a finger. Click "
    "<circle.fill> to choose the ink's _color_.",
    "Switch to the <eraser> _eraser_ and wipe over ink to take it away.",
    "Frame handwriting with the <square.dashed> _selection tool_, then choose _Copy As Text_, "
    "_Copy As Image_ or _Calculate_.",
    "Scroll sideways with two fingers on the touchpad, or tilt the mouse wheel, to _turn pages_. "
    "Scroll past the last page for a _new note_, and click the page counter to list all notes.",
    "Behind <ellipsis> is the _note menu_: create a new note, share, clear or delete the one "
    "shown.",
};

// A page: its picture above, its text below in ContentView.
class TutorialPage : public ScribblePadTutorialPageController {
  public:
    // Numbers start at 1, as in the scene names, and must not exceed the number of texts, since
    // LoadView indexes the array without a check.
    explicit TutorialPage(int number) : number_(number) {}

    void LoadView() override {
        auto root = ui::View::Make<ui::View>();
        root->SetAccessibilityIdentifier("tutorial.page." + std::to_string(number_));
        SetView(root);

        auto picture = ui::View::Make<ui::ImageView>();
        // The number also picks the picture: page 3 shows "ScribblePadTutorial3".
        picture->SetImage(ui::ImageCatalog::Named("ScribblePadTutorial" + std::to_string(number_)));
        picture->SetContentMode(ui::ContentMode::kScaleAspectFit);
        picture->SetTranslatesAutoresizingMaskIntoConstraints(false);
        root->AddSubview(picture);

        auto content = ui::View::Make<ui::View>();
        content->SetTranslatesAutoresizingMaskIntoConstraints(false);
        root->AddSubview(content);
        auto text = ui::View::Make<ui::Label>();
        // Page numbers count from 1 and the array from 0, so page 1 takes kTexts[0].
        text->SetText(
            core::Localization::Tr(kTexts[static_cast<std::size_t>(number_ - 1)], kComment));
        text->SetFont(gfx::Font::System(17));
        text->SetAlignment(ui::TextAlignment::kCenter);
        // Zero sets no limit on the lines, so a long translation wraps instead of being cut off.
        text->SetNumberOfLines(0);
        text->SetTextColor(ui::Color::NamedOrMagenta("Themes/default/ButtonText"));
        text->SetTranslatesAutoresizingMaskIntoConstraints(false);
        content->AddSubview(text);

        // On a page 500 high the picture takes 55 percent, 275 points, from 24 to 299, and the
        // content runs from 319 to the bottom. The text is pinned at the top and sides only, so
        // its height follows its lines.
        ui::LayoutConstraint::Activate({
            picture->TopAnchor().ConstraintEqualTo(root->TopAnchor(), 24),
            picture->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 28),
            picture->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -28),
            picture->HeightAnchor().ConstraintEqualTo(root->HeightAnchor(), 0.55, 0),
            content->TopAnchor().ConstraintEqualTo(picture->BottomAnchor(), 20),
            content->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 28),
            content->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -28),
            content->BottomAnchor().ConstraintEqualTo(root->BottomAnchor()),
            text->TopAnchor().ConstraintEqualTo(content->TopAnchor()),
            text->LeadingAnchor().ConstraintEqualTo(content->LeadingAnchor()),
            text->TrailingAnchor().ConstraintEqualTo(content->TrailingAnchor()),
        });
        ContentView = content;
        // A weak reference is enough, because the view tree owns the label.
        text_ = text;
    }

    // Wrapped text is as tall as its lines at the width the layout gave it.
    void ViewDidLayoutSubviews() override {
        // The width is passed on only when it differs, so that layout can settle. A page 540 wide
        // leaves the text 540 - 2 * 28 = 484 points; once that is set, further passes change
        // nothing.
        if (auto text = text_.lock();
            text && text->Bounds().Width() != text->PreferredMaxLayoutWidth())
            text->SetPreferredMaxLayoutWidth(text->Bounds().Width());
    }

  private:
    int number_;
    std::weak_ptr<ui::Label> text_;
};

// The container's layout: the pages area, the dots and the button.
class TutorialContainer : public ScribblePadTutorialController {
  public:
    // Set in the constructor so that the size is known before the view is loaded.
    TutorialContainer() { SetPreferredContentSize({540, 640}); }

    void LoadView() override {
        auto root = ui::View::Make<ui::View>();
        root->SetAccessibilityIdentifier("tutorial");
        root->SetBackgroundColor(ui::Color::NamedOrMagenta("Themes/default/AppBkg"));
        SetView(root);

        auto container = ui::View::Make<ui::View>();
        container->SetTranslatesAutoresizingMaskIntoConstraints(false);
        root->AddSubview(container);

        auto dots = ui::View::Make<ui::PageControl>();
        dots->SetAccessibilityIdentifier("tutorial.pagecontrol");
        // One dot per text. The pager counts its own pages, so the two agree only while a scene
        // exists for each text.
        dots->SetNumberOfPages(static_cast<int>(kTexts.size()));
        dots->SetCurrentPageIndicatorTintColor(
            ui::Color::NamedOrMagenta("Themes/default/AppTextHl"));
        dots->SetPageIndicatorTintColor(ui::Color::NamedOrMagenta("Themes/default/TapeLine"));
        dots->SetTranslatesAutoresizingMaskIntoConstraints(false);
        root->AddSubview(dots);

        auto button = ui::View::Make<ui::Button>();
        button->SetAccessibilityIdentifier("tutorial.button");
        button->SetBackgroundColor(ui::Color::NamedOrMagenta("Themes/default/AppTextHl"));
        button->SetTitleColor(ui::Color::NamedOrMagenta("Themes/default/ButtonTextHl"));
        button->TitleLabel()->SetFont(gfx::Font::System(18, gfx::Font::Weight::kSemibold));
        button->GetLayer().SetCornerRadius(12);
        button->SetTranslatesAutoresizingMaskIntoConstraints(false);
        // Bound weakly: the controller owns the view and so the button, and a strong reference
        // back would keep them all alive.
        button->AddAction(
            ui::kTouchUpInside,
            core::BindWeak(*this, &ScribblePadTutorialController::OnContinueWithSender));
        root->AddSubview(button);

        // The chain is fixed from the bottom up and the pages area gets what is left. In a root
        // 640 high without safe area insets the button spans 570 to 620, the dots end at 562, and
        // the pages fill the space from 0 to the top of the dots.
        ui::LayoutConstraint::Activate({
            container->TopAnchor().ConstraintEqualTo(root->SafeAreaLayoutGuide().TopAnchor()),
            container->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
            container->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor()),
            container->BottomAnchor().ConstraintEqualTo(dots->TopAnchor()),
            dots->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
            dots->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor()),
            dots->HeightAnchor().ConstraintEqualToConstant(ui::PageControl::kHeight),
            dots->BottomAnchor().ConstraintEqualTo(button->TopAnchor(), -8),
            button->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 20),
            button->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -20),
            button->HeightAnchor().ConstraintEqualToConstant(50),
            button->BottomAnchor().ConstraintEqualTo(root->SafeAreaLayoutGuide().BottomAnchor(),
                                                     -20),
        });
        // ViewDidLoad and GoToPage reach the dots and the button through these weak members, so
        // they must be set while the view is being loaded. The root view owns both objects by now.
        PageCtrl = dots;
        Button = button;
        // The identifier must equal the one PrepareForSegue tests, or Pages stays empty and the
        // button does nothing. Without a storyboard the container shows no pages.
        if (auto storyboard = GetStoryboard())
            EmbedChild("pagesControllerSegue",
                       storyboard->InstantiateViewController("ScribblePadTutorialPages"),
                       *container);
    }
};

}  // namespace

// Has to run before the screen is asked for by name. It creates no controllers itself; it only
// stores the functions that make them.
void RegisterScribblePadTutorialScreen() {
    ui::Storyboard::Definition def;
    def.initial = [] { return std::make_shared<TutorialContainer>(); };
    def.scenes["ScribblePadTutorialPages"] = [] {
        return std::make_shared<ScribblePadTutorialPagesController>();
    };
    // This loop follows the size of kTexts, but the pager asks for the fixed names "IntroPage1" to
    // "IntroPage5". A sixth page therefore needs a change there too, besides its text and picture.
    for (int n = 1; n <= static_cast<int>(kTexts.size()); ++n)
        def.scenes["IntroPage" + std::to_string(n)] = [n] {
            // The number is captured by value because the function runs after the loop has ended,
            // when a reference to n would no longer be valid.
            return std::make_shared<TutorialPage>(n);
        };
    ui::Storyboard::Register("ScribblePadTutorial", std::move(def));
}

}  // namespace scribble
