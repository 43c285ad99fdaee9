/*
 * Registers a factory for the popover under a storyboard name. The factory makes a new controller,
 * gives it the popover style and size, and anchors it to a view. The popover is returned without
 * an expression, so it starts in its waiting look.
 */
#include "app/recognition/ApplyAsciimathScreen.h"

#include "app/controls/MainScreen.h"
#include "app/layout/Layout.h"
#include "app/recognition/ApplyAsciimathPopoverController.h"
#include "platform/ui/PopoverArrowDirection.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Storyboard.h"

namespace recognition {

void RegisterApplyAsciimathScreen() {
    ui::Storyboard::Register(
        "ApplyAsciimath",
        {[] {
             auto popover = std::make_shared<ApplyAsciimathPopoverController>();
             popover->SetModalPresentationStyle(ui::ModalPresentationStyle::kPopover);
             popover->SetPreferredContentSize({ApplyAsciimathPopoverController::kWidth,
                                               ApplyAsciimathPopoverController::kHeight});
             // The anchor is looked up when the factory runs, not at registration, so it follows
             // the layout of that moment. The main screen's view is tried only without a display
             // view, and the screen and its controller are checked for null on the way.
             auto anchor = layout::Layout::View<ui::View>(layout::ViewRef::kDisplayView);
             if (!anchor) {
                 auto* screen = controls::MainScreen::Shared();
                 auto* controller = screen ? screen->GetViewController() : nullptr;
                 if (controller) anchor = controller->GetView();
             }
             auto presentation = popover->GetPopoverPresentationController();
             presentation->SetSourceView(anchor);
             presentation->SetPermittedArrowDirections(ui::kArrowUp | ui::kArrowDown);
             // Keeps the popover from covering the view it points at.
             presentation->SetCanOverlapSourceViewRect(false);
             return popover;
         },
         {}});
}

}  // namespace recognition
