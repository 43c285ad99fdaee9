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
    // The settings and the page store stop being the shared ones before their objects go.
    settings.reset();
    if (pages && scribble::CalcDatabase::Shared() == pages)
        scribble::CalcDatabase::SetShared(nullptr);
    pages.reset();
    pageContainer.reset();
}

void AppContext::OpenPageStore() {
    std::string error;
    auto path = scribble::CalculatorModel::DefaultPath(&error);
    if (path) pageContainer = scribble::CalculatorModel::Open(path, &error);
    if (!pageContainer) {
        // The calculator goes on without its notes; the file, if any, is left as it is.
        const std::string file = path ? path->string() : std::string("CalculatorModel.sqlite");
        core::Log::Warning("Unresolved error " + error + ", " + file);
        scribble::CalcDatabase::SetShared(nullptr);
        return;
    }
    if (const auto& kept = pageContainer->Kept()) {
        auto notes = kept->rows.find(scribble::ScribblePadPage::kEntity);
        core::KeptAside::Describe(kept->file, KeptAsideAlert::RecoveredNotes(
                                                  notes == kept->rows.end() ? 0 : notes->second));
    }
    pages = std::make_shared<scribble::CalcDatabase>(*pageContainer);
    scribble::CalcDatabase::SetShared(pages);
    pages->UpdatePageCount();
}

}  // namespace program
