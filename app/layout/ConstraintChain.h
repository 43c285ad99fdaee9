#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/layout/LG.h"
#include "platform/ui/layout/LayoutPriority.h"

namespace ui {
class LayoutConstraint;
}

namespace layout {

// The builders' chained registration of one constraint:
//   layout::ConstraintChain(view->WidthAnchor().ConstraintEqualToConstant(438))
//       .WithPriority(999).Named("maincont_width").In(tablet);
class ConstraintChain {
  public:
    explicit ConstraintChain(std::shared_ptr<ui::LayoutConstraint> constraint)
        : constraint_(std::move(constraint)) {}

    // Under no rules (the always-on group), whatever scope is open.
    ConstraintChain& Always();
    ConstraintChain& In(const LG& condition);
    // Under a copy of the current scope's rules.
    ConstraintChain& InScope();
    ConstraintChain& Named(const std::string& name);
    ConstraintChain& WithPriority(ui::LayoutPriority priority);

    const std::shared_ptr<ui::LayoutConstraint>& Get() const { return constraint_; }
    operator std::shared_ptr<ui::LayoutConstraint>() const { return constraint_; }

  private:
    std::shared_ptr<ui::LayoutConstraint> constraint_;
};

}  // namespace layout
