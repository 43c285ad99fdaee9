/*
 * Gives the widget tests a private home, a virtual clock and one way to draw. GroupTest sets
 * TALLIVO_HOME before a test runs, so what PublishLines stores is what the provider reads. DumpOf
 * and RenderOf lay out the same widget content with the same renderer settings, one as a list of
 * items and the other as pixels, so a position taken from a dump can be looked up in the bitmap
 * after multiplying by the scale.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/VirtualClock.h"
#include "platform/widgetkit/Renderer.h"
#include "shared/AppGroup.h"
#include "shared/HistoryLinesPlist.h"
#include "tests/platform/core/TempDir.h"
#include "widgets/SimpleEntry.h"
#include "widgets/SumfieldWidgetsBundle.h"
#include "widgets/WidgetColors.h"

namespace widgets::testing {

// Every widget test reads the project's resources; set before anything loads the colour table.
inline const bool kResources = [] {
    ::setenv("TALLIVO_RESOURCES", TALLIVO_WIDGETS_TEST_RESOURCES, 1);
    // The value has no meaning; the initializer is there for its setenv, which runs during static
    // initialization.
    return true;
}();

inline void PublishLines(core::UserDefaults& suite,
                         const std::vector<shared::CalcHistoryLine>& lines) {
    auto bytes = shared::HistoryLinesPlist::Encode(lines);
    suite.Set(shared::kLastLines, core::Value::FromBytes(std::string(bytes.begin(), bytes.end())));
}

// A fresh TALLIVO_HOME (so a fresh app group) and the virtual clock.
struct GroupTest : ::testing::Test {
    // Declared before home, whose initializer reads its path; home is also destroyed first, while
    // the directory still exists.
    core::testing::TempDir tmp;
    core::testing::ScopedEnv home{"TALLIVO_HOME", tmp.path().string()};
    std::shared_ptr<core::VirtualClock> clock = std::make_shared<core::VirtualClock>();

    GroupTest() { core::MainQueue::Main().UseClock(clock); }
    // Runs before the members are destroyed, so what falls due on the clock in this step still
    // finds the test's home.
    ~GroupTest() override { clock->Advance(10); }

    // Looked up on each call, so that a case that changes TALLIVO_HOME gets its own store.
    std::shared_ptr<core::UserDefaults> Suite() {
        return core::UserDefaults::Suite(shared::kAppGroup);
    }
    void PublishLines(const std::vector<shared::CalcHistoryLine>& lines) {
        // The qualifier is needed: the member hides the free function of the same name.
        testing::PublishLines(*Suite(), lines);
    }
};

inline gfx::Color Theme(const std::string& name, bool dark = false) {
    return WidgetColors::Theme("default", name, dark);
}

inline wk::Environment Env(wk::Family family, wk::RenderingMode mode, bool dark = false,
                           double scale = 2) {
    return {family, mode, dark, scale};
}

inline const wk::WidgetConfiguration<SimpleEntry>& Config(const std::string& kind) {
    // Static, because the returned reference points into the bundle. The kind has to be one in the
    // bundle, as the result of Find is dereferenced.
    static const auto bundle = SumfieldWidgetsBundle::Make();
    return *bundle.Find(kind);
}

inline wk::LayoutDump DumpOf(const std::string& kind, const SimpleEntry& entry,
                             const wk::Environment& env) {
    const auto& c = Config(kind);
    return wk::Renderer(env, wk::FamilySize(env.family), !c.contentMarginsDisabled)
        .Dump(c.content(entry, env));
}

inline std::unique_ptr<gfx::Bitmap> RenderOf(const std::string& kind, const SimpleEntry& entry,
                                             const wk::Environment& env) {
    const auto& c = Config(kind);
    return wk::Renderer(env, wk::FamilySize(env.family), !c.contentMarginsDisabled)
        .Render(c.content(entry, env));
}

// Colour channels compared at 8 bits.
inline bool Near(const gfx::Color& a, const gfx::Color& b, double tolerance = 2.0 / 255) {
    // The default tolerance allows two of 255 steps in each channel, alpha included.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

}  // namespace widgets::testing
