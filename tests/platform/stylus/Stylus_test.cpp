#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/host/HeadlessHost.h"
#include "platform/render/Bitmap.h"
#include "platform/stylus/PressToConnectViewController.h"
#include "platform/stylus/StylusDriver.h"
#include "platform/stylus/StylusManager.h"

namespace {

using stylus::StylusDriver;
using stylus::StylusManager;

// Each test's own pen manager, made the shared one as the application's context does.
class StylusTest : public ::testing::Test {
  protected:
    StylusTest() { Remake(); }
    // A new manager in place of the old, which stops being the shared one as it goes.
    StylusManager& Remake() {
        manager_.reset();
        manager_.emplace();
        StylusManager::SetShared(&*manager_);
        return *manager_;
    }
    StylusManager& Manager() { return *manager_; }

  private:
    std::optional<StylusManager> manager_;
};

// What each driver call leaves in the manager and posts, in order; the notice comes at the next
// loop turn.
TEST_F(StylusTest, TheDriverConnectsAndDisconnectsAndPostsTheStatus) {
    host::HeadlessHost h;
    std::vector<unsigned> statuses;
    std::vector<bool> connectedThen;
    auto token = core::NotificationCenter::Default().Subscribe(
        StylusManager::kConnectionStatusNotice, [&](const core::Notification& note) {
            statuses.push_back(
                std::any_cast<unsigned>(note.userInfo.at(StylusManager::kStatusKey)));
            connectedThen.push_back(StylusManager::Shared()->IsStylusConnected());
        });
    auto& manager = Manager();
    EXPECT_FALSE(manager.IsStylusConnected());
    stylus::PenFacts pen;
    pen.friendlyName = "Tess";
    pen.batteryLevel = 42;
    StylusDriver::Connect(pen);
    ASSERT_TRUE(manager.ConnectedPen());
    EXPECT_EQ(manager.ConnectedPen()->friendlyName, "Tess");
    EXPECT_EQ(manager.ConnectedPen()->batteryLevel, 42u);
    EXPECT_FALSE(manager.ConnectedPen()->serialNumber);
    EXPECT_TRUE(statuses.empty());
    h.RunTurn();
    StylusDriver::PostStatus(StylusManager::kConnecting);
    h.RunTurn();
    EXPECT_TRUE(manager.IsStylusConnected());  // a bare status changes nothing
    StylusDriver::Disconnect();
    EXPECT_FALSE(manager.ConnectedPen());
    h.RunTurn();
    EXPECT_EQ(statuses, (std::vector<unsigned>{3, 2, 4}));
    EXPECT_EQ(connectedThen, (std::vector<bool>{true, true, false}));
}

TEST_F(StylusTest, ShortcutsKeepTheirOrderAndTheButtonsTheirs) {
    auto& manager = Manager();
    auto a = std::make_shared<stylus::Shortcut>(stylus::Shortcut{"A", "a", nullptr});
    auto b = std::make_shared<stylus::Shortcut>(stylus::Shortcut{"B", "b", nullptr});
    manager.AddShortcutOption(a);
    manager.AddShortcutOption(nullptr);
    manager.AddShortcutOption(b);
    ASSERT_EQ(manager.Shortcuts().size(), 2u);
    EXPECT_EQ(manager.Shortcuts()[0], a);
    EXPECT_EQ(manager.Shortcuts()[1], b);
    manager.SetButton2Shortcut(b);
    EXPECT_EQ(manager.Button2Shortcut(), b);
    EXPECT_FALSE(manager.Button1Shortcut());
    manager.Enable();
    EXPECT_TRUE(manager.IsEnabled());
    // A manager made afresh (the next run's) has none of them.
    auto& next = Remake();
    EXPECT_TRUE(next.Shortcuts().empty());
    EXPECT_FALSE(next.IsEnabled());
    EXPECT_EQ(StylusManager::Shared(), &next);
}

// The panel in its colours, set before and after it is shown; it says that no pen can pair and
// takes no touch.
TEST_F(StylusTest, ThePressToConnectPanelShowsItsColoursAndTakesNoTouch) {
    host::HeadlessHost host(host::HostOptions::Sized({320, 200}));
    auto ctrl = StylusManager::MakePressToConnectViewController();
    ctrl->SetPrimaryColor(ui::Color::Rgb(0, 0, 255));
    auto view = ctrl->GetView();
    view->SetFrame({0, 0, 320, 150});
    host.GetWindow().AddSubview(view);
    ctrl->SetSecondaryColor(ui::Color::Rgb(255, 0, 0));
    ctrl->SetInnerIconColor(ui::Color::Rgb(0, 255, 0));
    ctrl->SetTextFont(gfx::Font::System(20, gfx::Font::Weight::kMedium));
    host.RunTurn();
    auto bitmap = host.Render();
    double scale = static_cast<double>(bitmap->PixelWidth()) / 320;
    auto at = [&](double x, double y) {
        return bitmap->PixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // Find the circle: the panel's top left is primary, the circle's rim secondary, its middle
    // the pen tip.
    gfx::Rect circle;
    for (const auto& sub : view->Subviews())
        if (sub->Frame().Width() == stylus::PressToConnectViewController::kCircleSize)
            circle = sub->Frame();
    ASSERT_GT(circle.Width(), 0);
    gfx::Color panel = at(4, 4), rim = at(circle.MinX() + 10, circle.MidY()),
               tip = at(circle.MidX(), circle.MinY() + 20);
    EXPECT_GT(panel.b, 0.9);
    EXPECT_LT(panel.r, 0.1);
    EXPECT_GT(rim.r, 0.9);
    EXPECT_LT(rim.b, 0.1);
    EXPECT_GT(tip.g, 0.9);
    EXPECT_LT(tip.r, 0.1);
    EXPECT_EQ(ctrl->TextFont().PointSize(), 20);
    EXPECT_FALSE(host.GetWindow().HitTest({160, 75}) == view);
}

}  // namespace

namespace {

// A press runs the button's shortcut on the pen's own thread and returns when it has run; what
// the shortcut posts to the main queue happens at the next loop turn.
TEST_F(StylusTest, AButtonPressRunsItsShortcutOnThePensThread) {
    host::HeadlessHost h;
    auto& manager = Manager();
    std::vector<std::thread::id> ranOn;
    int onMain = 0;
    auto shortcut = std::make_shared<stylus::Shortcut>();
    shortcut->key = "eraser";
    shortcut->action = [&] {
        ranOn.push_back(std::this_thread::get_id());
        core::MainQueue::Main().Async([&] { ++onMain; });
    };
    StylusDriver::PressButton(1);  // no shortcut yet: nothing
    manager.SetButton1Shortcut(shortcut);
    StylusDriver::PressButton(2);
    StylusDriver::PressButton(3);
    EXPECT_TRUE(ranOn.empty());

    StylusDriver::PressButton(1);
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_NE(ranOn[0], std::this_thread::get_id());
    EXPECT_EQ(onMain, 0);
    h.RunTurn();
    EXPECT_EQ(onMain, 1);
    StylusDriver::PressButton(1);
    ASSERT_EQ(ranOn.size(), 2u);
    EXPECT_EQ(ranOn[1], ranOn[0]) << "one thread for every press";

    // The manager going ends the thread; a press on the next one starts another.
    auto& next = Remake();
    next.SetButton2Shortcut(shortcut);
    StylusDriver::PressButton(2);
    ASSERT_EQ(ranOn.size(), 3u);
    EXPECT_NE(ranOn[2], std::this_thread::get_id());
    h.RunTurn();
    EXPECT_EQ(onMain, 3);
}

}  // namespace

namespace {

// A pen's driver works on its own thread while the interface reads the manager: every call is
// safe from there, and the notices reach observers on the main thread, in order.
TEST_F(StylusTest, AnotherThreadChangesTheManagerWhileTheMainThreadReads) {
    host::HeadlessHost h;
    auto& manager = Manager();
    const auto mainThread = std::this_thread::get_id();
    std::vector<unsigned> statuses;
    bool offMain = false;
    auto token = core::NotificationCenter::Default().Subscribe(
        StylusManager::kConnectionStatusNotice, [&](const core::Notification& note) {
            offMain |= std::this_thread::get_id() != mainThread;
            statuses.push_back(
                std::any_cast<unsigned>(note.userInfo.at(StylusManager::kStatusKey)));
        });
    constexpr int kRounds = 2000;
    std::atomic<bool> done{false};
    std::thread pen([&] {
        for (int i = 0; i < kRounds; ++i) {
            auto s = std::make_shared<stylus::Shortcut>(
                stylus::Shortcut{"S", std::to_string(i), nullptr});
            manager.AddShortcutOption(s);
            (i % 2 ? manager.SetButton1Shortcut(s) : manager.SetButton2Shortcut(s));
            stylus::PenFacts facts;
            facts.friendlyName = std::string(64, static_cast<char>('a' + i % 26));
            facts.batteryLevel = static_cast<unsigned>(i % 101);
            StylusDriver::Connect(facts);
            StylusDriver::Disconnect();
        }
        manager.Enable();
        done = true;
    });
    size_t seen = 0;
    while (!done) {
        auto list = manager.Shortcuts();
        EXPECT_GE(list.size(), seen);
        seen = list.size();
        for (const auto& s : list) EXPECT_EQ(s->descriptiveText, "S");
        if (auto p = manager.ConnectedPen()) {
            EXPECT_EQ(p->friendlyName->size(), 64u);
        }
        if (auto b = manager.Button1Shortcut()) {
            EXPECT_EQ(b->descriptiveText, "S");
        }
        (void)manager.IsStylusConnected();
        h.RunTurn();
    }
    pen.join();
    h.RunTurn();
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_EQ(manager.Shortcuts().size(), static_cast<size_t>(kRounds));
    EXPECT_EQ(manager.Button1Shortcut()->key, std::to_string(kRounds - 1));
    EXPECT_FALSE(manager.IsStylusConnected());
    EXPECT_FALSE(offMain);
    ASSERT_EQ(statuses.size(), 2u * kRounds);
    for (size_t i = 0; i < statuses.size(); ++i) ASSERT_EQ(statuses[i], i % 2 ? 4u : 3u) << i;
}

}  // namespace

namespace {

// Without a shared manager the driver has no pen to connect or press, and posts nothing; a
// manager that goes is no longer the shared one.
TEST(StylusWithoutManager, TheDriverDoesNothingAndAGoneManagerIsNotShared) {
    host::HeadlessHost h;
    {
        StylusManager manager;
        StylusManager::SetShared(&manager);
    }
    EXPECT_EQ(StylusManager::Shared(), nullptr);
    int notices = 0;
    auto token = core::NotificationCenter::Default().Subscribe(
        StylusManager::kConnectionStatusNotice, [&](const core::Notification&) { ++notices; });
    StylusDriver::Connect(stylus::PenFacts{});
    StylusDriver::PressButton(1);
    StylusDriver::Disconnect();
    h.RunTurn();
    EXPECT_EQ(notices, 0);
}

}  // namespace
