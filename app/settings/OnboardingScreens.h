#pragma once

#include <string>
#include <vector>

#include "platform/ui/Storyboard.h"

namespace settings {

// Registers the introduction ("Whatsnew", its pages controller and the ten page scenes) and the
// two new-in-version screens with ui::Storyboard. Called once at start-up.
void RegisterOnboardingScreens();

// The introduction's screen definition: the phone-and-tablet dialog, or the desktop pair whose
// page table does not follow the idiom.
ui::Storyboard::Definition IntroScreenDefinition(bool desktop);

// One introduction page as its screen definition builds it.
struct IntroPage {
    std::string identifier;  // scene: "IntroPage1", "IntroPage3iPad" …
    std::string title;       // English, translated when shown
    std::string text;        // tagged text, English
    std::string animation;   // base name of the animation, or empty
    std::string picture;     // symbol shown instead of an animation
};
const std::vector<IntroPage>& IntroPages();

// The lines of the new-in-version screen (English, translated when shown).
const std::vector<std::string>& ChangesInThisVersion();

}  // namespace settings
