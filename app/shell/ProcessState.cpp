/*
 * Resets the process-wide state of the shell, layout and controls in one call, so that one test
 * does not see what another left behind.
 */
#include "app/shell/ProcessState.h"

#include "app/controls/AppHaptics.h"
#include "app/controls/SoundManager.h"
#include "app/controls/Theme.h"
#include "app/layout/Layout.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppState.h"
#include "app/shell/MainViewController.h"

namespace shell {

void ProcessState::ResetForTests() {
    MainViewController::ResetForTests();
    AppDelegate::ResetForTests();
    AppState::ResetForTests();
    layout::Layout::Reset();
    controls::ResetTheme();
    controls::SoundManager::Reset();
    controls::AppHaptics::Reset();
}

}  // namespace shell
