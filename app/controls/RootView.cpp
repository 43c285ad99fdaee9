/*
 * Applies a waiting window size inside the constraint pass, before the base class runs its own
 * update.
 */
#include "app/controls/RootView.h"

#include "app/controls/MainScreen.h"
#include "app/engine/Calculator.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"

namespace controls {

void RootView::UpdateConstraints() {
    if (CurrWndSize) {
        gfx::Size size = *CurrWndSize;
        // Cleared before the work, so a size set while it runs waits for the next pass.
        CurrWndSize.reset();
        layout::Layout::Apply();
        layout::Sizing::Recompute(size);
        if (auto* screen = MainScreen::Shared()) {
            if (auto* calc = screen->Calc())
                calc->Display.DisplayLimit = layout::Sizing::DisplayLimit();
            screen->RefreshDisplay();
        }
    }
    ui::View::UpdateConstraints();
}

}  // namespace controls
