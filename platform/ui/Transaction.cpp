/*
 * Edits the shared Animator's contexts and keeps no state of its own: Begin pushes a context, the
 * setters change the innermost one and Commit pops it, so the calls must pair up with the settings
 * between them. With no context open, a setter does nothing.
 */
#include "platform/ui/Transaction.h"

#include "platform/ui/Animator.h"

namespace ui {

void Transaction::Begin() {
    Animator& a = Animator::Shared();
    Animator::Context c;
    // Inherit the enclosing block's animation until this transaction says otherwise.
    if (auto* outer = a.Innermost()) {
        c.duration = outer->duration;
        c.delay = outer->delay;
        c.curve = outer->curve;
        c.disabled = outer->disabled;
    }
    a.PushContext(c);
}

void Transaction::Commit() {
    Animator::Shared().PopContext();
}

void Transaction::SetAnimationDuration(double seconds) {
    if (auto* c = Animator::Shared().Innermost()) c->duration = seconds;
}

void Transaction::SetAnimationCurve(AnimationCurve curve) {
    if (auto* c = Animator::Shared().Innermost()) c->curve = curve;
}

void Transaction::SetDisableActions(bool disable) {
    if (auto* c = Animator::Shared().Innermost()) c->disabled = disable;
}

void Transaction::SetCompletion(std::function<void()> completion) {
    // The bool argument is ignored, and a second call replaces the first completion.
    if (auto* c = Animator::Shared().Innermost())
        c->group->completion = [completion = std::move(completion)](bool) {
            if (completion) completion();
        };
}

}  // namespace ui
