#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/layout/Sizing.h"
#include "app/program/AppContext.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/PencilOnlyDrawing.h"
#include "app/scribble/PendingPagePosition.h"
#include "app/scribble/ScribblePagesView.h"
#include "app/scribble/ScribblePagesViewDelegate.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryPasteboard.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/ViewController.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"
#include "tests/platform/core/TempDir.h"

namespace scribble::testing {

// The main screen's controller takes the keys, as the application's does.
struct KeyController : ui::ViewController {
    bool CanBecomeFirstResponder() const override { return true; }
};

// Counts the strip's finished switches.
struct SwitchRecorder : ScribblePagesViewDelegate {
    void PageSwitched() override { ++switches; }
    int switches = 0;
};

// An application context of its own (the layout machine, the pen manager, the pad's services and
// the run's first page), a window on the virtual clock showing the fake main screen's controller,
// a page store in a temporary folder made the shared one, the shipped default theme, a memory
// pasteboard and the trace lines.
class PagesTest : public controls::testing::ControlsTest {
  protected:
    explicit PagesTest(host::HostOptions options = host::HostOptions::Sized({1024, 1366}))
        : host(options) {
        core::Localization::OverrideLanguage("en");
        core::Pasteboard::SetGeneral(pasteboard);
        previousSink_ = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            (level == core::Log::Level::kTrace ? traces : warnings).emplace_back(line);
        });
        OpenStore();
        screen.controller = std::make_shared<KeyController>();
        host.SetRootViewController(screen.controller);
        screen.controller->BecomeFirstResponder();
        controls::SelectTheme("default");
    }
    ~PagesTest() override {
        if (strip) strip->RemoveFromSuperview();
        strip.reset();
        CalcDatabase::SetShared(nullptr);
        db.reset();
        container.reset();
        core::Log::SetSink(previousSink_);
        core::Pasteboard::SetGeneral(nullptr);
        core::Localization::OverrideLanguage(std::nullopt);
    }

    // A fresh store file (a table's row opens again), or the same one again (a restart).
    void OpenStore(bool again = false) {
        if (strip) strip->RemoveFromSuperview();
        strip.reset();
        CalcDatabase::SetShared(nullptr);
        db.reset();
        container.reset();
        std::string error;
        if (!again) ++stores_;
        container = CalculatorModel::Open(
            dir.path() / ("CalculatorModel" + std::to_string(stores_) + ".sqlite"), &error);
        ASSERT_TRUE(container) << error;
        db = std::make_shared<CalcDatabase>(*container);
        CalcDatabase::SetShared(db);
    }

    // Stored pages after the existing ones with the given names (absent where empty optionals).
    void MakePages(const std::vector<std::optional<std::string>>& names) {
        db->UpdatePageCount();
        int p = db->ScribblePadPageCount;
        for (const auto& n : names) {
            auto page = std::static_pointer_cast<ScribblePadPage>(
                db->Context().Insert(ScribblePadPage::kEntity));
            page->SetPosition(p++);
            page->SetName(n);
        }
        db->Save();
        db->UpdatePageCount();
    }
    // Pages named "Page 0" … "Page n−1".
    void MakePages(int n) {
        std::vector<std::optional<std::string>> names;
        for (int i = 0; i < n; ++i) names.push_back("Page " + std::to_string(i));
        MakePages(names);
    }
    // Every stored page's (position, name), by position.
    std::vector<std::pair<int, std::string>> Stored() {
        std::vector<std::pair<int, std::string>> out;
        auto all = db->Context().Fetch(
            {ScribblePadPage::kEntity, store::Predicate::All(), std::nullopt,
             std::vector<std::string>{ScribblePadPage::kPosition, ScribblePadPage::kName}});
        for (auto& o : *all) {
            auto page = std::static_pointer_cast<ScribblePadPage>(o);
            out.emplace_back(page->Position(), page->Name().value_or("<none>"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<int> Positions() {
        std::vector<int> out;
        for (auto& [p, name] : Stored()) out.push_back(p);
        return out;
    }
    static std::vector<int> Range(int n) {
        std::vector<int> r(n);
        for (int i = 0; i < n; ++i) r[i] = i;
        return r;
    }

    ui::View& Root() { return *screen.controller->GetView(); }

    // A strip placed by frame in the main screen's view, themed, telling `recorder`.
    void MakeStrip(gfx::Rect frame = {20, 40, 440, 1000}) {
        strip = ScribblePagesView::InitWithDelegate({});
        strip->SetFrame(frame);
        Root().AddSubview(strip);
        controls::ApplyTheme(*strip);
        strip->delegate = recorder;
        host.RunTurn();
    }
    // No strip, an empty store and no switches counted: the next row of a table starts afresh.
    void TearDownStrip() {
        if (strip) strip->RemoveFromSuperview();
        strip.reset();
        if (auto presented = screen.controller->PresentedViewController())
            screen.controller->Dismiss(false);
        host.Advance(1);
        OpenStore();
        recorder = std::make_shared<SwitchRecorder>();
        PendingPagePosition = 0;
    }
    double Width() { return strip->Bounds().Width(); }
    gfx::Point StripCentre() { return strip->ConvertPointTo(strip->Bounds().Center(), nullptr); }

    // Two fingers 10 pt above and below the strip's centre.
    void Down2() {
        gfx::Point c = StripCentre();
        fingers_ = {{c.x, c.y - 10}, {c.x, c.y + 10}};
        host.TouchDown(fingers_[0], 1);
        host.TouchDown(fingers_[1], 2);
    }
    // Both fingers to (dx, dy) from where they went down, in steps of 1/60 s over `seconds`.
    void Move2(double dx, double dy, double seconds) {
        int steps = std::max(1, static_cast<int>(seconds * 60 + 0.5));
        for (int i = 1; i <= steps; ++i) {
            host.Advance(seconds / steps);
            double t = static_cast<double>(i) / steps;
            gfx::Point d{moved_.x + (dx - moved_.x) * t, moved_.y + (dy - moved_.y) * t};
            host.TouchMove({fingers_[0].x + d.x, fingers_[0].y + d.y}, 1);
            host.TouchMove({fingers_[1].x + d.x, fingers_[1].y + d.y}, 2);
        }
        moved_ = {dx, dy};
    }
    void Up2() {
        host.TouchUp({fingers_[0].x + moved_.x, fingers_[0].y + moved_.y}, 1);
        host.TouchUp({fingers_[1].x + moved_.x, fingers_[1].y + moved_.y}, 2);
        moved_ = {0, 0};
    }
    // A two-finger drag by dx after the pan began: a short start that begins the pan, then dx
    // more over `seconds`, lifted at once, and the animations settled.
    void Swipe(double dx, double seconds = 0.4, bool settle = true) {
        Down2();
        double dir = dx < 0 ? -1 : 1;
        Move2(dir * 12, 0, 2.0 / 60);
        ASSERT_TRUE(strip->BackupPageL && !strip->BackupPageL->IsHidden())
            << "the pan did not begin";
        double start = strip->LastPanOffset;
        Move2(start + dx, 0, seconds);
        Up2();
        if (settle) host.Advance(1.0);
    }

    std::string Counter(const std::shared_ptr<ScribblePageView>& page) {
        return page->PageInfoView->CounterButton.lock()->CurrentTitle();
    }
    std::string Name(const std::shared_ptr<ScribblePageView>& page) {
        return page->PageInfoView->NameView.lock()->Text();
    }
    // Page views with a canvas in the strip.
    int Canvases() {
        int n = 0;
        for (auto& page : {strip->CurrentPage, strip->BackupPageL, strip->BackupPageR})
            if (page->DrawingArea.lock()) ++n;
        return n;
    }

    program::AppContext context;
    core::testing::TempDir dir;
    host::HeadlessHost host;
    controls::testing::FakeMainScreen screen;
    std::shared_ptr<core::MemoryPasteboard> pasteboard = std::make_shared<core::MemoryPasteboard>();
    std::unique_ptr<store::Container> container;
    std::shared_ptr<CalcDatabase> db;
    std::vector<std::string> traces;
    std::vector<std::string> warnings;
    std::shared_ptr<ScribblePagesView> strip;
    std::shared_ptr<SwitchRecorder> recorder = std::make_shared<SwitchRecorder>();

  private:
    core::Log::Sink previousSink_;
    int stores_ = 0;
    std::vector<gfx::Point> fingers_;
    gfx::Point moved_{0, 0};
};

}  // namespace scribble::testing
