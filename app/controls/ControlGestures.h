#pragma once

#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"

namespace controls {

// Makes and keeps the three recognizers that move or edit the calculator by touch, and is their
// delegate: the display pan waits for the display swipe to fail, so a quick horizontal stroke
// edits the entry instead of starting a drag. The main screen owns the one instance (through a
// shared_ptr: recognizers keep their delegate weakly); callers add the recognizers to views.
class ControlGestures : public ui::GestureRecognizerDelegate,
                        public std::enable_shared_from_this<ControlGestures> {
  public:
    std::shared_ptr<ui::PanGestureRecognizer> PanDisplayGesture;
    std::shared_ptr<ui::SwipeGestureRecognizer> BackspaceGesture;
    std::shared_ptr<ui::PanGestureRecognizer> TapeDragGesture;

    // Each makes its recognizer with the action, keeps it (replacing an earlier one), becomes its
    // delegate and returns it.
    std::shared_ptr<ui::PanGestureRecognizer> MakeTapeDragGesture(
        ui::GestureRecognizer::Action action);
    std::shared_ptr<ui::PanGestureRecognizer> MakePanDisplayGesture(
        ui::GestureRecognizer::Action action);
    // Rightward, the platform's default direction.
    std::shared_ptr<ui::SwipeGestureRecognizer> MakeBackspaceGesture(
        ui::GestureRecognizer::Action action);

    // True exactly for (display pan, display swipe), by identity.
    bool ShouldRequireFailureOf(ui::GestureRecognizer& recognizer,
                                ui::GestureRecognizer& other) override;
};

}  // namespace controls
