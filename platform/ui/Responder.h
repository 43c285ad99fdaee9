#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Rect.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Press.h"
#include "platform/ui/Touch.h"

namespace ui {

class Window;

// An object in the responder chain (views, view controllers, the window). Unhandled events are
// passed to NextResponder().
class Responder : public std::enable_shared_from_this<Responder> {
  public:
    virtual ~Responder();

    virtual std::shared_ptr<Responder> NextResponder() const { return nullptr; }
    // The window this responder is shown in (first responder status is per window).
    virtual std::shared_ptr<Window> ResponderWindow() const { return nullptr; }

    virtual bool CanBecomeFirstResponder() const { return false; }
    virtual bool CanResignFirstResponder() const { return true; }
    // The current first responder is asked to resign first; false if either refuses.
    virtual bool BecomeFirstResponder();
    virtual bool ResignFirstResponder();
    bool IsFirstResponder() const;

    virtual void TouchesBegan(const TouchSet& touches, const Event& event);
    virtual void TouchesMoved(const TouchSet& touches, const Event& event);
    virtual void TouchesEnded(const TouchSet& touches, const Event& event);
    virtual void TouchesCancelled(const TouchSet& touches, const Event& event);

    virtual void PressesBegan(const std::vector<Press>& presses);
    virtual void PressesEnded(const std::vector<Press>& presses);
    // Mouse wheel or two-finger scroll over this responder: points in window axes (positive y
    // shows what lies lower on the screen). The default passes it to the next responder.
    virtual void ScrollWheel(double dx, double dy);

    // The commands added with AddKeyCommand, unless a subclass offers others.
    virtual std::vector<KeyCommand> KeyCommands() const { return keyCommands_; }
    void AddKeyCommand(KeyCommand command);
    // Removes the added commands with the same input, modifiers and action.
    void RemoveKeyCommand(const KeyCommand& command);
    // Whether this responder handles `action` now (key commands and edit menus ask).
    virtual bool CanPerformAction(const std::string& action, const Responder* sender) const;
    // Performs `action`; returns whether it did. Default: runs the handler of a key command with
    // that action.
    virtual bool PerformAction(const std::string& action, Responder* sender);

    // Text input for a first responder that takes text.
    virtual bool AcceptsTextInput() const { return false; }
    virtual void InsertText(const std::string& text);
    virtual void DeleteBackward() {}
    // The input method's composition (not yet text); `cursor` is a byte offset into it. Empty
    // text ends the composition.
    virtual void SetMarkedText(const std::string& /*text*/, size_t /*cursor*/) {}
    // Drops the composition without committing it.
    virtual void UnmarkText() {}
    // The caret in window points, where the input method places its candidates; none when
    // there is no caret.
    virtual std::optional<gfx::Rect> TextInputRect() const { return std::nullopt; }

  private:
    std::vector<KeyCommand> keyCommands_;
};

}  // namespace ui
