/*
 * Keeps a process-wide list of attached interactions and passes each pencil double-tap to the
 * delegates of those in the given window. The list owns its entries while their views live, and
 * entries whose view has gone are pruned at the next detach or delivery.
 */
#include "platform/ui/PencilInteraction.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

std::atomic<int> preferredAction{PencilInteraction::kSwitchEraser};
std::atomic<bool> pencilOnly{false};

// Attached interactions in attachment order; an entry goes when its view has gone.
std::vector<std::shared_ptr<PencilInteraction>>& Attached() {
    static std::vector<std::shared_ptr<PencilInteraction>> list;
    return list;
}

void Prune() {
    auto& list = Attached();
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const auto& i) { return !i->GetView(); }),
        list.end());
}

}  // namespace

std::shared_ptr<PencilInteraction> PencilInteraction::Make(
    std::weak_ptr<PencilInteractionDelegate> delegate) {
    return std::make_shared<PencilInteraction>(std::move(delegate));
}

// Detach clears view_ first, so Prune drops the old entry and the interaction is never listed
// twice.
void PencilInteraction::AttachTo(const std::shared_ptr<View>& view) {
    Detach();
    if (!view) return;
    view_ = view;
    Attached().push_back(shared_from_this());
}

void PencilInteraction::Detach() {
    view_.reset();
    Prune();
}

PencilInteraction::TapAction PencilInteraction::PreferredTapAction() {
    // TapAction has a fixed underlying type, so the cast is well defined for numbers outside its
    // named values too.
    return static_cast<TapAction>(preferredAction.load());
}

bool PencilInteraction::PrefersPencilOnlyDrawing() {
    return pencilOnly.load();
}

void PencilInteraction::SetPreferredTapAction(int action) {
    preferredAction.store(action);
}

void PencilInteraction::SetPrefersPencilOnlyDrawing(bool only) {
    pencilOnly.store(only);
}

void PencilInteraction::DeliverDoubleTap(const Window& window) {
    Prune();
    auto list = Attached();  // a delegate may attach or detach
    for (const auto& interaction : list) {
        auto view = interaction->GetView();
        // Checked per entry because an earlier delegate may have detached or disabled this one.
        // Interactions attached during the loop miss this tap.
        if (!view || !interaction->enabled_ || view->GetWindow().get() != &window) continue;
        if (auto delegate = interaction->delegate_.lock())
            delegate->PencilInteractionDidTap(*interaction);
    }
}

}  // namespace ui
