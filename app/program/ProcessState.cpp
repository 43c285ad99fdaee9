#include "app/program/ProcessState.h"

#include "app/controls/Theme.h"
#include "app/layout/Layout.h"
#include "app/program/AppState.h"
#include "app/scribble/CalcLAMYManager.h"
#include "platform/stylus/StylusManager.h"
#include "platform/ui/Storyboard.h"

namespace program {

void ProcessState::ResetForTests() {
    AppState::ResetForTests();
    layout::Layout::Reset();
    controls::ResetTheme();
    ui::Storyboard::ResetForTests();
    // A pad of an earlier launch registered its pen shortcuts; the next pad registers its own.
    scribble::CalcLAMYManager::SetShortcuts({});
    stylus::StylusManager::Shared().Reset();
}

}  // namespace program
