#pragma once

#include <cstdint>

namespace ui {

// Handle of one unknown of a Solver. Id 0 is "no variable".
class Variable {
  public:
    Variable() = default;
    explicit Variable(uint32_t id) : id_(id) {}

    uint32_t Id() const { return id_; }
    bool IsValid() const { return id_ != 0; }

    friend bool operator==(Variable a, Variable b) { return a.id_ == b.id_; }
    friend bool operator<(Variable a, Variable b) { return a.id_ < b.id_; }

  private:
    uint32_t id_ = 0;
};

}  // namespace ui
