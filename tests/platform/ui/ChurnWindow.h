// A window with one live constraint-placed view, and views added beside it and removed again,
// as the tape, menus and popovers do all the time. Shared by the churn test and benchmark.
#pragma once

#include <memory>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace testing_churn {

struct ChurnWindow {
    ChurnWindow() : host(host::HostOptions::Sized({400, 300})) {
        ui::Window& w = host.GetWindow();
        live = std::make_shared<ui::View>();
        live->SetTranslatesAutoresizingMaskIntoConstraints(false);
        w.AddSubview(live);
        width = live->WidthAnchor().ConstraintEqualToConstant(100);
        ui::LayoutConstraint::Activate(
            {live->LeadingAnchor().ConstraintEqualTo(w.LeadingAnchor(), 10),
             live->TopAnchor().ConstraintEqualTo(w.TopAnchor(), 10),
             live->HeightAnchor().ConstraintEqualToConstant(50), width});
        host.RunTurn();
    }

    std::shared_ptr<ui::View> AddFollower() {
        auto v = std::make_shared<ui::View>();
        v->SetTranslatesAutoresizingMaskIntoConstraints(false);
        host.GetWindow().AddSubview(v);
        ui::LayoutConstraint::Activate(
            {v->LeadingAnchor().ConstraintEqualTo(live->TrailingAnchor(), 5),
             v->TopAnchor().ConstraintEqualTo(live->TopAnchor()),
             v->WidthAnchor().ConstraintEqualToConstant(20),
             v->HeightAnchor().ConstraintEqualToConstant(20)});
        return v;
    }

    void Churn(int views) {
        for (int i = 0; i < views; ++i) {
            auto v = AddFollower();
            host.GetWindow().LayoutIfNeeded();
            v->RemoveFromSuperview();
        }
        host.GetWindow().LayoutIfNeeded();
    }

    // One pass that really solves: the live view's width changes.
    void Pass() {
        width->SetConstant(width->Constant() == 100 ? 120 : 100);
        host.GetWindow().LayoutIfNeeded();
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::View> live;
    std::shared_ptr<ui::LayoutConstraint> width;
};

}  // namespace testing_churn
