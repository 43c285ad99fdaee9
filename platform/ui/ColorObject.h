#pragma once

#include <memory>

#include "platform/runtime/Object.h"
#include "platform/ui/Color.h"

namespace rt {
class Class;
}

namespace ui {

// A colour as an object of the runtime (class "Color"), for colour properties reached by name.
class ColorObject : public rt::Object {
  public:
    static rt::Class& RuntimeClass();
    static std::shared_ptr<ColorObject> Make(const Color& color);

    const Color& Get() const { return color_; }
    std::string Description() const override;

    ColorObject(const rt::Class& cls, Color color) : rt::Object(cls), color_(color) {}

  private:
    Color color_;
};

}  // namespace ui
