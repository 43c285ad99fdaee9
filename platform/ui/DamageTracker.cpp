#include "platform/ui/DamageTracker.h"

#include <algorithm>

#include "platform/ui/Layer.h"

namespace ui {
namespace {

// Layers with an animation started, in any window or none; each window's Fold() takes care of
// its own.
std::vector<std::weak_ptr<Layer>>& AnimatingLayers() {
    static std::vector<std::weak_ptr<Layer>> layers;
    return layers;
}

}  // namespace

DamageTracker::DamageTracker(Layer& root) : root_(&root) {
    root.rootTracker_ = this;
}

DamageTracker::~DamageTracker() {
    if (root_->rootTracker_ == this) root_->rootTracker_ = nullptr;
    for (auto& w : pending_)
        if (auto l = w.lock(); l && l->pendingIn_ == this) l->pendingIn_ = nullptr;
}

gfx::Rect DamageTracker::RootBounds() const {
    return {{0, 0}, root_->Frame().size};
}

void DamageTracker::AddAll() {
    region_.Add(RootBounds());
}

void DamageTracker::LayerWillChange(Layer& layer) {
    if (layer.pendingIn_ == this) return;  // its extent as drawn is already damaged
    region_.Add(layer.ExtentInRoot());
    layer.pendingIn_ = this;
    pending_.push_back(layer.weak_from_this());
    // A window nobody draws (a test, a hidden window) still churns layers: drop the dead.
    if (pending_.size() >= compactAt_) {
        std::erase_if(pending_, [](const std::weak_ptr<Layer>& w) { return w.expired(); });
        compactAt_ = std::max<size_t>(256, pending_.size() * 2);
    }
}

void DamageTracker::LayerStartedAnimating(Layer& layer) {
    if (layer.animationListed_) return;
    layer.animationListed_ = true;
    AnimatingLayers().push_back(layer.weak_from_this());
}

void DamageTracker::Fold() {
    std::vector<std::weak_ptr<Layer>> pending = std::move(pending_);
    pending_.clear();
    for (auto& w : pending) {
        auto layer = w.lock();
        if (!layer || layer->pendingIn_ != this) continue;
        layer->pendingIn_ = nullptr;
        if (layer->Tracker() == this) region_.Add(layer->ExtentInRoot());
    }
    auto& animating = AnimatingLayers();
    for (size_t i = 0; i < animating.size();) {
        auto layer = animating[i].lock();
        DamageTracker* tracker = layer ? layer->Tracker() : nullptr;
        bool running = layer && layer->IsAnimating();
        if (layer && tracker != this) {
            // Another window's, or waiting outside any window with its animation running.
            if (!tracker) layer->animatedExtent_.reset();
            if (tracker || running) {
                ++i;
                continue;
            }
        }
        if (layer && tracker == this) {
            gfx::Rect now = layer->ExtentInRoot();
            if (layer->animatedExtent_) region_.Add(*layer->animatedExtent_);
            region_.Add(now);
            // The last frame settles every property at its model value.
            layer->TouchLook(running && !layer->LookIsAnimating());
            if (running) {
                layer->animatedExtent_ = now;
                ++i;
                continue;
            }
        }
        if (layer) {
            layer->animatedExtent_.reset();
            layer->animationListed_ = false;
        }
        animating.erase(animating.begin() + static_cast<long>(i));
    }
}

DamageRegion DamageTracker::Take() {
    Fold();
    DamageRegion taken = region_;
    taken.ClipTo(RootBounds());
    region_.Clear();
    return taken;
}

bool DamageTracker::HasDamage() {
    Fold();
    DamageRegion clipped = region_;
    clipped.ClipTo(RootBounds());
    return !clipped.IsEmpty();
}

}  // namespace ui
