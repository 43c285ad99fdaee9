#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/Size.h"

namespace rlottie {
class Animation;
}

namespace media {

// One vector animation of the application's resources ("animations/<name>.json"), rendered
// frame by frame. rlottie keeps the parsed compositions in its own cache, shared by every view
// that plays the same name.
class LottieAnimation {
  public:
    // Null for a name that is not a resource, or a file that does not load.
    static std::unique_ptr<LottieAnimation> Load(const std::string& name);
    ~LottieAnimation();
    LottieAnimation(const LottieAnimation&) = delete;
    LottieAnimation& operator=(const LottieAnimation&) = delete;

    std::size_t FrameCount() const;
    double FrameRate() const;
    // The composition's own size in points.
    gfx::Size Size() const;
    // Draws `frame` fitted into a premultiplied ARGB32 buffer (Cairo's image format), keeping
    // the aspect ratio and centred; `stride` bytes per row. The buffer is cleared first.
    void Render(std::size_t frame, int width, int height, std::uint32_t* buffer,
                std::size_t stride) const;

  private:
    explicit LottieAnimation(std::unique_ptr<rlottie::Animation> animation);
    std::unique_ptr<rlottie::Animation> animation_;
};

}  // namespace media
