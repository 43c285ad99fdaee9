#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/controls/AppHaptics.h"
#include "app/controls/CalcButton.h"
#include "app/controls/KeyboardView.h"
#include "app/controls/SoundManager.h"
#include "app/controls/Themable.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "platform/host/HeadlessHost.h"
#include "platform/media/RecordingAudioOutput.h"
#include "platform/media/RecordingHapticSink.h"
#include "platform/media/SoundPlayer.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"

namespace controls::testing {

// Zero-thickness guides along a view's four edges, so a grid can be made between them.
struct EdgeGuides {
    std::shared_ptr<ui::LayoutGuide> top, trailing, bottom, leading;

    explicit EdgeGuides(ui::View& view) {
        auto make = [&] {
            auto g = std::make_shared<ui::LayoutGuide>();
            view.AddLayoutGuide(g);
            return g;
        };
        top = make();
        trailing = make();
        bottom = make();
        leading = make();
        ui::LayoutConstraint::Activate({
            top->TopAnchor().ConstraintEqualTo(view.TopAnchor()),
            top->HeightAnchor().ConstraintEqualToConstant(0),
            bottom->BottomAnchor().ConstraintEqualTo(view.BottomAnchor()),
            bottom->HeightAnchor().ConstraintEqualToConstant(0),
            leading->LeadingAnchor().ConstraintEqualTo(view.LeadingAnchor()),
            leading->WidthAnchor().ConstraintEqualToConstant(0),
            trailing->TrailingAnchor().ConstraintEqualTo(view.TrailingAnchor()),
            trailing->WidthAnchor().ConstraintEqualToConstant(0),
        });
    }
};

// A headless window whose root view holds keypads; the fake main screen with a real
// calculator; the shipped default theme, the "classic" sounds and the haptics set up.
class KeypadTest : public ControlsTest {
  protected:
    KeypadTest() {
        screen.haptics.Setup();
        host.SetRootViewController(screen.controller);
        root = screen.controller->GetView();
        SelectTheme("default");
        screen.sounds.SelectSoundSet("classic");
    }

    // A keypad filling `frame` of the root view, with a grid of its own.
    std::shared_ptr<KeyboardView> AddKeypad(const gfx::Rect& frame, int columns, int rows,
                                            const std::string& name) {
        auto pad = ui::View::Make<KeyboardView>();
        pad->SetFrame(frame);
        root->AddSubview(pad);
        EdgeGuides edges(*pad);
        pad->MakeGrid(*edges.top, *edges.trailing, *edges.bottom, *edges.leading, columns, rows,
                      name);
        return pad;
    }

    // A key as the builders make one: the creator's action first, then Setup.
    std::shared_ptr<CalcButton> AddKey(KeyboardView& pad, const std::string& title,
                                       const std::string& op, int column, int row) {
        auto key = CalcButton::Make(pad, title, 0, "", "", false, op);
        pad.Place(*key, column, row);
        key->AddAction(ui::kTouchUpInside, [this](ui::Control& c) {
            auto& k = static_cast<CalcButton&>(c);
            actions.push_back(k.calcOperation +
                              " sounds=" + std::to_string(host.Sounds().Plays().size()) +
                              " haptics=" + std::to_string(host.Haptics().Impacts().size()));
        });
        key->Setup();
        return key;
    }

    // The always-on constraints on, the etalon gap `gap` points, one loop turn, themed.
    void Settle(double gap = 8) {
        layout::Layout::ActivateBase();
        layout::Sizing::Recompute(host.GetWindow().Bounds().size);
        layout::Layout::UpdateEtalonedGuides(gap / layout::Layout::EtalonFactor());
        ApplyTheme(*root);
        host.RunTurn();
    }

    gfx::Point CentreOf(const ui::View& v) const {
        gfx::Rect r = v.ConvertRectTo(v.Bounds(), nullptr);
        return r.Center();
    }

    host::HeadlessHost host;
    FakeMainScreen screen;
    std::shared_ptr<ui::View> root;
    std::vector<std::string> actions;
};

}  // namespace controls::testing
