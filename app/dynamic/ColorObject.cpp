/*
 * Wraps a colour in an instance of one runtime class, defined on first use and shared by the
 * objects Make returns.
 */
#include "app/dynamic/ColorObject.h"

#include <cstdio>

#include "platform/runtime/Class.h"

namespace dynamic {

using ui::Color;

rt::Class& ColorObject::RuntimeClass() {
    static rt::Class& cls = rt::Class::Define("Color", &rt::Class::Root());
    return cls;
}

std::shared_ptr<ColorObject> ColorObject::Make(const Color& color) {
    return std::make_shared<ColorObject>(RuntimeClass(), color);
}

std::string ColorObject::Description() const {
    const gfx::Color c = color_.Light();
    char text[64];
    // Three significant digits, so a third prints as 0.333.
    std::snprintf(text, sizeof text, "Color RGBA %.3g %.3g %.3g %.3g", c.r, c.g, c.b, c.a);
    return text;
}

}  // namespace dynamic
