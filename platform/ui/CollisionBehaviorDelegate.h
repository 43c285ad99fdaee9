#pragma once

#include <string>

#include "platform/render/Point.h"

namespace ui {

class CollisionBehavior;
class View;

// Contacts between an item and a boundary of a collision behaviour.
class CollisionBehaviorDelegate {
  public:
    virtual ~CollisionBehaviorDelegate() = default;
    // The item just touched the boundary; its linear velocity is still the one it arrived with
    // (the bounce applies after this returns). `point` is in the reference view's coordinates.
    virtual void BeganContact(CollisionBehavior& /*behavior*/, View& /*item*/,
                              const std::string& /*boundary*/, gfx::Point /*point*/) {}
    virtual void EndedContact(CollisionBehavior& /*behavior*/, View& /*item*/,
                              const std::string& /*boundary*/) {}
};

}  // namespace ui
