/*
 * Stacks the pen's connect panel above a settings table in one scroll view and rebuilds the table
 * when the pen connects or disconnects. ViewDidLoad runs BuildUI, which makes the views,
 * subscribes to the connection notice and then fills the table from the present state. Later
 * notices go through ConnectionChangedWithNote, which stores the new state in the user defaults
 * and passes it to UpdateForConnection. That method either empties the table or fills it at once
 * and again a second later.
 */
#include "app/settings/SettingsAdonitController.h"

#include <any>
#include <cstdint>

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/settings/SettingsAdonitTabController.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Font.h"
#include "platform/stylus/PressToConnectViewController.h"
#include "platform/stylus/StylusManager.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace settings {

namespace {

// The notice's status as an unsigned number, whichever integer type carried it.
std::optional<std::uint64_t> StatusOf(const core::Notification& note) {
    auto it = note.userInfo.find(stylus::StylusManager::kStatusKey);
    if (it == note.userInfo.end()) return std::nullopt;
    const std::any& v = it->second;
    // A cast out of std::any succeeds only for the exact type stored, so an unsigned long is not
    // found by asking for unsigned. Each width is therefore tried in turn.
    if (auto* u = std::any_cast<unsigned>(&v)) return *u;
    if (auto* u = std::any_cast<unsigned long>(&v)) return *u;
    if (auto* u = std::any_cast<unsigned long long>(&v)) return *u;
    // Negative values are refused, because converting -1 to 64 unsigned bits would give
    // 18446744073709551615 instead of no status.
    if (auto* i = std::any_cast<int>(&v); i && *i >= 0) return static_cast<std::uint64_t>(*i);
    if (auto* i = std::any_cast<long>(&v); i && *i >= 0) return static_cast<std::uint64_t>(*i);
    if (auto* i = std::any_cast<long long>(&v); i && *i >= 0) return static_cast<std::uint64_t>(*i);
    return std::nullopt;
}

}  // namespace

SettingsAdonitController::SettingsAdonitController() = default;

SettingsAdonitController::~SettingsAdonitController() = default;

void SettingsAdonitController::ViewDidLoad() {
    ViewController::ViewDidLoad();
    GetView()->SetAccessibilityIdentifier("stylus");
    BuildUI();
}

void SettingsAdonitController::BuildUI() {
    ui::View& page = *GetView();
    ScrollWrapView = ui::View::Make<ui::ScrollView>();
    ScrollWrapView->SetAccessibilityIdentifier("stylus.scroll");
    ScrollWrapView->SetTranslatesAutoresizingMaskIntoConstraints(false);
    ScrollWrapView->SetBackgroundColor(ui::Color::TertiarySystemGroupedBackground());
    page.AddSubview(ScrollWrapView);
    ScrollContentView = std::make_shared<ui::View>();
    ScrollContentView->SetTranslatesAutoresizingMaskIntoConstraints(false);
    ScrollWrapView->AddSubview(ScrollContentView);

    LAMYCtrl = stylus::StylusManager::MakePressToConnectViewController();
    auto connect = LAMYCtrl->GetView();
    connect->SetAccessibilityIdentifier("stylus.connect");
    connect->SetTranslatesAutoresizingMaskIntoConstraints(false);
    ScrollContentView->AddSubview(connect);
    LAMYCtrl->SetInnerIconColor(controls::ThemeColor("AppBkg", controls::CurrentTheme()));
    LAMYCtrl->SetTextFont(gfx::Font::System(20, gfx::Font::Weight::kMedium));

    TableCtrl = SettingsAdonitTabController::Make();
    // The table's controller becomes a child of this page before its view is placed, so that it
    // takes part in the page's life cycle.
    AddChild(TableCtrl);
    auto table = TableCtrl->GetView();
    table->SetTranslatesAutoresizingMaskIntoConstraints(false);
    ScrollContentView->AddSubview(table);

    auto& safe = page.SafeAreaLayoutGuide();
    auto& content = ScrollWrapView->ContentLayoutGuide();
    auto& frame = ScrollWrapView->FrameLayoutGuide();
    auto* c = ScrollContentView.get();
    // Pinning the content to the content guide on all four sides sets the scrollable size, and
    // pinning its sides to the frame guide as well makes it exactly as wide as the visible area,
    // so it scrolls only vertically. Its height is fixed at 150 + 400 = 550; a visible area of 500
    // leaves 50 to scroll.
    ui::LayoutConstraint::Activate({
        ScrollWrapView->TopAnchor().ConstraintEqualTo(page.TopAnchor()),
        ScrollWrapView->BottomAnchor().ConstraintEqualTo(safe.BottomAnchor()),
        ScrollWrapView->LeadingAnchor().ConstraintEqualTo(safe.LeadingAnchor()),
        ScrollWrapView->TrailingAnchor().ConstraintEqualTo(safe.TrailingAnchor()),
        c->TopAnchor().ConstraintEqualTo(content.TopAnchor()),
        c->BottomAnchor().ConstraintEqualTo(content.BottomAnchor()),
        c->LeadingAnchor().ConstraintEqualTo(content.LeadingAnchor()),
        c->TrailingAnchor().ConstraintEqualTo(content.TrailingAnchor()),
        c->LeadingAnchor().ConstraintEqualTo(frame.LeadingAnchor()),
        c->TrailingAnchor().ConstraintEqualTo(frame.TrailingAnchor()),
        connect->TopAnchor().ConstraintEqualTo(c->TopAnchor()),
        connect->HeightAnchor().ConstraintEqualToConstant(kConnectHeight),
        connect->LeadingAnchor().ConstraintEqualTo(c->LeadingAnchor()),
        connect->TrailingAnchor().ConstraintEqualTo(c->TrailingAnchor()),
        table->TopAnchor().ConstraintEqualTo(connect->BottomAnchor()),
        table->BottomAnchor().ConstraintEqualTo(c->BottomAnchor()),
        table->HeightAnchor().ConstraintEqualToConstant(kTableHeight),
        table->LeadingAnchor().ConstraintEqualTo(c->LeadingAnchor()),
        table->TrailingAnchor().ConstraintEqualTo(c->TrailingAnchor()),
    });

    // The page owns the subscription, so a strong reference in its handler would keep the page
    // alive for good. shared_from_this also requires that a shared pointer already owns the page.
    std::weak_ptr<SettingsAdonitController> weak =
        std::static_pointer_cast<SettingsAdonitController>(shared_from_this());
    connection_ = core::NotificationCenter::Default().Subscribe(
        stylus::StylusManager::kConnectionStatusNotice, [weak](const core::Notification& note) {
            if (auto page = weak.lock()) page->ConnectionChangedWithNote(note);
        });
    // The present state is read after subscribing, so a change that comes later arrives as a
    // notice. No value means the pen manager is asked.
    UpdateForConnection(std::nullopt);
    ApplyColors();
}

