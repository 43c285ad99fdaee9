#pragma once

#include <functional>
#include <memory>

#include "platform/core/MainQueue.h"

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
    // The queue outlives the loop.
    MainLoop(std::shared_ptr<ui::Window> window, core::MainQueue& queue);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    void Turn();
    // Something drew differently since the last frame: the window's damage is not empty.
    bool NeedsRender();
    // Animations or display links are running: the host should come back every frame.
    bool Animating() const;
    // An idle turn, after the turn and its frame: when nothing animates, waits to be drawn, is
    // queued or due, the window spends up to kIdleSlice of real time on its idle work
    // (Window::RenderIdle), stopping early when `inputWaiting` says so. Returns whether work is
    // left: the host comes back for another idle turn once it has handled what is waiting.
    bool Idle(const std::function<bool()>& inputWaiting = nullptr);
    static constexpr double kIdleSlice = 0.002;

  private:
    void ScheduleFrame();

    std::shared_ptr<ui::Window> window_;
    core::MainQueue& queue_;
    bool framePending_ = false;
    core::MainQueue::TimerId frameTimer_ = 0;  // the queue's timer that ends framePending_
    double frameDue_ = -1e9;                   // when the last frame timer was due
    double nextFrame_ = 0;
};

}  // namespace host
