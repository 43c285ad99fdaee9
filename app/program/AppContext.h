#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controls/AppHaptics.h"
#include "app/controls/SoundManager.h"
#include "app/layout/LayoutMachine.h"
#include "app/program/AppKeyCommands.h"
#include "app/program/AppState.h"
#include "platform/stylus/StylusManager.h"

namespace engine {
class Calculator;
}
namespace scribble {
class CalcDatabase;
}
namespace settings {
class AppSettings;
}
namespace store {
class Container;
}
namespace ui {
class Window;
}

namespace program {

class MainViewController;

// What the application owns for one run: the layout machine, the calculator, the page store, the
// settings, the key sounds and haptics, the pen manager, the keyboard commands, the state file's
// registrations, the main screen and what waits for it; the pad's services set for the run go
// with it. A new one starts a run on the first page, fingers drawing, no theme selected. The app
// delegate makes one and hands it to the scene, which hands it to the main screen's controller.
// Code below the program reaches the page store, the settings, the pen manager and the main screen
// through their Shared() accessors, which this context backs while it lives. Tests of the pad build
// one too.
class AppContext {
  public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // Opens the scribble pad's page store and makes it the shared one. When it cannot be opened
    // the pages are unavailable until the pad's next opening tries again (the file is left as
    // it is, the reason kept in pageStoreError); the calculator works as ever.
    bool OpenPageStore();
    // The main screen's controller, null before the scene made it or after it went.
    std::shared_ptr<MainViewController> MainScreen() const { return mainScreen.lock(); }

    // First, so it is current before anything registers and goes after everything else.
    layout::LayoutMachine layout;
    std::unique_ptr<store::Container> pageContainer;
    std::shared_ptr<scribble::CalcDatabase> pages;
    // Why the page store could not be opened, until the user was told.
    std::optional<std::string> pageStoreError;
    // Made by the main screen while its view loads (the calculator first, then the settings).
    std::unique_ptr<engine::Calculator> calculator;
    std::unique_ptr<settings::AppSettings> settings;
    // Made at will-finish-launching; the menus and the main screen's hidden commands.
    std::optional<AppKeyCommands> keyCommands;
    controls::SoundManager sounds;
    controls::AppHaptics haptics;
    stylus::StylusManager stylus;
    // The state file: the calculator, the pad's page hooks and the layout's codec register here.
    AppState state;
    std::weak_ptr<MainViewController> mainScreen;
    std::weak_ptr<ui::Window> window;
    // Commands that wait until the main screen exists.
    std::optional<std::string> typeOnLaunch;
    std::optional<std::string> uiOnLaunch;
    // Whether the main screen's first appearance runs the what's-new check. A window always
    // does; a headless run only when asked (--onboarding), so scripts start from a known screen.
    bool checksVersion = false;
};

}  // namespace program
