#pragma once

#include <memory>
#include <optional>

#include "platform/render/Color.h"
#include "platform/render/Path.h"
#include "platform/render/Point.h"
#include "platform/render/Rect.h"
#include "platform/render/Size.h"
#include "platform/render/Transform.h"
#include "platform/ui/Animator.h"

namespace ui {

inline double Interpolate(double a, double b, double t) {
    return a + (b - a) * t;
}
inline gfx::Point Interpolate(gfx::Point a, gfx::Point b, double t) {
    return {Interpolate(a.x, b.x, t), Interpolate(a.y, b.y, t)};
}
inline gfx::Size Interpolate(gfx::Size a, gfx::Size b, double t) {
    return {Interpolate(a.width, b.width, t), Interpolate(a.height, b.height, t)};
}
inline gfx::Rect Interpolate(const gfx::Rect& a, const gfx::Rect& b, double t) {
    return {Interpolate(a.origin, b.origin, t), Interpolate(a.size, b.size, t)};
}
inline gfx::Color Interpolate(const gfx::Color& a, const gfx::Color& b, double t) {
    return gfx::Color::Lerp(a, b, t);
}
inline gfx::Transform Interpolate(const gfx::Transform& a, const gfx::Transform& b, double t) {
    return gfx::Transform::Lerp(a, b, t);
}
inline gfx::Path Interpolate(const gfx::Path& a, const gfx::Path& b, double t) {
    return gfx::Path::Lerp(a, b, t);
}
inline std::optional<gfx::Path> Interpolate(const std::optional<gfx::Path>& a,
                                            const std::optional<gfx::Path>& b, double t) {
    if (!a || !b) return b;
    return gfx::Path::Lerp(*a, *b, t);
}

// A property with a model value and, while animating, a presented value between the value it
// was showing when the animation began and the model value.
template <typename T>
class Animatable {
  public:
    explicit Animatable(T value = T{}) : model_(value) {}
    ~Animatable() { RemoveAnimation(); }
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;

    const T& Model() const { return model_; }
    T Presented() const {
        if (!track_ || track_->finished || track_->removed) return model_;
        const Animator& animator = Animator::Shared();
        return Interpolate(track_->from, model_, track_->Progress(animator.Now()));
    }
    bool IsAnimating() const { return track_ && !track_->finished && !track_->removed; }
    // While animating, the value it runs from (the model value otherwise).
    const T& From() const { return IsAnimating() ? track_->from : model_; }

    // Sets the model value; animates when an animating context is open. Returns whether the
    // value changed.
    bool Set(const T& value) {
        if (value == model_) return false;
        Animator& animator = Animator::Shared();
        const Animator::Context* ctx = animator.AnimatingContext();
        if (ctx) {
            T from = Presented();
            auto t = std::make_shared<Track>();
            t->from = from;
            t->start = animator.Now() + ctx->delay;
            t->duration = ctx->duration;
            t->curve = ctx->curve;
            t->group = ctx->group;
            track_ = t;
            animator.Register(t);
        }
        // Without a context a running animation keeps its timing and now ends at the new value.
        model_ = value;
        return true;
    }
    void RemoveAnimation() {
        if (track_) {
            track_->removed = true;
            track_.reset();
        }
    }

  private:
    struct Track : AnimationTrack {
        T from;
    };
    T model_;
    std::shared_ptr<Track> track_;
};

}  // namespace ui
