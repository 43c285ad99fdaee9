// A keypad-sized window, shared by the redraw tests and the window benchmarks: 50 keys with two
// outer shadows each and three display labels, at 1024×1366 ×2.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Transaction.h"

namespace testing_keypad {

// Copies share the same button and layers, so a change through a copy, even a const one, shows on
// screen.
struct Key {
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::Layer> dark, light;  // the two outer shadows
};

// Builds a key without a parent; the caller adds its button to a view. All proportions come from
// the frame's width: at 150 the corner radius is 30, the shadow offset 7.5 and the title 60
// points.
inline Key MakeKey(gfx::Rect frame, const std::string& title) {
    Key k;
    k.button = ui::View::Make<ui::Button>();
    k.button->SetFrame(frame);
    double w = frame.Width();
    gfx::Rect b{0, 0, w, frame.Height()};
    gfx::Path face = gfx::Path::FromRoundedRect(b, w / 5);
    // The positive pass makes the dark shadow, down and to the right, the negative one the light
    // shadow opposite it.
    for (double d : {w / 20, -w / 20}) {
        auto shadow = std::make_shared<ui::Layer>();
        shadow->SetFrame(b);
        shadow->SetShadowPath(face);
        shadow->SetShadowOffset({d, d});
        shadow->SetShadowRadius(w / 22.75);
        shadow->SetShadowOpacity(1);
        shadow->SetShadowColor(d > 0 ? gfx::Color::Rgb(163, 177, 198) : gfx::Color::White(1));
        k.button->GetLayer().InsertSublayer(shadow, 0);
        (d > 0 ? k.dark : k.light) = shadow;
    }
    auto faceLayer = std::make_shared<ui::ShapeLayer>();
    faceLayer->SetFrame(b);
    faceLayer->SetPath(face);
    faceLayer->SetFillColor(gfx::Color::Rgb(233, 236, 241));
    // Index 2 puts the face after the two shadows inserted at 0, so it covers their middles.
    k.button->GetLayer().InsertSublayer(faceLayer, 2);
    k.button->SetTitle(title);
    k.button->SetTitleColor(ui::Color::Rgb(43, 47, 54));
    k.button->TitleLabel()->SetFont(gfx::Font::System(w * 0.4, gfx::Font::Weight::kMedium));
    return k;
}

struct Keypad {
    explicit Keypad(gfx::Size size = {1024, 1366}, double scale = 2)
        : host(host::HostOptions::Sized(size, scale)) {
        root = std::make_shared<ui::View>(gfx::Rect{{0, 0}, size});
        root->SetBackgroundColor(ui::Color::Rgb(233, 236, 241));
        host.GetWindow().AddSubview(root);
        // Tops fall at 40, 130 and 220, so the last label ends at 300, above the first row of keys
        // at 330.
        for (int i = 0; i < 3; ++i) {
            auto l = std::make_shared<ui::Label>("1234567890.12345");
            l->SetFont(gfx::Font::System(72, gfx::Font::Weight::kMedium));
            l->SetAdjustsFontSizeToFitWidth(true);
            l->SetMinimumScaleFactor(0.4);
            l->SetAlignment(ui::TextAlignment::kRight);
            l->SetFrame({40, 40.0 + i * 90, 944, 80});
            root->AddSubview(l);
            labels.push_back(l);
        }
        // Five keys to a row, filled left to right: key 17 is in column 2, row 3, at x 428 and y
        // 671.25, titled "7".
        for (int i = 0; i < 50; ++i) {
            double side = 150, gap = 44;
            Key k = MakeKey(
                {40 + (i % 5) * (side + gap), 330 + (i / 5) * (side / 1.6 + 20), side, side / 1.6},
                std::to_string(i % 10));
            root->AddSubview(k.button);
            keys.push_back(k);
        }
        // Runs a turn but renders nothing, so the first frame, which covers the whole window, is
        // left to the caller.
        host.RunTurn();
    }

    // The pressed look: both shadows pull in over 0.15 s, as the calculator's keys do.
    static void Press(const Key& k, bool down) {
        // For a width of 150 the offset is 2.5 pressed and 7.5 released, the latter matching what
        // MakeKey sets.
        double d = k.button->Frame().Width() / (down ? 60 : 20);
        ui::Transaction::Begin();
        ui::Transaction::SetAnimationDuration(0.15);
        k.dark->SetShadowOffset({d, d});
        k.light->SetShadowOffset({-d, -d});
        ui::Transaction::Commit();
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::View> root;
    std::vector<std::shared_ptr<ui::Label>> labels;
    std::vector<Key> keys;
};

}  // namespace testing_keypad
