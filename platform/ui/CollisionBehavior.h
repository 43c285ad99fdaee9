#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Rect.h"
#include "platform/ui/DynamicBehavior.h"

namespace ui {

class CollisionBehaviorDelegate;

// Keeps each item's frame inside rectangular boundaries (reference view coordinates). Items
// collide with boundaries only; an item taller (wider) than a boundary is not held by it along
// that axis.
class CollisionBehavior : public DynamicBehavior {
  public:
    enum class Mode { kBoundaries };
    struct Boundary {
        std::string identifier;
        gfx::Rect rect;
    };
    using DynamicBehavior::DynamicBehavior;

    // A boundary with an identifier already used replaces it.
    void AddBoundary(const std::string& identifier, const gfx::Rect& rect);
    void RemoveBoundary(const std::string& identifier);
    void RemoveAllBoundaries() { boundaries_.clear(); }
    const std::vector<Boundary>& Boundaries() const { return boundaries_; }
    Mode CollisionMode() const { return mode_; }
    void SetCollisionMode(Mode mode) { mode_ = mode; }
    void SetCollisionDelegate(std::weak_ptr<CollisionBehaviorDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<CollisionBehaviorDelegate> CollisionDelegate() const {
        return delegate_.lock();
    }

  private:
    std::vector<Boundary> boundaries_;
    Mode mode_ = Mode::kBoundaries;
    std::weak_ptr<CollisionBehaviorDelegate> delegate_;
};

}  // namespace ui
