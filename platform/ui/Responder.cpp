/*
 * Default behaviour of the responder chain: touches, presses and wheel turns go to NextResponder()
 * until an override keeps them or the chain ends. First responder status isn't stored here but
 * asked of the window, so a responder outside a window can't gain it. Actions are looked up in
 * whatever KeyCommands() returns, which a subclass may replace.
 */
#include "platform/ui/Responder.h"

#include <algorithm>

#include "platform/ui/Window.h"

namespace ui {

Responder::~Responder() = default;

bool Responder::IsFirstResponder() const {
    auto w = ResponderWindow();
    return w && w->FirstResponder().get() == this;
}

bool Responder::BecomeFirstResponder() {
    if (IsFirstResponder()) return true;
    auto w = ResponderWindow();
    if (!w || !CanBecomeFirstResponder()) return false;
    // shared_from_this() needs the responder to be owned by a shared_ptr.
    return w->MakeFirstResponder(shared_from_this());
}

bool Responder::ResignFirstResponder() {
    if (!CanResignFirstResponder()) return false;
    auto w = ResponderWindow();
    if (w && w->FirstResponder().get() == this) w->ClearFirstResponder();
    // Also true when it wasn't first responder: false means only that it refuses.
    return true;
}

void Responder::TouchesBegan(const TouchSet& t, const Event& e) {
    if (auto n = NextResponder()) n->TouchesBegan(t, e);
}
void Responder::TouchesMoved(const TouchSet& t, const Event& e) {
    if (auto n = NextResponder()) n->TouchesMoved(t, e);
}
void Responder::TouchesEnded(const TouchSet& t, const Event& e) {
    if (auto n = NextResponder()) n->TouchesEnded(t, e);
}
void Responder::TouchesCancelled(const TouchSet& t, const Event& e) {
    if (auto n = NextResponder()) n->TouchesCancelled(t, e);
}
void Responder::PressesBegan(const std::vector<Press>& p) {
    if (auto n = NextResponder()) n->PressesBegan(p);
}
void Responder::PressesEnded(const std::vector<Press>& p) {
    if (auto n = NextResponder()) n->PressesEnded(p);
}
void Responder::ScrollWheel(double dx, double dy) {
    if (auto n = NextResponder()) n->ScrollWheel(dx, dy);
}

bool Responder::CanPerformAction(const std::string& action, const Responder*) const {
    for (const auto& c : KeyCommands())
        if (c.action == action) return true;
    return false;
}

bool Responder::PerformAction(const std::string& action, Responder*) {
    // The default KeyCommands() returns a copy, so a handler may add or remove commands while it
    // runs.
    for (const auto& c : KeyCommands()) {
        // A match without a handler is passed over, so a later command with the same action can
        // still run.
        if (c.action != action || !c.handler) continue;
        c.handler(c);
        return true;
    }
    return false;
}

void Responder::AddKeyCommand(KeyCommand command) {
    keyCommands_.push_back(std::move(command));
}

void Responder::RemoveKeyCommand(const KeyCommand& command) {
    // Handlers aren't compared, and every match goes, duplicates included.
    std::erase_if(keyCommands_, [&](const KeyCommand& c) {
        return c.input == command.input && c.modifiers == command.modifiers &&
               c.action == command.action;
    });
}

void Responder::InsertText(const std::string&) {}

}  // namespace ui
