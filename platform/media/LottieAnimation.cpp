/*
 * Loads a bundled Lottie file through rlottie and rasterises single frames into the caller's
 * pixels. Load is the only way to get an object, so the other methods use animation_ without a
 * null check.
 */
#include "platform/media/LottieAnimation.h"

#include <rlottie.h>

#include <cstring>

#include "platform/core/Bundle.h"

namespace media {

std::unique_ptr<LottieAnimation> LottieAnimation::Load(const std::string& name) {
    // The bundle refuses names that would leave the resource folder.
    auto path = core::Bundle::PathFor("animations/" + name, "json");
    if (!path) return nullptr;
    auto animation = rlottie::Animation::loadFromFile(path->string(), true);
    // A composition without frames is refused too, so FrameCount() is at least 1 once loaded.
    if (!animation || animation->totalFrame() == 0) return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<LottieAnimation>(new LottieAnimation(std::move(animation)));
}

LottieAnimation::LottieAnimation(std::unique_ptr<rlottie::Animation> animation)
    : animation_(std::move(animation)) {}

// Defined here because unique_ptr needs the complete rlottie::Animation to delete it, and the
// header only forward-declares that type.
LottieAnimation::~LottieAnimation() = default;

std::size_t LottieAnimation::FrameCount() const {
    return animation_->totalFrame();
}

double LottieAnimation::FrameRate() const {
    return animation_->frameRate();
}

gfx::Size LottieAnimation::Size() const {
    std::size_t w = 0, h = 0;
    animation_->size(w, h);
    return {static_cast<double>(w), static_cast<double>(h)};
}

void LottieAnimation::Render(std::size_t frame, int width, int height, std::uint32_t* buffer,
                             std::size_t stride) const {
    if (width <= 0 || height <= 0 || !buffer) return;
    std::memset(buffer, 0, stride * static_cast<std::size_t>(height));
    rlottie::Surface surface(buffer, static_cast<std::size_t>(width),
                             static_cast<std::size_t>(height), stride);
    animation_->renderSync(frame, surface, true);
}

}  // namespace media
