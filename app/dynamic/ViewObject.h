#pragma once

// Usage:
//   dynamic::ViewObject::RegisterClasses();                 // once, before classes are looked up
//   rt::ObjectPtr label = dynamic::ViewObject::For(someLabel);
//   label->RespondsTo(rt::Selector("setText:"))         // true

#include <memory>

#include "platform/runtime/Object.h"

namespace rt {
class Class;
}

namespace ui {
class View;
}

namespace dynamic {

// A view as an object of the runtime, so that its properties and a few methods can be reached
// by name. The runtime classes "View", "Label" and "Button" follow the view classes; "alloc"
// makes an object without a view and an "init…" member makes the view.
class ViewObject : public rt::Object {
  public:
    // Registers the view classes with the runtime (idempotent).
    static void RegisterClasses();
    // The runtime object for `view`, of the most derived registered class; nullptr for nullptr.
    static std::shared_ptr<ViewObject> For(std::shared_ptr<ui::View> view);

    const std::shared_ptr<ui::View>& GetView() const { return view_; }
    void SetView(std::shared_ptr<ui::View> view) { view_ = std::move(view); }
    std::string Description() const override;

    explicit ViewObject(const rt::Class& cls) : rt::Object(cls) {}

  private:
    std::shared_ptr<ui::View> view_;
};

}  // namespace dynamic
