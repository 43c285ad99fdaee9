#pragma once

#include <functional>

#include "platform/ui/AnimationCurve.h"

namespace ui {

// Groups layer property changes. Begin/Commit nest. Inside a transaction with a duration, layer
// changes animate over it; SetDisableActions(true) makes them immediate even inside a view
// animation block. A transaction without a duration adds no animation of its own.
class Transaction {
  public:
    static void Begin();
    static void Commit();
    static void SetAnimationDuration(double seconds);
    static void SetAnimationCurve(AnimationCurve curve);
    static void SetDisableActions(bool disable);
    static void SetCompletion(std::function<void()> completion);
};

}  // namespace ui
