/*
 * Connects the export sheet to the main screen's calculator. Both methods look up the screen and
 * its calculator at each call, so nothing here holds a pointer to them. Export hands the
 * calculator to the tape export, while ShareImage only adds a warning step before the base class
 * does the work.
 */
#include "app/export/DataExportVisualizer.h"

#include "app/controls/MainScreen.h"
#include "app/controls/ShowAlert.h"
#include "app/engine/Calculator.h"
#include "app/export/ExportClock.h"
#include "app/export/TapeExport.h"
#include "platform/core/Localization.h"

namespace exports {

DataExportVisualizer::DataExportVisualizer(std::weak_ptr<ui::ViewController> presenter)
    : ExportVisualizer(std::move(presenter)) {
    FormatsAvailable.assign(std::begin(kExportFormats), std::end(kExportFormats));
}

std::optional<std::filesystem::path> DataExportVisualizer::Export(Format format) {
    auto* screen = controls::MainScreen::Shared();
    engine::Calculator* calc = screen ? screen->Calc() : nullptr;
    if (!calc) return std::nullopt;
    ExportOptions options;
    // The moment is taken once per export and passed along in the options.
    options.moment = ExportClock::Now();
    return TapeExport::Export(format, *calc, options);
}

ExportVisualizer::Sheet DataExportVisualizer::ShareImage() {
    auto* screen = controls::MainScreen::Shared();
    engine::Calculator* calc = screen ? screen->Calc() : nullptr;
    // The limit itself passes without a warning: 100 lines show the sheet directly, 101 raise the
    // alert first.
    if (calc && calc->History.History.size() > kImageLineLimit) {
        // Must be set before the base ShareImage call below. The runner looks the screen up again
        // because it may run later; without a screen it returns and present is not called.
        ShowRunner = [](std::function<void()> present) {
            auto* s = controls::MainScreen::Shared();
            if (!s || !s->GetViewController()) return;
            controls::ShowAlert(
                *s->GetViewController(),
                core::Localization::Tr("Tape Has Been Truncated", "tape export png"),
                core::Localization::Tr("Export to image is limited to 100 lines.",
                                       "tape export png"),
                [present](ui::AlertAction&) { present(); });
        };
    }
    return ExportVisualizer::ShareImage();
}

}  // namespace exports
