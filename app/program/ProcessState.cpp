/*
 * Resets the theme first, then the storyboards, through their own static calls.
 */
#include "app/program/ProcessState.h"

#include "app/controls/Theme.h"
#include "platform/ui/Storyboard.h"

namespace program {

void ProcessState::ResetForTests() {
    controls::ResetTheme();
    ui::Storyboard::ResetForTests();
}

}  // namespace program
