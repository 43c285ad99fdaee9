// A change of the "Appearance" setting while something is shown above the calculator: every kind
// of presentation (panel, popovers, settings pages, sheets, alerts, menus) draws in the new style
// at once, as the window behind it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/render/Bitmap.h"
#include "platform/ui/Window.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;

constexpr int kF10 = 67;

host::HostOptions Tablet() {
    host::HostOptions o;
    o.size = {1024, 768};
    o.idiom = ui::Idiom::kTablet;
    return o;
}

double Luminance(const gfx::Color& c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

class AppearanceChange : public AppFixture {
  protected:
    // The view that a presentation or a menu shows: the ancestor of `id` that sits directly in a
    // presentation's container or a menu overlay.
    std::shared_ptr<ui::View> PanelOf(const std::string& id) {
        // Climbs from the view until its parent is one of the three containers. The result is null
        // when the id is not found or when no such container lies above it.
        auto v = Find(id);
        for (; v && v->Superview(); v = v->Superview()) {
            const std::string& above = v->Superview()->AccessibilityIdentifier();
            if (above == "PresentationContainer" || above == "PopupMenu" || above == "MenuBar")
                return v;
        }
        return nullptr;
    }
    // The median brightness of the panel: its background, whatever text it holds.
    double Brightness(const std::string& id) {
        auto panel = PanelOf(id);
        EXPECT_TRUE(panel) << id;
        // The expectation above does not end the method, so a missing panel has to be caught
        // before it is used. -1 lies outside the range of real brightness.
        if (!panel) return -1;
        const gfx::Rect r = panel->ConvertRectTo(panel->Bounds(), &host_->GetWindow());
        auto bitmap = host_->Render();
        const double scale = bitmap->PixelWidth() / host_->GetWindow().Bounds().Width();
        std::vector<double> values;
        // Samples a grid of every third point, two points inside the edges. A panel of 300 by 200
        // points gives 99 columns and 66 rows, 6534 samples.
        for (double y = r.MinY() + 2; y < r.MaxY() - 2; y += 3)
            for (double x = r.MinX() + 2; x < r.MaxX() - 2; x += 3) {
                const int px = int(x * scale), py = int(y * scale);
                // A panel may reach beyond the window, for instance while it is sliding; such
                // points have no pixel.
                if (px >= 0 && py >= 0 && px < bitmap->PixelWidth() && py < bitmap->PixelHeight())
                    values.push_back(Luminance(bitmap->PixelAt(px, py)));
            }
        if (values.empty()) return -1;
        // Puts only the middle element in its sorted place, which is enough for a median. With an
        // even count it is the upper of the two middle values: index 2 of four.
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }
};

TEST_F(AppearanceChange, EveryKindOfPresentationFollowsASwitchWhileOpen) {
    struct Case {
        const char* kind;
        std::vector<std::string> open;        // script lines
        std::function<void()> openInProcess;  // after the lines
        const char* probe;                    // a view inside what opened
    };
    // Each probe must be inside the presentation and still be there after the switches, because
    // PanelOf() looks it up anew for every measurement. Most cases open by script lines alone; the
    // others need a call into the fixture or the host.
    const std::vector<Case> cases = {
        {"memory panel", {"type 42", "key ctrl+m", "url sumvio://ui.openmem"}, {}, "mempopover.0"},
        {"settings popover", {"tap topbar.settings"}, {}, "settings.bar.title"},
        {"pushed settings page",
         {"tap topbar.settings", "wait 0.5", "tap settings.row.Appearance"},
         {},
         "settings.bar.title"},
        {"what's new sheet",
         {"tap topbar.settings", "wait 0.5", "scroll settings.table 2000", "wait 1",
          "tap settings.row.help.whatsnew"},
         {},
         "newinversion.close"},
        {"introduction sheet",
         {"tap topbar.settings", "wait 0.5", "scroll settings.table 2000", "wait 1",
          "tap settings.row.help.intro"},
         {},
         "whatsnew.button"},
        {"clear-tape alert",
         {"tap topbar.layout", "wait 0.5", "tap layoutmenu.sidetape", "wait 1",
          "type 1+2=", "tap cbox.cleartape"},
         {},
         "alert.Clear"},
        {"button menu", {"tap topbar.layout"}, {}, "layoutmenu.sidetape"},
        {"pad's colour popover",
         {},
         [this] {
             CloseScribblePadFirstUse();
             Run("tap scribblepad.tool.color");
         },
         "colorpopover"},
        {"pad's page list",
         {},
         [this] {
             CloseScribblePadFirstUse();
             Run("tap scribblepad.counter");
         },
         "pagelist.table"},
        {"menu bar", {}, [this] { host_->KeyPress(kF10); }, "menu.edit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Launch(Tablet());
        // Light is set explicitly, so the starting point does not depend on the host's own style.
        Run("setdefault Appearance \"light\"");
        Run("wait 0.5");
        for (const auto& line : c.open) Run(line);
        if (c.openInProcess) c.openInProcess();
        Run("wait 1");
        // The three measurements are taken with the presentation left open. The gap between 0.4
        // and 0.6 keeps a middling grey from passing as either style.
        EXPECT_GT(Brightness(c.probe), 0.6) << "not light before the switch";
        Run("setdefault Appearance \"dark\"");
        Run("wait 1");
        EXPECT_LT(Brightness(c.probe), 0.4) << "still light after the switch to dark";
        // Switching back shows that the panel follows each change and not just the first one.
        Run("setdefault Appearance \"light\"");
        Run("wait 1");
        EXPECT_GT(Brightness(c.probe), 0.6) << "not light again after the switch back";
        StartOver();
    }
}

}  // namespace
