#pragma once

#include <cstdint>
#include <memory>

namespace core {
class MainQueue;
}

namespace ui {
class Window;
}

namespace host {

// One turn of the main loop, after the host has delivered the turn's input events:
// gesture timers → main-queue blocks → due timers → constraint-update pass → layout pass
// (repeated while invalidated, bounded) → animation and display-link tick. Then the host renders
// the window's damage when NeedsRender() says there is some.
class MainLoop {
  public:
    MainLoop(std::shared_ptr<ui::Window> window, core::MainQueue& queue);

    void Turn();
    // Something drew differently since the last frame: the window's damage is not empty.
    bool NeedsRender();
    // Animations or display links are running: the host should come back every frame.
    bool Animating() const;

  private:
    void ScheduleFrame();

    std::shared_ptr<ui::Window> window_;
    core::MainQueue& queue_;
    bool framePending_ = false;
    double nextFrame_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace host
