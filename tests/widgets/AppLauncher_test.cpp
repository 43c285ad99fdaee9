// Starting the calculator from a widget: the program it runs and the environment it gets.
#include "widgets/AppLauncher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/ChildEnvironment.h"
#include "platform/host/HostOptions.h"
#include "platform/host/SdlHost.h"
#include "tests/platform/core/TempDir.h"

namespace widgets {
namespace {

namespace fs = std::filesystem;

// The calculator gets the environment every program we start gets: not the variables the widget
// program's window set for SDL (its window class, which would become the calculator's, and the
// session bus turned off), nor what is withheld; the rest is passed on.
TEST(AppLauncher, TheAppGetsTheChildEnvironment) {
    core::testing::TempDir tmp;
    const fs::path log = tmp.path() / "environment.txt";
    const fs::path recorder = tmp.path() / "recorder";
    {
        std::ofstream r(recorder);
        r << "#!/bin/sh\nenv > '" << log.string() << ".part' && mv '" << log.string() << ".part' '"
          << log.string() << "'\n";
    }
    fs::permissions(recorder, fs::perms::owner_all);
    core::testing::ScopedEnv app{"TALLIVO_APP", recorder.string()};
    core::testing::ScopedEnv x11{"SDL_VIDEO_X11_WMCLASS", std::nullopt};
    core::testing::ScopedEnv wayland{"SDL_VIDEO_WAYLAND_WMCLASS", std::nullopt};
    // No session bus: the window's host turns libdbus's own start of one off.
    core::testing::ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
    core::testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.path().string()};
    core::testing::ScopedEnv secret{"TALLIVO_LAUNCHER_TEST_SECRET", "withheld"};
    core::testing::ScopedEnv kept{"TALLIVO_LAUNCHER_TEST_KEPT", "passed on"};
    core::ChildEnvironment::Withhold("TALLIVO_LAUNCHER_TEST_SECRET");

    host::HostOptions options = host::HostOptions::Sized({200, 100});
    options.appId = "tallivo-widgets";
    host::SdlHost window(options);  // as the widget window's is made
    ASSERT_TRUE(AppLauncher::Open(std::nullopt));
    for (int i = 0; i < 500 && !fs::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(log);
    ASSERT_TRUE(in) << "the program was not started";
    std::stringstream text;
    text << in.rdbuf();
    const std::string environment = "\n" + text.str();
    for (const char* withheld : {"SDL_VIDEO_X11_WMCLASS=", "SDL_VIDEO_WAYLAND_WMCLASS=",
                                 "DBUS_SESSION_BUS_ADDRESS=", "TALLIVO_LAUNCHER_TEST_SECRET="})
        EXPECT_EQ(environment.find(std::string("\n") + withheld), std::string::npos) << withheld;
    EXPECT_NE(environment.find("\nTALLIVO_LAUNCHER_TEST_KEPT=passed on\n"), std::string::npos);
}

}  // namespace
}  // namespace widgets
