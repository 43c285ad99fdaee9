#pragma once

#include <string>

namespace ui {
class ViewController;
}

namespace settings {

// Once per installed version: the introduction on a first start, the short screen of what is
// new after a minor update, nothing otherwise. Also offers the scribble pad's tutorial once. The
// only state is the two version markers in the user defaults, "WhatsNewShown" and
// "ScribblePadTutorialShown" ("0.0" means never).
class WhatsNew {
  public:
    WhatsNew() = delete;

    // On the main screen's first appearance.
    static void CheckVersion(ui::ViewController& presenter);
    // The paged introduction ("Whatsnew").
    static void ShowIntro(ui::ViewController& presenter);
    // "NewInCurrentVersionIPhone" at the phone layout size, else "NewInCurrentVersionIPad".
    static void ShowNewInVersion(ui::ViewController& presenter);
    // The scribble pad's tutorial when forced or never shown; fades the pad's first-use overlay.
    static void ShowScribblePadTutorial(ui::ViewController& presenter, bool force);

    // Presents the initial controller of the named screen with the user's appearance; false,
    // with one warning, when there is no such screen or it has no initial controller.
    static bool PresentScreen(ui::ViewController& presenter, const std::string& name);
};

}  // namespace settings
