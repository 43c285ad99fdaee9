#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controls/Themable.h"
#include "platform/core/Subscription.h"
#include "platform/number/BigFloat.h"
#include "platform/ui/Label.h"

namespace ui {
class GestureRecognizer;
}  // namespace ui

namespace tape {

// A tape label that carries one number: a double tap memorizes it, a long press opens its menu.
class ExpressionLabel : public ui::Label, public controls::Themable {
  public:
    std::optional<num::BigFloat> Value;

    ExpressionLabel() = default;

    // Idempotent: gestures and the size observer are installed once; later runs switch
    // interaction with Value and apply font, z position and theme again.
    virtual void Setup();
    virtual num::BigFloat GetNumber();
    void ApplyNewSize();
    void ApplyThemeSelf(const std::string& theme) override;

  private:
    std::shared_ptr<ui::GestureRecognizer> doubleTap_;
    std::shared_ptr<ui::GestureRecognizer> longPress_;
    core::Subscription sizes_;
};

}  // namespace tape
