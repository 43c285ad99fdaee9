#pragma once

// The application launched in a headless host, for screen tests: a fresh TALLIVO_HOME and a fresh
// application context per launch, an in-memory clipboard, and the automation script's commands to
// drive it (`Run("tap key.base._7")`).

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/DisplayView.h"
#include "app/engine/ErrorText.h"
#include "app/layout/Layout.h"
#include "app/program/AppDelegate.h"
#include "app/program/DriveScript.h"
#include "app/program/MainViewController.h"
#include "platform/core/Localization.h"
#include "platform/core/MemoryPasteboard.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Label.h"
#include "tests/platform/core/TempDir.h"

namespace apptest {

// 1024×1366 tablet with the safe area of a tablet's status bar and home indicator.
inline host::HostOptions TabletPortrait() {
    host::HostOptions o;
    o.size = {1024, 1366};
    o.idiom = ui::Idiom::kTablet;
    o.safeArea = {24, 0, 20, 0};
    return o;
}

inline host::HostOptions Phone(double w = 390, double h = 844, gfx::Insets safe = {59, 0, 34, 0}) {
    host::HostOptions o;
    o.size = {w, h};
    o.idiom = ui::Idiom::kPhone;
    o.safeArea = safe;
    return o;
}

class AppFixture : public ::testing::Test {
  protected:
    core::testing::TempDir home_;
    core::testing::ScopedEnv homeEnv_{"TALLIVO_HOME", home_.path().string()};
    std::shared_ptr<core::MemoryPasteboard> pasteboard_ =
        std::make_shared<core::MemoryPasteboard>();
    std::unique_ptr<host::HeadlessHost> host_;
    std::shared_ptr<program::AppDelegate> delegate_;
    std::ostringstream out_;
    std::ostringstream err_;
    std::unique_ptr<DriveScript> script_;

    void SetUp() override {
        core::UserDefaults::ReloadStandard();
        core::Pasteboard::SetGeneral(pasteboard_);
        engine::SetErrorTextLookup([](std::string_view key, std::string_view comment) {
            return core::Localization::Tr(key, comment);
        });
    }
    void TearDown() override { Quit(); }

    // Launches the application as the program does (URLs as command-line links).
    void Launch(host::HostOptions options = TabletPortrait(), std::vector<std::string> urls = {}) {
        host_ = std::make_unique<host::HeadlessHost>(options);
        delegate_ = std::make_shared<program::AppDelegate>();
        delegate_->SetLaunchUrls(std::move(urls));
        host_->Launch(delegate_);
        script_ = std::make_unique<DriveScript>(*host_, out_, err_);
        Run("wait 0");
    }
    // Terminates (saving) and drops the host and the process state.
    void Quit() {
        if (host_) {
            if (auto* app = host_->GetApplication()) app->Terminate();
        }
        script_.reset();
        host_.reset();
        delegate_.reset();
        core::Pasteboard::SetGeneral(nullptr);
    }
    // Quits and empties the home folder: the next launch is a first start.
    void StartOver() {
        Quit();
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(home_.path(), ec))
            std::filesystem::remove_all(e.path(), ec);
        SetUp();
    }
    // One automation line; fails the test on a script error.
    void Run(const std::string& line) {
        auto r = script_->RunLine(line, 1);
        ASSERT_NE(r, DriveScript::Result::kError) << line << ": " << err_.str();
    }
    void RunAll(const std::vector<std::string>& lines) {
        for (const auto& l : lines) Run(l);
    }
    // The pad's tutorial comes up at the pad's first opening from the layout menu; its button
    // steps through the pages and closes it on the last.
    void CloseScribblePadTutorial() {
        ASSERT_TRUE(Find("tutorial")) << "no tutorial after the first opening";
        for (int i = 0; i < 8 && Find("tutorial"); ++i) RunAll({"tap tutorial.button", "wait 0.6"});
        ASSERT_FALSE(Find("tutorial"));
    }
    // An open pad whose tutorial was never shown lies under its first-use picture: a touch on it
    // opens the tutorial, which is then closed.
    void CloseScribblePadFirstUse() {
        ASSERT_TRUE(Find("scribblepad.tutorialoverlay")) << "no first-use picture on the pad";
        RunAll({"tap scribblepad.tutorialoverlay", "wait 0.6"});
        CloseScribblePadTutorial();
        ASSERT_FALSE(Find("scribblepad.tutorialoverlay"));
    }
    // Every view with that identifier must be exactly one.
    std::shared_ptr<ui::View> Find(const std::string& id) {
        return host_->GetWindow().FindByAccessibilityIdentifier(id);
    }
    gfx::Rect FrameOf(const std::string& id) {
        auto v = Find(id);
        EXPECT_TRUE(v) << id;
        if (!v) return {};
        return v->ConvertRectTo(v->Bounds(), &host_->GetWindow());
    }
    std::string Display() {
        auto label = std::dynamic_pointer_cast<ui::Label>(Find("Display label"));
        return label ? label->Text() : std::string("<no display>");
    }
    program::AppContext& Context() { return delegate_->Context(); }
    program::MainViewController& Screen() { return *Context().MainScreen(); }
    engine::Calculator& Calc() { return *Screen().Calc(); }
};

}  // namespace apptest
