#pragma once

#include <memory>

#include "platform/runtime/Object.h"
#include "platform/ui/Color.h"

namespace rt {
class Class;
}

namespace dynamic {

// A colour as an object of the runtime (class "Color"), for colour properties reached by name.
class ColorObject : public rt::Object {
  public:
    static rt::Class& RuntimeClass();
    static std::shared_ptr<ColorObject> Make(const ui::Color& color);

    const ui::Color& Get() const { return color_; }
    std::string Description() const override;

    ColorObject(const rt::Class& cls, ui::Color color) : rt::Object(cls), color_(color) {}

  private:
    ui::Color color_;
};

}  // namespace dynamic
