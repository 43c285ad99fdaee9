#include "app/controls/AppHaptics.h"

#include <cassert>

#include "platform/core/MainQueue.h"

namespace controls {

bool AppHaptics::Enabled = true;
std::unique_ptr<media::ImpactFeedbackGenerator> AppHaptics::light_;
std::unique_ptr<media::ImpactFeedbackGenerator> AppHaptics::medium_;
std::unique_ptr<media::ImpactFeedbackGenerator> AppHaptics::heavy_;

void AppHaptics::Setup() {
    auto make = [](media::ImpactStyle style) {
        auto g = std::make_unique<media::ImpactFeedbackGenerator>(style);
        g->Prepare();
        return g;
    };
    light_ = make(media::ImpactStyle::kLight);
    medium_ = make(media::ImpactStyle::kMedium);
    heavy_ = make(media::ImpactStyle::kHeavy);
}

void AppHaptics::Play(HapticEvent event) {
    if (Enabled) PlayImpact(event);
}

void AppHaptics::PlayImpact(HapticEvent event) {
    assert(light_ && heavy_ && "AppHaptics::Setup runs before any key is pressed");
    if (!light_ || !heavy_) return;
    // The delayed pulse uses the generators alive when it fires: Reset may drop them meanwhile.
    auto later = [](bool heavy) {
        core::MainQueue::Main().AsyncAfter(0.15, [heavy] {
            auto& g = heavy ? heavy_ : light_;
            if (g) g->ImpactOccurred();
        });
    };
    switch (event) {
        case HapticEvent::none:
            break;
        case HapticEvent::basic:
            light_->ImpactOccurred();
            break;
        case HapticEvent::important:
            light_->ImpactOccurred();
            later(false);
            break;
        case HapticEvent::fadeout:
            light_->ImpactOccurred();
            later(true);
            break;
    }
}

void AppHaptics::Reset() {
    Enabled = true;
    light_.reset();
    medium_.reset();
    heavy_.reset();
}

}  // namespace controls
