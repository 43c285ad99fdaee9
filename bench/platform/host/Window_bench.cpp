// A keypad-sized window: 50 keys with two outer shadows each, a few labels, at 1024×1366 ×2.
#include <benchmark/benchmark.h>

#include "platform/host/HeadlessHost.h"
#include "platform/render/Canvas.h"
#include "platform/render/ShadowCache.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"

namespace {

std::shared_ptr<ui::Button> MakeKey(gfx::Rect frame, const std::string& title) {
    auto key = ui::View::Make<ui::Button>();
    key->SetFrame(frame);
    double w = frame.Width();
    gfx::Rect b{0, 0, w, frame.Height()};
    gfx::Path face = gfx::Path::FromRoundedRect(b, w / 5);
    for (double d : {w / 20, -w / 20}) {
        auto shadow = std::make_shared<ui::Layer>();
        shadow->SetFrame(b);
        shadow->SetShadowPath(face);
        shadow->SetShadowOffset({d, d});
        shadow->SetShadowRadius(w / 22.75);
        shadow->SetShadowOpacity(1);
        shadow->SetShadowColor(d > 0 ? gfx::Color::Rgb(163, 177, 198) : gfx::Color::White(1));
        key->GetLayer().InsertSublayer(shadow, 0);
    }
    auto faceLayer = std::make_shared<ui::ShapeLayer>();
    faceLayer->SetFrame(b);
    faceLayer->SetPath(face);
    faceLayer->SetFillColor(gfx::Color::Rgb(233, 236, 241));
    key->GetLayer().InsertSublayer(faceLayer, 2);
    key->SetTitle(title);
    key->SetTitleColor(ui::Color::Rgb(43, 47, 54));
    key->TitleLabel()->SetFont(gfx::Font::System(w * 0.4, gfx::Font::Weight::kMedium));
    return key;
}

struct Keypad {
    Keypad() : host(host::HostOptions::Sized({1024, 1366}, 2)) {
        root = std::make_shared<ui::View>(gfx::Rect{0, 0, 1024, 1366});
        root->SetBackgroundColor(ui::Color::Rgb(233, 236, 241));
        host.GetWindow().AddSubview(root);
        for (int i = 0; i < 3; ++i) {
            auto l = std::make_shared<ui::Label>("1234567890.12345");
            l->SetFont(gfx::Font::System(72, gfx::Font::Weight::kMedium));
            l->SetAdjustsFontSizeToFitWidth(true);
            l->SetMinimumScaleFactor(0.4);
            l->SetAlignment(ui::TextAlignment::kRight);
            l->SetFrame({40, 40.0 + i * 90, 944, 80});
            root->AddSubview(l);
        }
        for (int i = 0; i < 50; ++i) {
            double size = 150, gap = 44;
            auto key = MakeKey(
                {40 + (i % 5) * (size + gap), 330 + (i / 5) * (size / 1.6 + 20), size, size / 1.6},
                std::to_string(i % 10));
            root->AddSubview(key);
            keys.push_back(key);
        }
        host.RunTurn();
        bitmap = std::make_unique<gfx::Bitmap>(2048, 2732, 2.0);
    }
    void Draw() {
        gfx::Canvas canvas(*bitmap);
        host.GetWindow().Render(canvas);
    }
    host::HeadlessHost host;
    std::shared_ptr<ui::View> root;
    std::vector<std::shared_ptr<ui::Button>> keys;
    std::unique_ptr<gfx::Bitmap> bitmap;
};

void BM_RenderCachedShadows(benchmark::State& state) {
    Keypad pad;
    gfx::ShadowCache::Shared().SetEnabled(true);
    pad.Draw();  // warm the cache
    for (auto _ : state) pad.Draw();
}
BENCHMARK(BM_RenderCachedShadows)->Unit(benchmark::kMillisecond);

void BM_RenderUncachedShadows(benchmark::State& state) {
    Keypad pad;
    gfx::ShadowCache::Shared().SetEnabled(false);
    for (auto _ : state) pad.Draw();
    gfx::ShadowCache::Shared().SetEnabled(true);
}
BENCHMARK(BM_RenderUncachedShadows)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state) {
    Keypad pad;
    double y = 0;
    for (auto _ : state) {
        y = y > 1366 ? 0 : y + 7.3;
        benchmark::DoNotOptimize(pad.host.GetWindow().HitTest({517, y}));
    }
}
BENCHMARK(BM_HitTest);

void BM_AnimationFrame(benchmark::State& state) {
    Keypad pad;
    // Every key moving and fading: one frame = presented values + a full redraw.
    ui::Animator::Animate(100, [&] {
        for (auto& k : pad.keys) {
            k->SetFrame(k->Frame().Offset(0, 40));
            k->SetAlpha(0.5);
        }
    });
    for (auto _ : state) {
        pad.host.Advance(1.0 / 60);
        pad.Draw();
    }
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMillisecond);

}  // namespace
