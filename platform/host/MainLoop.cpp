#include "platform/host/MainLoop.h"

#include <algorithm>

#include "platform/core/MainQueue.h"
#include "platform/ui/Animator.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

namespace host {

MainLoop::MainLoop(std::shared_ptr<ui::Window> window, core::MainQueue& queue)
    : window_(std::move(window)), queue_(queue) {}

MainLoop::~MainLoop() {
    if (framePending_) queue_.Cancel(frameTimer_);
}

void MainLoop::Turn() {
    window_->Tick();
    queue_.RunQueued();
    queue_.RunDueTimers();
    window_->LayoutIfNeeded();
    ui::Animator& animator = ui::Animator::Shared();
    animator.Tick();
    double now = animator.Now();
    if (ui::DisplayLink::AnyRunning() && now >= nextFrame_ - 1e-9) {
        // Once per frame, however many turns the frame has.
        nextFrame_ = now + ui::DisplayLink::kFrameInterval;
        ui::DisplayLink::FireAll(now);
        // Display-link callbacks usually move views.
        window_->LayoutIfNeeded();
    }
    window_->FinishTurn();
    // Presented values move with time: come back next frame (whether that draws anything is
    // the damage's business).
    if (Animating()) ScheduleFrame();
}

bool MainLoop::Animating() const {
    return ui::Animator::Shared().HasRunningAnimations() || ui::DisplayLink::AnyRunning();
}

void MainLoop::ScheduleFrame() {
    if (framePending_) return;
    framePending_ = true;
    // A frame after the last one was due, not after this turn (which wakes a little late each
    // time): the cadence stays that of the display. After a pause, a frame from now.
    const double now = queue_.GetClock()->Now();
    const double interval = ui::DisplayLink::kFrameInterval;
    double due = frameDue_ + interval;
    if (due < now - interval) due = now + interval;
    frameDue_ = std::max(due, now);
    // The loop cancels it when it goes first: the block holds nothing to check, and is small
    // enough to be stored without an allocation every frame.
    frameTimer_ = queue_.AsyncAfter(frameDue_ - now, [this] { framePending_ = false; });
}

bool MainLoop::Idle(const std::function<bool()>& inputWaiting) {
    if (Animating() || NeedsRender() || queue_.HasQueued()) return false;
    if (auto next = queue_.TimeUntilNextTimer(); next && *next <= 0) return false;
    return window_->RenderIdle(kIdleSlice, inputWaiting);
}

bool MainLoop::NeedsRender() {
    return window_->Damage().HasDamage();
}

}  // namespace host
