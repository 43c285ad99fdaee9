#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ContentMode.h"
#include "platform/ui/View.h"

namespace gfx {
class Bitmap;
}
namespace ui {
class DisplayLink;
}

namespace media {

class LottieAnimation;

// Plays a named animation of the resources, fitted into its bounds. The frame follows the main
// queue's clock: floor((t - t0) × speed × frame rate), wrapped when looping, held on the last
// frame otherwise. It ticks only while in a window and playing, and repaints only when the frame
// or its size changed. A name without an animation draws nothing.
class AnimationView : public ui::View {
  public:
    enum class LoopMode { kLoop, kPlayOnce };

    // Use View::Make<AnimationView>(name).
    explicit AnimationView(std::string name);
    ~AnimationView() override;

    const std::string& AnimationName() const { return name_; }
    bool HasAnimation() const { return animation_ != nullptr; }
    void SetLoopMode(LoopMode mode) { loop_ = mode; }
    void SetAnimationSpeed(double speed) { speed_ = speed; }
    // Starts from frame 0 now.
    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // The frame for the clock now (0 when stopped or without an animation).
    long CurrentFrame() const;

    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    void DidMoveToWindow() override;

  private:
    void UpdateLink();
    void Tick();

    std::string name_;
    std::unique_ptr<LottieAnimation> animation_;
    LoopMode loop_ = LoopMode::kLoop;
    double speed_ = 1;
    bool playing_ = false;
    double start_ = 0;
    std::unique_ptr<ui::DisplayLink> link_;
    long shownFrame_ = -1;  // the frame last asked to draw
    // The last rendered frame at its pixel size.
    std::unique_ptr<gfx::Bitmap> cache_;
    long cachedFrame_ = -1;
};

}  // namespace media
