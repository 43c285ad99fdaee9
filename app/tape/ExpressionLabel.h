#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controls/MemorizableLabel.h"
#include "app/controls/Themable.h"
#include "platform/core/Subscription.h"
#include "platform/number/BigFloat.h"

namespace ui {
class GestureRecognizer;
}  // namespace ui

namespace tape {

// A tape label that carries one number: a double tap memorizes it, a long press opens its menu.
class ExpressionLabel : public controls::MemorizableLabel, public controls::Themable {
  public:
    std::optional<num::BigFloat> Value;

    ExpressionLabel() = default;

    // Idempotent: gestures and the size observer are installed once; later runs switch
    // interaction with Value and apply font, z position and theme again.
    virtual void Setup();
    // Value, or the error marker without one.
    num::BigFloat GetNumber() override;
    void ApplyNewSize();
    void ApplyThemeSelf(const std::string& theme) override;

  private:
    std::shared_ptr<ui::GestureRecognizer> doubleTap_;
    std::shared_ptr<ui::GestureRecognizer> longPress_;
    core::Subscription sizes_;
};

}  // namespace tape
