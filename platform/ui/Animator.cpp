/*
 * Keeps a stack of animation contexts and a list of running tracks. Animate pushes a context, runs
 * the block, whose property changes register tracks, and pops the context, which closes its group.
 * Tick takes out the tracks that are over and counts down their groups. A group completes once it
 * is closed and has no running track, whichever happens last.
 */
#include "platform/ui/Animator.h"

#include <algorithm>

#include "platform/core/MainQueue.h"

namespace ui {

Animator& Animator::Shared() {
    static Animator animator;
    return animator;
}

double Animator::Now() const {
    if (frameTime_) return *frameTime_;
    return core::MainQueue::Main().GetClock()->Now();
}

void Animator::BeginFrame(double now) {
    framed_ = true;
    // Shifts each waiting track by the time since it was registered, keeping its delay. Registered
    // at 10.00 with a delay of 0.2 it starts at 10.20; a first frame at 10.05 moves that to 10.25.
    for (auto& [weak, startedAt] : unframed_)
        if (auto track = weak.lock()) track->start += now - startedAt;
    unframed_.clear();
    frameTime_ = now;
}

void Animator::EndFrame() {
    frameTime_.reset();
}

const Animator::Context* Animator::AnimatingContext() const {
    if (contexts_.empty()) return nullptr;
    const Context& c = contexts_.back();
    if (c.disabled || c.duration <= 0) return nullptr;
    return &c;
}

void Animator::PushContext(Context context) {
    if (!context.group) context.group = std::make_shared<AnimationGroup>();
    contexts_.push_back(std::move(context));
}

void Animator::PopContext() {
    if (contexts_.empty()) return;
    auto group = contexts_.back().group;
    contexts_.pop_back();
    // Must come before MaybeComplete, which ignores open groups. That is also what completes a
    // block that started no track.
    group->closed = true;
    MaybeComplete(group);
}

void Animator::Animate(double duration, double delay, AnimationCurve curve,
                       const std::function<void()>& animations,
                       std::function<void(bool)> completion) {
    Animator& a = Shared();
    Context c;
    c.duration = std::max(0.0, duration);
    c.delay = std::max(0.0, delay);
    c.curve = curve;
    // Looking at the innermost context is enough, as each nested Animate copies the flag down.
    c.disabled = !a.contexts_.empty() && a.contexts_.back().disabled;
    c.group = std::make_shared<AnimationGroup>();
    c.group->completion = std::move(completion);
    a.PushContext(c);
    if (animations) animations();
    a.PopContext();
}

void Animator::PerformWithoutAnimation(const std::function<void()>& changes) {
    Animator& a = Shared();
    Context c;
    c.disabled = true;
    a.PushContext(c);
    if (changes) changes();
    a.PopContext();
}

void Animator::Register(const std::shared_ptr<AnimationTrack>& track) {
    track->group->running++;
    tracks_.push_back(track);
    if (framed_) unframed_.emplace_back(track, Now());
    // Make sure a loop turn runs when the animation ends, so its completion is not late even
    // when nothing else is scheduled (a virtual clock stops exactly there).
    core::MainQueue::Main().AsyncAfter(std::max(0.0, track->End() - Now()), [] {});
}

void Animator::TrackEnded(AnimationTrack& track, bool removed) {
    if (removed) track.group->removed = true;
    track.group->running--;
    MaybeComplete(track.group);
}

void Animator::MaybeComplete(const std::shared_ptr<AnimationGroup>& group) {
    if (group->done || !group->closed || group->running > 0) return;
    // Set before any callback runs, so a callback that gets back to this group cannot complete it
    // twice.
    group->done = true;
    auto settle = std::move(group->settle);
    group->settle.clear();
    for (auto& s : settle) s();
    if (group->completion) {
        auto completion = std::move(group->completion);
        group->completion = nullptr;
        completion(!group->removed);
    }
}

void Animator::Tick() {
    double now = Now();
    // Completions may start new animations; work on a snapshot.
    std::vector<std::shared_ptr<AnimationTrack>> ended;
    auto it = std::remove_if(tracks_.begin(), tracks_.end(), [&](const auto& t) {
        if (t->removed || now >= t->End()) {
            ended.push_back(t);
            return true;
        }
        return false;
    });
    tracks_.erase(it, tracks_.end());
    for (auto& t : ended) {
        // Read at the track's turn, so a removal by a completion run earlier in this loop still
        // counts.
        bool removed = t->removed;
        if (!removed) t->finished = true;
        TrackEnded(*t, removed);
    }
}

void Animator::DiscardAll() {
    framed_ = false;
    frameTime_.reset();
    unframed_.clear();
    for (auto& t : tracks_) {
        t->removed = true;
        // A context still on the stack may hold this group; done makes its later PopContext run
        // nothing.
        t->group->done = true;
        t->group->completion = nullptr;
        t->group->settle.clear();
    }
    tracks_.clear();
}

void Animator::RemoveAll() {
    // The list is emptied before completions run, so animations they start stay registered.
    auto all = std::move(tracks_);
    tracks_.clear();
    for (auto& t : all) {
        t->removed = true;
        TrackEnded(*t, true);
    }
}

}  // namespace ui
