#pragma once

#include <memory>

namespace ui {
class LayoutConstraint;
class LayoutGuide;
}  // namespace ui

namespace layout {

// A layout guide whose width or height follows the reference length: Mult × the etalon gap of
// the current layout. Starts at 2.0 until the first size computation.
class EtalonedGuide {
  public:
    enum class Dimension { kWidth, kHeight };

    // Makes the guide's dimension = 2.0 and activates it at once (it belongs to no group and is
    // never switched off; it waits for the guide's view to join a window).
    EtalonedGuide(const std::shared_ptr<ui::LayoutGuide>& guide, Dimension dimension, float mult);

    // The constant becomes Mult × value, multiplied in single precision.
    void Update(float value);

    std::shared_ptr<ui::LayoutGuide> Guide() const { return guide_.lock(); }
    const std::shared_ptr<ui::LayoutConstraint>& Constr() const { return constr_; }
    float Mult() const { return mult_; }

  private:
    std::weak_ptr<ui::LayoutGuide> guide_;
    std::shared_ptr<ui::LayoutConstraint> constr_;
    float mult_;
};

}  // namespace layout
