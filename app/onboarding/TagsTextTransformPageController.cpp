/*
 * Restyles the page's labels once, at load, by replacing their tagged text in place.
 */
#include "app/onboarding/TagsTextTransformPageController.h"

#include "app/onboarding/MakeTaggedText.h"
#include "platform/ui/Label.h"

namespace settings {

void TagsTextTransformPageController::ViewDidLoad() {
    TransformLabels();
}

void TagsTextTransformPageController::TransformLabels() {
    if (!ContentView) return;
    for (const auto& view : ContentView->Subviews()) {
        auto label = std::dynamic_pointer_cast<ui::Label>(view);
        if (!label) continue;
        // The label is passed too, since its font and interface style decide the highlight's look.
        label->SetAttributedText(MakeTaggedText(label->Text(), *label));
    }
}

}  // namespace settings
