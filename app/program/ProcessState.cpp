#include "app/program/ProcessState.h"

#include "app/controls/Theme.h"
#include "app/layout/Layout.h"
#include "platform/ui/Storyboard.h"

namespace program {

void ProcessState::ResetForTests() {
    layout::Layout::Reset();
    controls::ResetTheme();
    ui::Storyboard::ResetForTests();
}

}  // namespace program
