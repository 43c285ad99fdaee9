#include "app/program/AppDelegate.h"

#include "app/controls/Theme.h"
#include "app/export/ScribblePadExportVisualizer.h"
#include "app/layout/LayoutCodec.h"
#include "app/program/MainViewController.h"
#include "app/recognition/ApplyAsciimathScreen.h"
#include "app/scribble/ScribblePadTutorialScreen.h"
#include "app/scribble/ScribbleServices.h"
#include "app/settings/OnboardingScreens.h"
#include "app/settings/WhatsNew.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "platform/ui/LayerCache.h"
#include "platform/ui/Window.h"
#include "shared/WidgetCenter.h"

namespace program {

AppDelegate::AppDelegate() : context_(std::make_unique<AppContext>()), scene_(*context_) {}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::WillFinishLaunching() {
    context_->OpenPageStore();
    std::weak_ptr<AppDelegate> weakSelf = shared_from_this();
    scribble::ScribbleServices::ShowTutorial = [weakSelf](bool force) {
        auto self = weakSelf.lock();
        if (auto main = self ? self->context_->MainScreen() : nullptr)
            settings::WhatsNew::ShowScribblePadTutorial(*main, force);
    };
    // A run that started without its page store tries again when the pad is opened.
    scribble::ScribbleServices::OpenPageStore = [weakSelf]() {
        auto self = weakSelf.lock();
        if (!self) return false;
        AppContext& context = *self->context_;
        const bool open = context.OpenPageStore();
        if (auto main = context.MainScreen()) main->TellPageStore();
        return open;
    };
    // The page menu's "Share Note" rows: the page's export menu, which sits above the pad.
    scribble::ScribbleServices::ShareMenuElements =
        exports::ScribblePadExportVisualizer::ShareMenuElements;
    settings::RegisterOnboardingScreens();
    recognition::RegisterApplyAsciimathScreen();
    scribble::RegisterScribblePadTutorialScreen();
    context_->keyCommands.emplace();
    context_->state.SetLayoutCodec(
        {[](nlohmann::json& top) { layout::LayoutCodec::Encode(top); },
         [](const nlohmann::json& top) { layout::LayoutCodec::Restore(top); },
         [] { layout::LayoutCodec::FirstStart(); }});
    context_->state.SetThemeName([] { return controls::CurrentTheme(); });
    context_->state.Load();
    return true;
}

namespace {
// Seconds after launch: past the first frames, before a user's first toggle of the keys.
constexpr double kPrefaultDelay = 1;
}  // namespace

bool AppDelegate::DidFinishLaunching() {
    // Menu switches of a desktop port of the phone platform. Nothing on Linux reads them; they
    // are written once, only when they differ, so a start does not rewrite the defaults file.
    static const std::pair<const char*, bool> kSwitches[] = {
        {"NSDisabledCharacterPaletteMenuItem", true},
        {"NSDisabledDictationMenuItem", true},
        {"NSQuitAlwaysKeepsWindows", false},
        {"NSFullScreenMenuItemEverywhere", false},
    };
    auto& defaults = core::UserDefaults::Standard();
    core::Value::Dictionary changed;
    for (const auto& [key, value] : kSwitches) {
        auto stored = defaults.Object(key);
        const bool* b = stored ? stored->AsBool() : nullptr;
        if (!b || *b != value) changed[key] = core::Value(value);
    }
    if (!changed.empty()) defaults.SetValues(changed);
    // Once the window has shown, the memory the first animation makes its bitmaps on is
    // touched, so that animation's first frame does not wait on the kernel for it.
    core::MainQueue::Main().AsyncAfter(kPrefaultDelay, [] { ui::LayerCache::Shared().Prefault(); });
    return true;
}

void AppDelegate::SceneWillConnect(ui::Window& w) {
    scene_.WillConnect(w, launchUrls_);
    launchUrls_.clear();
}

void AppDelegate::BuildMenu(ui::MenuBuilder& builder) {
    if (context_->keyCommands) context_->keyCommands->BuildMenu(builder);
}

void AppDelegate::OpenUrl(const std::string& url) {
    scene_.HandleURLContexts({url});
}

void AppDelegate::DidBecomeActive() {
    core::Log::Trace("DID BECOME");
}

void AppDelegate::WillResignActive() {
    core::Log::Trace("WILL RESIGN");
    context_->state.Save();
    shared::WidgetCenter::ReloadAllTimelines();
}

void AppDelegate::DidEnterBackground() {
    core::Log::Trace("SCENE TO BACKGROUND");
    // No background tasks on Linux: the save is synchronous.
    context_->state.Save();
}

void AppDelegate::WillEnterForeground() {
    core::Log::Trace("SCENE TO FOREGROUND");
}

void AppDelegate::WillTerminate() {
    core::Log::Trace("WILL TERMINATE");
    // What changed since the save on the way into the background (links, scripts) is saved
    // too; a file that holds this text already is left alone.
    context_->state.Save();
}

}  // namespace program
