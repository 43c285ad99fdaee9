#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/layout/EtalonedGuide.h"
#include "app/layout/Group.h"
#include "app/layout/LG.h"
#include "app/layout/PropState.h"
#include "app/layout/ViewRef.h"
#include "platform/render/Font.h"
#include "platform/render/Size.h"

namespace ui {
class LayoutConstraint;
class LayoutGuide;
class View;
}  // namespace ui

namespace layout {

class SwitcherHooks;

// What the static interfaces of Layout, Sizing, LG, Group and LayoutSwitcher work on for one main
// screen: the layout states, the registered groups, named constraints, guides and views, the
// size rules' current values, the activation counts, the builders' scope stack and the switcher's
// hooks. The application's context owns one; so does each test that builds a screen. The newest
// machine alive is the current one; without any, a machine of the process's own serves. Main
// thread only.
class LayoutMachine {
  public:
    LayoutMachine();
    ~LayoutMachine();
    LayoutMachine(const LayoutMachine&) = delete;
    LayoutMachine& operator=(const LayoutMachine&) = delete;

    static LayoutMachine& Current();

    // Layout: the three states and what was registered.
    std::shared_ptr<PropState> target = PropState::Create(false);
    std::shared_ptr<PropState> applied = PropState::Create(false);
    std::shared_ptr<PropState> saved = PropState::Create(false);
    // Groups in the order they were first registered, found by the key their condition had then.
    std::vector<std::pair<LG, std::unique_ptr<Group>>> groups;
    std::unordered_map<std::string, size_t> byKey;
    std::map<std::string, std::shared_ptr<ui::LayoutConstraint>> named;
    std::vector<EtalonedGuide> guides;
    std::array<std::weak_ptr<ui::View>, kViewRefCount> views;
    std::weak_ptr<ui::LayoutGuide> tapeHeightGuide;
    bool compactNotch = false;

    // Group: how many active groups hold each constraint.
    std::unordered_map<const ui::LayoutConstraint*, int> holders;
    // LG: the builders' scopes, innermost last; the bottom one has no rules.
    std::vector<LG::Rules> scopes = std::vector<LG::Rules>(1);
    // LayoutSwitcher: the main screen's side of a switch.
    std::weak_ptr<SwitcherHooks> switcherHooks;
    // What the screens finish once the frames of a relayout are known (inside its animation).
    std::vector<std::function<void()>> afterLayout;

    // Sizing: the window, the reference length and the fonts made from them.
    struct Sizes {
        gfx::Size currentSize{100, 100};
        double referenceLength = 100;
        int displayLimit = 12;
        std::optional<gfx::Font> basic;  // made on first use
        // Placeholders until the first recompute.
        gfx::Font basicPressed = gfx::Font::BoldSystem(22);
        gfx::Font science = gfx::Font::BoldSystem(22);
        gfx::Font sciencePressed = gfx::Font::BoldSystem(22);
        gfx::Font tape = gfx::Font::BoldSystem(22);
    };
    Sizes sizes;
};

}  // namespace layout
