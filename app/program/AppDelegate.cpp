#include "app/program/AppDelegate.h"

#include "app/controls/Theme.h"
#include "app/export/ScribblePadExportVisualizer.h"
#include "app/layout/LayoutCodec.h"
#include "app/recognition/ApplyAsciimathScreen.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/ScribblePadPage.h"
#include "app/scribble/ScribblePadTutorialScreen.h"
#include "app/scribble/ScribbleServices.h"
#include "app/settings/OnboardingScreens.h"
#include "app/settings/WhatsNew.h"
#include "app/program/AppState.h"
#include "app/program/KeptAsideAlert.h"
#include "app/program/MainViewController.h"
#include "platform/core/KeptAside.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "platform/store/Container.h"
#include "platform/ui/Window.h"
#include "shared/WidgetCenter.h"

namespace program {

namespace {
std::shared_ptr<AppDelegate>& SharedSlot() {
    static std::shared_ptr<AppDelegate> shared;
    return shared;
}
}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::Shared() {
    return SharedSlot();
}

AppDelegate::~AppDelegate() {
    // The shared page database works on this store's context.
    if (persistentContainer) scribble::CalcDatabase::SetShared(nullptr);
}

void AppDelegate::ResetForTests() {
    scribble::CalcDatabase::SetShared(nullptr);
    if (auto& app = SharedSlot()) app->persistentContainer.reset();
    SharedSlot().reset();
}

void AppDelegate::OpenPageStore() {
    std::string error;
    auto path = scribble::CalculatorModel::DefaultPath(&error);
    if (path) persistentContainer = scribble::CalculatorModel::Open(path, &error);
    if (!persistentContainer) {
        // The calculator goes on without its notes; the file, if any, is left as it is.
        const std::string file = path ? path->string() : std::string("CalculatorModel.sqlite");
        core::Log::Warning("Unresolved error " + error + ", " + file);
        scribble::CalcDatabase::SetShared(nullptr);
        return;
    }
    if (const auto& kept = persistentContainer->Kept()) {
        auto notes = kept->rows.find(scribble::ScribblePadPage::kEntity);
        core::KeptAside::Describe(kept->file, KeptAsideAlert::RecoveredNotes(
                                                  notes == kept->rows.end() ? 0 : notes->second));
    }
    auto database = std::make_shared<scribble::CalcDatabase>(*persistentContainer);
    scribble::CalcDatabase::SetShared(database);
    database->UpdatePageCount();
}

bool AppDelegate::WillFinishLaunching() {
    SharedSlot() = shared_from_this();
    OpenPageStore();
    scribble::ScribbleServices::ShowTutorial = [](bool force) {
        if (auto main = MainViewController::Shared()) settings::WhatsNew::ShowScribblePadTutorial(*main, force);
    };
    // The page menu's "Share Note" rows: the page's export menu, which sits above the pad.
    scribble::ScribbleServices::ShareMenuElements = exports::ScribblePadExportVisualizer::ShareMenuElements;
    settings::RegisterOnboardingScreens();
    recognition::RegisterApplyAsciimathScreen();
    scribble::RegisterScribblePadTutorialScreen();
    KeyCommands.emplace();
    AppState::SetLayoutCodec({[](nlohmann::json& top) { layout::LayoutCodec::Encode(top); },
                              [](const nlohmann::json& top) { layout::LayoutCodec::Restore(top); },
                              [] { layout::LayoutCodec::FirstStart(); }});
    AppState::SetThemeName([] { return controls::CurrentTheme(); });
    AppState::Load();
    return true;
}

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
    return true;
}

void AppDelegate::SceneWillConnect(ui::Window& w) {
    scene_.WillConnect(w, launchUrls_);
    launchUrls_.clear();
}

void AppDelegate::BuildMenu(ui::MenuBuilder& builder) {
    if (KeyCommands) KeyCommands->BuildMenu(builder);
}

void AppDelegate::OpenUrl(const std::string& url) {
    scene_.HandleURLContexts({url});
}

void AppDelegate::DidBecomeActive() {
    core::Log::Trace("DID BECOME");
}

void AppDelegate::WillResignActive() {
    core::Log::Trace("WILL RESIGN");
    AppState::Save();
    shared::WidgetCenter::ReloadAllTimelines();
}

void AppDelegate::DidEnterBackground() {
    core::Log::Trace("SCENE TO BACKGROUND");
    // No background tasks on Linux: the save is synchronous.
    AppState::Save();
}

void AppDelegate::WillEnterForeground() {
    core::Log::Trace("SCENE TO FOREGROUND");
}

}  // namespace program
