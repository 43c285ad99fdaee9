#pragma once

namespace ui {

class TextField;

// What a text field asks and tells its delegate while it edits.
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool ShouldBeginEditing(TextField& /*field*/) { return true; }
    virtual void DidBeginEditing(TextField& /*field*/) {}
    // Return was pressed; ending the edit is the delegate's call.
    virtual bool ShouldReturn(TextField& /*field*/) { return true; }
    virtual void DidEndEditing(TextField& /*field*/) {}
};

}  // namespace ui
