// One frame of the introduction's animation: the tape page's animation view in a window at
// scale 2, advanced to its next frame (display-link tick, rlottie render at the on-page size,
// and the render of the damaged region); and rlottie's render alone.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <cstdint>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/media/AnimationView.h"
#include "platform/media/LottieAnimation.h"
#include "platform/ui/ViewController.h"

namespace {

// The source tree's resources unless the environment names others.
const bool kResources = [] {
    return ::setenv("TALLIVO_RESOURCES", TALLIVO_RESOURCE_DIR, 0) == 0;
}();

void BM_AnimationFrame(benchmark::State& state) {
    host::HeadlessHost host(host::HostOptions::Sized({1024, 768}, 2));
    auto root = std::make_shared<ui::ViewController>();
    host.SetRootViewController(root);
    // About the size the dialog gives a page's animation.
    auto view = ui::View::Make<media::AnimationView>("intro_tape_light");
    view->SetFrame({100, 100, 400, 300});
    view->SetAnimationSpeed(0.5);
    root->GetView()->AddSubview(view);
    view->Play();
    host.RunTurn();
    host.RenderFrame();
    for (auto _ : state) {
        // Half speed at 30 fps: a new frame every 1/15 s.
        host.Advance(1.0 / 15);
        benchmark::DoNotOptimize(host.RenderFrame());
    }
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMillisecond);

void BM_LottieRender(benchmark::State& state) {
    auto animation = media::LottieAnimation::Load("intro_tape_light");
    if (!animation) {
        state.SkipWithError("no animation");
        return;
    }
    std::vector<std::uint32_t> pixels(800 * 600);
    std::size_t frame = 0;
    for (auto _ : state) {
        animation->Render(frame, 800, 600, pixels.data(), 800 * 4);
        frame = (frame + 1) % animation->FrameCount();
    }
}
BENCHMARK(BM_LottieRender)->Unit(benchmark::kMillisecond);

}  // namespace
