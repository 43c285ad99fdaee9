/*
 * Turns a haptic event into one or two impacts on generators made ahead of time. Setup fills the
 * shared pointers, Play checks the flag and passes on to PlayImpact, and PlayImpact fires the
 * first impact at once and leaves a second one to the main queue.
 */
#include "app/controls/AppHaptics.h"

#include <cassert>

#include "platform/core/MainQueue.h"

namespace controls {

void AppHaptics::Setup() {
    auto make = [](media::ImpactStyle style) {
        auto g = std::make_shared<media::ImpactFeedbackGenerator>(style);
        g->Prepare();
        return g;
    };
    light_ = make(media::ImpactStyle::kLight);
    medium_ = make(media::ImpactStyle::kMedium);
    heavy_ = make(media::ImpactStyle::kHeavy);
}

void AppHaptics::Play(HapticEvent event) const {
    if (Enabled) PlayImpact(event);
}

void AppHaptics::PlayImpact(HapticEvent event) const {
    assert(light_ && heavy_ && "AppHaptics::Setup runs before any key is pressed");
    // Where asserts are compiled out, a call before Setup plays nothing. No pattern here uses
    // medium_, so it is not checked.
    if (!light_ || !heavy_) return;
    // The delayed pulse uses the generator only while it lives: its owner may go meanwhile.
    auto later = [](const std::shared_ptr<media::ImpactFeedbackGenerator>& generator) {
        std::weak_ptr<media::ImpactFeedbackGenerator> weak = generator;
        core::MainQueue::Main().AsyncAfter(0.15, [weak] {
            if (auto g = weak.lock()) g->ImpactOccurred();
        });
    };
    switch (event) {
        case HapticEvent::kNone:
            break;
        case HapticEvent::kBasic:
            light_->ImpactOccurred();
            break;
        case HapticEvent::kImportant:
            light_->ImpactOccurred();
            later(light_);
            break;
        case HapticEvent::kFadeout:
            light_->ImpactOccurred();
            later(heavy_);
            break;
    }
}

}  // namespace controls
