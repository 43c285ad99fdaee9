#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/number/BigFloat.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"

namespace controls {

// A label showing a number the user can act on without typing: a double tap memorizes it with a
// short flash, a long press highlights it and opens the edit menu (Copy, Paste where a handler
// takes pasted text, Memorize). The label never reads its own text: the number comes from
// RetrieveNumberCallback, pasted text goes to PasteHandler. The owner adds the two recognizers
// (OnDoMemorize, OnDoMenu) and turns user interaction on.
class MemorizableLabel : public ui::Label {
  public:
    // Edit menu actions, answered by CanPerformAction and PerformAction.
    static constexpr const char* kActionCopy = "OnMenuCopy";
    static constexpr const char* kActionPaste = "OnMenuPaste";
    static constexpr const char* kActionMemorize = "OnMenuMemorize";

    using ui::Label::Label;

    std::function<num::BigFloat()> RetrieveNumberCallback;
    std::function<void(const std::string&)> PasteHandler;

    // What subclasses may change, in this order.
    // The label's number; the engine's error marker (a NaN) without a callback.
    virtual num::BigFloat GetNumber();
    // The base items of the edit menu: Copy.
    virtual std::vector<ui::EditMenu::Item> MenuItems();
    // Becomes first responder and shows the edit menu at the label.
    virtual void ShowMenu();
    // Paints the layer (not the view) in the theme's "NumberHl".
    virtual void Highlight();
    // Fades the highlight out over 0.1 s (quick) or 0.6 s.
    virtual void Unhighlight(bool quick);
    // Memorizes the number and refreshes the memory keys; a NaN does nothing.
    virtual void Memorize();
    // Puts the display's formatting of the number on the general pasteboard; a NaN does nothing.
    virtual void CopyNumber();
    // Hands the pasteboard's text ("" without any) to PasteHandler.
    virtual void Paste();

    // The double-tap path: memorize, flash, refresh the memory keys.
    void DoMemorize();
    void ClearHighlight();

    // Recognizer actions.
    void OnDoMemorize(ui::GestureRecognizer& recognizer);
    void OnDoMenu(ui::GestureRecognizer& recognizer);
    // Edit menu and notification entry points.
    void OnMenuCopy() { CopyNumber(); }
    void OnMenuPaste() { Paste(); }
    void OnMenuMemorize() { Memorize(); }
    void OnMenuClosed() { ResignFirstResponder(); }

    bool CanBecomeFirstResponder() const override { return true; }
    bool BecomeFirstResponder() override;
    bool ResignFirstResponder() override;
    bool CanPerformAction(const std::string& action, const ui::Responder* sender) const override;
    bool PerformAction(const std::string& action, ui::Responder* sender) override;

  private:
    // While first responder: the edit menu's did-hide notification.
    core::Subscription menuHidden_;
};

}  // namespace controls
