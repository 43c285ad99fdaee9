// Starts the windowed host on a virtual X display (Xvfb) and checks that frames reach the screen.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/ChildEnvironment.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Pasteboard.h"
#include "platform/host/SdlPasteboard.h"

#include "platform/host/SdlHost.h"
#include "platform/media/SdlAudioOutput.h"
#include "platform/media/SoundPlayer.h"
#include "platform/ui/Animator.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/host/FakePortal.h"

namespace {

// The value a program we start would get for `variable`; nullopt for none.
std::optional<std::string> ChildValue(const std::string& variable) {
    core::ChildEnvironment environment;
    for (const std::string& entry : environment.Entries())
        if (entry.starts_with(variable + "=")) return entry.substr(variable.size() + 1);
    return std::nullopt;
}

class Delegate : public ui::ApplicationDelegate {
  public:
    void SceneWillConnect(ui::Window& w) override {
        auto vc = std::make_shared<ui::ViewController>();
        w.SetRootViewController(vc);
        vc->GetView()->SetBackgroundColor(ui::Color::SystemRed());
    }
    void DidBecomeActive() override { active = true; }
    void WillTerminate() override {
        terminated = true;
        events.push_back("terminate");
    }
    bool active = false, terminated = false;
    std::vector<std::string> events;
};

TEST(SdlHost, PresentsFramesAndTerminatesOnQuit) {
    host::SdlHost h(host::HostOptions::Sized({320, 240}));
    std::string error;
    ASSERT_TRUE(h.Open(&error)) << error;
    // The window appears with its first frame, never empty before it.
    EXPECT_FALSE(h.WindowShown());
    auto d = std::make_shared<Delegate>();
    h.Launch(d);
    EXPECT_FALSE(h.WindowShown());
    h.RunFor(0.3);
    EXPECT_GE(h.FramesPresented(), 1);
    EXPECT_TRUE(h.WindowShown());
    EXPECT_TRUE(d->active);
    EXPECT_EQ(h.GetWindow().Bounds().size, (gfx::Size{320, 240}));

    // An animation keeps frames coming, a frame interval apart rather than as fast as the loop
    // turns; nothing changing does not.
    int before = h.FramesPresented();
    auto view = h.GetWindow().RootViewController()->GetView();
    ui::Animator::Animate(0.2, [&] { view->SetAlpha(0.5); });
    h.RunFor(0.3);
    EXPECT_GE(h.FramesPresented(), before + 3);
    EXPECT_LE(h.FramesPresented(),
              before + 2 + static_cast<int>(0.3 / ui::DisplayLink::kFrameInterval));
    before = h.FramesPresented();
    h.RunFor(0.3);
    EXPECT_LE(h.FramesPresented(), before + 1);

    core::Pasteboard::General().SetString("12.5");
    EXPECT_EQ(core::Pasteboard::General().String().value_or(""), "12.5");

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    h.RunFor(0.2);
    EXPECT_TRUE(h.QuitRequested());
    EXPECT_TRUE(d->terminated);
}

// The X11 classes of the display's top-level windows.
std::vector<std::string> WindowClasses() {
    std::vector<std::string> classes;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return classes;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XClassHint hint{};
            if (!XGetClassHint(display, children[i], &hint)) continue;
            if (hint.res_class) classes.emplace_back(hint.res_class);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return classes;
}

// The colour at the centre of the shown window of that class (0xRRGGBB); nullopt without one.
std::optional<unsigned long> CentrePixel(const std::string& windowClass) {
    std::optional<unsigned long> pixel;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return pixel;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !pixel; ++i) {
            XClassHint hint{};
            XWindowAttributes a;
            if (!XGetClassHint(display, children[i], &hint)) continue;
            bool ours = hint.res_class && windowClass == hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
            if (!ours || !XGetWindowAttributes(display, children[i], &a) ||
                a.map_state != IsViewable)
                continue;
            if (XImage* image = XGetImage(display, children[i], a.width / 2, a.height / 2, 1, 1,
                                          AllPlanes, ZPixmap)) {
                pixel = XGetPixel(image, 0, 0) & 0xffffff;
                XDestroyImage(image);
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return pixel;
}

// What the window shows is what was drawn, at the first frame and after a change.
TEST(SdlHost, TheWindowShowsWhatWasDrawn) {
    if (!std::getenv("DISPLAY") || std::getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "needs X11";
    host::HostOptions options = host::HostOptions::Sized({320, 240});
    options.appId = "tallivo-pixel-test";
    options.style = ui::InterfaceStyle::kLight;
    host::SdlHost h(options);
    std::string error;
    ASSERT_TRUE(h.Open(&error)) << error;
    h.Launch(std::make_shared<Delegate>());
    h.RunFor(0.3);
    auto near = [](std::optional<unsigned long> pixel, unsigned long rgb) {
        if (!pixel) return false;
        for (int shift : {16, 8, 0})
            if (std::abs(static_cast<int>((*pixel >> shift) & 0xff) -
                         static_cast<int>((rgb >> shift) & 0xff)) > 8)
                return false;
        return true;
    };
    auto pixel = CentrePixel(options.appId);
    EXPECT_TRUE(near(pixel, 0xff3b30)) << std::hex << pixel.value_or(0);
    h.GetWindow().RootViewController()->GetView()->SetBackgroundColor(gfx::Color{0, 0, 1, 1});
    h.RunFor(0.3);
    pixel = CentrePixel(options.appId);
    EXPECT_TRUE(near(pixel, 0x0000ff)) << std::hex << pixel.value_or(0);
}

// The window carries its program's own class, and a program it starts (the widget program starts
// the calculator) does not inherit it; a class the user set wins.
TEST(SdlHost, TheWindowClassIsTheProgramsOwnAndNotInherited) {
    if (!std::getenv("DISPLAY") || std::getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "needs X11";
    struct Case {
        std::optional<std::string> set;
        std::string shown;
    } cases[] = {{std::nullopt, "tallivo-class-test"}, {"chosen-by-user", "chosen-by-user"}};
    for (const Case& c : cases) {
        core::testing::ScopedEnv env("SDL_VIDEO_X11_WMCLASS", c.set);
        core::testing::ScopedEnv wayland("SDL_VIDEO_WAYLAND_WMCLASS", std::nullopt);
        host::HostOptions options = host::HostOptions::Sized({320, 240});
        options.appId = "tallivo-class-test";
        host::SdlHost h(options);
        std::string error;
        ASSERT_TRUE(h.Open(&error)) << error;
        EXPECT_EQ(ChildValue("SDL_VIDEO_X11_WMCLASS"), c.set);
        EXPECT_EQ(ChildValue("SDL_VIDEO_WAYLAND_WMCLASS"), std::nullopt);
        auto classes = WindowClasses();
        EXPECT_NE(std::find(classes.begin(), classes.end(), c.shown), classes.end()) << c.shown;
    }
}

// "Automatic" appearance: the window takes the desktop's preference from its settings portal at
// start, and follows it when it changes while running.
TEST(SdlHost, TheWindowFollowsTheDesktopsAppearance) {
    core::testing::TempDir config;
    core::testing::ScopedEnv gtkConfig("XDG_CONFIG_HOME", config.path().string());
    core::testing::ScopedEnv theme("GTK_THEME", std::nullopt);
    test::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    test::FakePortal portal(bus.Address(), 1);
    host::SdlHost h(host::HostOptions::Sized({320, 240}));
    std::string error;
    ASSERT_TRUE(h.Open(&error)) << error;
    h.Launch(std::make_shared<Delegate>());
    h.RunFor(0.3);
    EXPECT_EQ(h.GetWindow().BaseTraits().style, ui::InterfaceStyle::kDark);
    portal.Change(2);
    h.RunFor(0.5);
    EXPECT_EQ(h.GetWindow().BaseTraits().style, ui::InterfaceStyle::kLight);
    portal.Change(1);
    h.RunFor(0.5);
    EXPECT_EQ(h.GetWindow().BaseTraits().style, ui::InterfaceStyle::kDark);
}

// Without a session bus named, opening starts none: libdbus (under SDL) would run dbus-launch,
// a fork of the whole program at every start. A stand-in dbus-launch early on PATH tells. The
// address that turns it off is ours alone: a program we start does not get it.
TEST(SdlHost, OpeningStartsNoSessionBus) {
    if (std::filesystem::exists("/usr/bin/dbus-launch"))
        GTEST_SKIP() << "libdbus runs the installed dbus-launch before any on PATH";
    core::testing::TempDir dir;
    const auto marker = dir.path() / "launched";
    {
        std::ofstream script(dir.path() / "dbus-launch");
        script << "#!/bin/sh\ntouch '" << marker.string() << "'\nexit 1\n";
    }
    std::filesystem::permissions(dir.path() / "dbus-launch", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    core::testing::ScopedEnv searched("PATH", dir.path().string() + ":" + (path ? path : ""));
    core::testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    core::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    host::SdlHost h(host::HostOptions::Sized({320, 240}));
    std::string error;
    ASSERT_TRUE(h.Open(&error)) << error;
    h.Launch(std::make_shared<Delegate>());
    h.RunFor(0.2);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(ChildValue("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
}

// A block another thread posted (a second start's link) and a quit in the same batch: the block
// runs first, so terminating saves what it did.
TEST(SdlHost, WorkHandedOverBeforeAQuitRunsBeforeTerminating) {
    host::SdlHost h(host::HostOptions::Sized({320, 240}));
    std::string error;
    ASSERT_TRUE(h.Open(&error)) << error;
    auto d = std::make_shared<Delegate>();
    h.Launch(d);
    h.RunFor(0.1);
    std::thread([&] {
        core::MainQueue::Main().Async([&] { d->events.push_back("link"); });
    }).join();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    h.RunFor(0.2);
    EXPECT_TRUE(h.QuitRequested());
    EXPECT_EQ(d->events, (std::vector<std::string>{"link", "terminate"}));
}

// The test runs with SDL_AUDIODRIVER=dummy: a device that takes samples at the real rate.
// A sound made before the window's first frame opens the device once that frame is out.
TEST(SdlHost, PlaysAClickThroughTheAudioDevice) {
    host::SdlHost h(host::HostOptions::Sized({320, 240}));
    std::string error;
    ASSERT_TRUE(h.Open(&error)) << error;
    media::SoundPlayer& player = media::SoundPlayer::Shared();
    auto output = std::dynamic_pointer_cast<media::SdlAudioOutput>(player.Output());
    ASSERT_TRUE(output);
    auto click = core::Bundle::PathFor("sounds/classic_click", "wav");
    ASSERT_TRUE(click);
    const uint32_t id = player.Create(*click);
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(output->IsOpen());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    h.Launch(std::make_shared<Delegate>());
    h.RunFor(0.1);
    ASSERT_TRUE(output->IsOpen());
    player.Play(id);
    player.Play(id);
    player.Dispose(id);  // the plays finish anyway
    h.RunFor(0.3);
    EXPECT_GE(output->SoundingFrames(), 0.025 * 48000);
}

// An image goes to the X clipboard through xclip, where another client reads the same bytes;
// text takes the clipboard back. Without the tool: one warning naming the package, and the
// clipboard keeps what it had.
TEST(SdlHost, CopiesAnImageThroughTheDesktopsTool) {
    host::SdlHost h(host::HostOptions::Sized({320, 240}));
    std::string error;
    ASSERT_TRUE(h.Open(&error)) << error;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11" || std::system("command -v xclip >/dev/null") != 0)
        GTEST_SKIP() << "needs X11 and xclip";
    auto* pb = dynamic_cast<host::SdlPasteboard*>(&core::Pasteboard::General());
    ASSERT_TRUE(pb);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (unsigned i = 0; i < 300000; ++i) png.push_back(static_cast<std::uint8_t>(i * 7919u >> 3));
    std::vector<std::string> warnings;
    auto previous = core::Log::SetSink([&](core::Log::Level level, std::string_view line) {
        if (level == core::Log::Level::kWarning) warnings.emplace_back(line);
    });
    pb->SetImagePng(png);
    pb->WaitForWriters();
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(pb->ImagePng(), png);
    EXPECT_FALSE(pb->String());

    std::vector<std::uint8_t> read;
    if (FILE* p = popen("xclip -selection clipboard -t image/png -o", "r")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) read.insert(read.end(), buf, buf + n);
        pclose(p);
    }
    EXPECT_EQ(read, png);

    pb->SetString("5");
    EXPECT_EQ(pb->String(), "5");
    EXPECT_FALSE(pb->ImagePng());

    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "", 1);
    pb->SetImagePng(png);
    pb->WaitForWriters();
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("xclip"), std::string::npos) << warnings[0];
    EXPECT_EQ(pb->String(), "5");
    EXPECT_FALSE(pb->ImagePng());
    core::Log::SetSink(previous);
}

}  // namespace