void SettingsAdonitController::ApplyColors() {
    // A theme change can come before the view is loaded, when there is no panel to colour; BuildUI
    // calls this method itself once the panel exists.
    if (!LAMYCtrl) return;
    LAMYCtrl->SetPrimaryColor(ui::Color::TertiarySystemGroupedBackground());
    LAMYCtrl->SetSecondaryColor(controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
}

void SettingsAdonitController::UpdateForConnection(std::optional<bool> connected) {
    if (!TableCtrl) return;
    auto* pens = stylus::StylusManager::Shared();
    // A given value wins over the manager's answer. Without one, a missing manager counts as not
    // connected.
    bool on = connected.value_or(pens && pens->IsStylusConnected());
    if (!on) {
        // Building with true leaves the table without rows, and the reload makes the view show
        // that.
        TableCtrl->BuildRows(true);
        TableCtrl->GetTableView()->ReloadData();
        return;
    }
    RefreshStylusTable();
    // The pen reports some facts a moment after it connects: read them once more.
    std::weak_ptr<SettingsAdonitController> weak =
        std::static_pointer_cast<SettingsAdonitController>(shared_from_this());
    // The weak reference lets the page go away during the second of waiting; the delayed call then
    // does nothing.
    core::MainQueue::Main().AsyncAfter(1.0, [weak] {
        if (auto page = weak.lock()) page->RefreshStylusTable();
    });
}

void SettingsAdonitController::RefreshStylusTable() {
    if (!TableCtrl) return;
    // The rows must be rebuilt before the reload, or the view would be refreshed from the old
    // ones.
    TableCtrl->BuildRows(false);
    TableCtrl->GetTableView()->ReloadData();
}

void SettingsAdonitController::ConnectionChangedWithNote(const core::Notification& note) {
    auto status = StatusOf(note);
    // A notice without a usable status changes neither the stored flag nor the table, and the same
    // holds below for a status other than the two handled.
    if (!status) return;
    if (*status == stylus::StylusManager::kConnected) {
        core::UserDefaults::Standard().Set("LAMYConnected", core::Value(true));
        // The state is passed on from the notice, so the table follows it whatever the manager
        // reports at this moment.
        UpdateForConnection(true);
    } else if (*status == stylus::StylusManager::kDisconnected) {
        core::UserDefaults::Standard().Set("LAMYConnected", core::Value(false));
        UpdateForConnection(false);
    }
}

}  // namespace settings
