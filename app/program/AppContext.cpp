#include "app/program/AppContext.h"

#include "app/controls/Theme.h"
#include "app/engine/Calculator.h"
#include "app/program/KeptAsideAlert.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/PencilOnlyDrawing.h"
#include "app/scribble/PendingPagePosition.h"
#include "app/scribble/ScribblePadPage.h"
#include "app/scribble/ScribbleServices.h"
#include "app/settings/AppSettings.h"
#include "platform/core/KeptAside.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/store/Container.h"

namespace program {

AppContext::AppContext() {
    stylus::StylusManager::SetShared(&stylus);
    // The run opens the first page until the state file names another, fingers draw until the
    // pad reads the pencil preference, and no theme is selected until the settings apply one
    // (their first apply neither compares with an earlier run's theme nor reloads the widgets).
    scribble::PendingPagePosition = 0;
    scribble::PencilOnlyDrawing = false;
    controls::ResetTheme();
}

AppContext::~AppContext() {
    // The pad's services were set for this run (they reach its main screen); they go with it.
    scribble::ScribbleServices::ShareMenuElements = nullptr;
    scribble::ScribbleServices::ShowTutorial = nullptr;
    scribble::ScribbleServices::OpenPageStore = nullptr;
    // The settings and the page store stop being the shared ones before their objects go.
    settings.reset();
    if (pages && scribble::CalcDatabase::Shared() == pages)
        scribble::CalcDatabase::SetShared(nullptr);
    pages.reset();
    pageContainer.reset();
}

bool AppContext::OpenPageStore() {
    std::string error;
    auto path = scribble::CalculatorModel::DefaultPath(&error);
    if (path) pageContainer = scribble::CalculatorModel::Open(path, &error);
    if (!pageContainer) {
        // The calculator goes on without its notes; the file, if any, is left as it is.
        const std::string file = path ? path->string() : std::string("CalculatorModel.sqlite");
        core::Log::Warning("Unresolved error " + error + ", " + file);
        scribble::CalcDatabase::SetShared(nullptr);
        pageStoreError = error;
        return false;
    }
    pageStoreError.reset();
    if (const auto& kept = pageContainer->Kept()) {
        using Page = scribble::ScribblePadPage;
        auto count = [](const auto& map, const std::string& key) -> int64_t {
            auto it = map.find(key);
            return it == map.end() ? 0 : it->second;
        };
        auto holding = kept->holding.find(Page::kEntity);
        auto held = [&](const char* attribute) {
            return holding == kept->holding.end() ? 0 : count(holding->second, attribute);
        };
        core::KeptAside::Describe(
            kept->file, KeptAsideAlert::RecoveredNotes(count(kept->rows, Page::kEntity),
                                                       held(Page::kName), held(Page::kDrawing),
                                                       count(kept->whole, Page::kEntity)));
    }
    for (const auto& companion : pageContainer->KeptCompanions()) {
        core::KeptAside::Describe(
            companion, core::Localization::Tr("It held none of your notes: they are all there.",
                                              "start alert"));
    }
    pages = std::make_shared<scribble::CalcDatabase>(*pageContainer);
    scribble::CalcDatabase::SetShared(pages);
    pages->UpdatePageCount();
    return true;
}

}  // namespace program
