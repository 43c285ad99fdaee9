#pragma once

#include <memory>

#include "app/tape/PhysicsCtrlView.h"
#include "platform/render/Rect.h"

namespace ui {
class PanGestureRecognizer;
class View;
}  // namespace ui

namespace tape {

// Drags and throws the display over the keypad: the display moves only through the layout
// machine (dragState, cboxState and four named constraints), during a throw following the
// physics view frame by frame. Owned by the main screen controller. Views and constraints are
// read from the layout machine on every call; when one is missing the call does nothing.
class TapeMovesController {
  public:
    // Where the display's top may go during one pan event (main container coordinates).
    struct Travel {
        double top = 0;     // resting on the keypad
        double bottom = 0;  // resting on the control box
    };

    std::weak_ptr<ui::View> view;  // the root view: velocity space, height thresholds
    bool Dragging = false;
    bool PhysicControlled = false;
    double dragYOffset = 0;
    double physLastY = 0;  // not reset per throw
    int physDirection = 0;
    double boundaryTop = 0;
    double boundaryBottom = 0;

    explicit TapeMovesController(const std::shared_ptr<ui::View>& rootView);

    void HandlePan(ui::PanGestureRecognizer& recognizer);
    void OnPhysicsEvent(ui::View& physicsView, PhysicsCtrlView::EventType event);

    static void SetDisplayDragged();
    static void SetDisplayAtNormal();
    static void ReturnDisplayToNormal();
    static void SetDisplayAtBottom();
    void OpenControlBox();
    void CloseControlBox();
    void SetControlBoxOpen(bool open);
    void SettleAfterThrow();

    // The rules, apart so their edges can be checked one by one.
    static double Target(double fingerY, double offset, const Travel& travel);
    // +1 (down) or -1 (up) for a release at target with vertical velocity vy.
    static int ReleaseDirection(double target, double vy, const Travel& travel);
    // The throw's boundary for a display of height d in a container of width w.
    static gfx::Rect BoundaryRect(const Travel& travel, double w, double d);
    static bool CollisionOpensBox(int direction, double physicsMinY, double rootHeight);
    static bool SettlesAtBottom(double lastMaxY, double rootHeight);

  private:
    void LayOutRoot();
};

}  // namespace tape
