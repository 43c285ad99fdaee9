/*
 * Carries a chosen format through to a presented share sheet. A menu or action sheet entry calls
 * Share, which dispatches to the format's own virtual method; by default that leads to MakeSheet,
 * which asks Export for a file and builds the sheet from the format's table row. Share then
 * presents the sheet at once, or leaves the moment to ShowRunner, which serves a single share. A
 * subclass has to override Export, or the methods that call it, for a file to exist.
 */
#include "app/export/ExportVisualizer.h"

#include "app/controls/MainScreen.h"
#include "app/controls/ShowAlert.h"
#include "app/export/ExportActivityMailtext.h"
#include "app/export/ExportActivityPrint.h"
#include "app/export/ExportActivitySaveToPhotos.h"
#include "platform/core/Localization.h"
#include "platform/share/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/PopoverPresentationController.h"

namespace exports {

namespace {

const std::vector<ExportVisualizer::FormatInfo>& Table() {
    // Built on first use and kept for the life of the program, so the references that Info returns
    // stay valid. Where a row lists the application's own "print", excluding the platform's print
    // type keeps two print entries from standing side by side; the CSV row offers neither.
    static const std::vector<ExportVisualizer::FormatInfo> table = {
        {ExportFormat::kPlainText,
         "plainText",
         "Plain Text",
         "Symbols/text.plain",
         {"mailtext", "print"},
         {share::kActivityTypePrint}},
        {ExportFormat::kMonospacedText,
         "monospacedText",
         "Monospaced Text",
         "Symbols/text.monospaced",
         {"mailtext", "print"},
         {share::kActivityTypePrint}},
        {ExportFormat::kPdf, "pdf", "PDF", "doc.text", {"print"}, {share::kActivityTypePrint}},
        {ExportFormat::kCsv, "csv", "CSV", "table", {}, {share::kActivityTypePrint}},
        {ExportFormat::kImage,
         "image",
         "Image",
         "photo",
         {"print", "savetophotos"},
         {share::kActivityTypePrint, share::kActivityTypeSaveToCameraRoll}},
    };
    return table;
}

std::shared_ptr<share::Activity> MakeActivity(std::string_view shortType) {
    if (shortType == "mailtext") return std::make_shared<ExportActivityMailtext>();
    if (shortType == "print") return std::make_shared<ExportActivityPrint>();
    // Whatever is not matched above becomes the save activity, so a new short type in the table
    // needs its own line before this one.
    return std::make_shared<ExportActivitySaveToPhotos>();
}

std::shared_ptr<gfx::Image> FormatImage(std::string_view name) {
    const std::string n(name);
    // The prefix is part of the catalog name and is not cut off: "Symbols/text.plain" is looked up
    // whole, while "photo" goes to the system symbols.
    return n.starts_with("Symbols/") ? ui::ImageCatalog::Named(n)
                                     : ui::ImageCatalog::SystemSymbol(n);
}

}  // namespace

const ExportVisualizer::FormatInfo& ExportVisualizer::Info(Format format) {
    for (const auto& row : Table())
        if (row.format == format) return row;
    // The table has a row for each enumerator, so this is reached only with a value outside the
    // enum; it gives the plain text row.
    return Table().front();
}

ExportVisualizer::ExportVisualizer(std::weak_ptr<ui::ViewController> presenter)
    : Presenter(std::move(presenter)) {}

std::string ExportVisualizer::FormatTitle(Format format) {
    return core::Localization::Tr(Info(format).title, "export tape menu");
}

std::vector<ui::Menu::Child> ExportVisualizer::MenuElements(
    const std::shared_ptr<ui::View>& source) {
    std::vector<ui::Menu::Child> elements;
    std::weak_ptr<ui::View> weakSource = source;
    // Rows follow the order of FormatsAvailable, and an empty list gives an empty menu.
    for (Format format : FormatsAvailable) {
        // The visualizer lives as long as the menu; the source view (the button holding the
        // menu) is held weakly, or the two would keep each other alive.
        auto action = std::make_shared<ui::MenuAction>(
            FormatTitle(format), FormatImage(Info(format).image),
            [self = shared_from_this(), format, weakSource](ui::MenuAction&) {
                // The pointer is null if the view has gone by the time the row is chosen, and
                // Share then passes null on as the source view.
                self->Share(format, weakSource.lock());
            },
            "export." + std::string(Info(format).caseName));
        elements.emplace_back(std::move(action));
    }
    return elements;
}

std::shared_ptr<ui::AlertController> ExportVisualizer::ActionSheet(
    const std::shared_ptr<ui::View>& source) {
    auto sheet =
        std::make_shared<ui::AlertController>("", "", ui::AlertController::Style::kActionSheet);
    // Held weakly for the same reason as in MenuElements, while each action owns the visualizer
    // until the sheet is released.
    std::weak_ptr<ui::View> weakSource = source;
    for (Format format : FormatsAvailable) {
        sheet->AddAction(std::make_shared<ui::AlertAction>(
            FormatTitle(format), ui::AlertAction::Style::kDefault,
            [self = shared_from_this(), format, weakSource](ui::AlertAction&) {
                self->Share(format, weakSource.lock());
            }));
    }
    sheet->AddAction(std::make_shared<ui::AlertAction>(
        core::Localization::Tr("Cancel", "export tape menu ios12"),
        ui::AlertAction::Style::kCancel));
    sheet->GetPopoverPresentationController()->SetSourceView(source);
    return sheet;
}

void ExportVisualizer::Share(Format format, const std::shared_ptr<ui::View>& source) {
    Sheet sheet;
    // Going through the virtual methods lets a subclass change how one format is shared, or set
    // ShowRunner for it, without touching the rest. This is why ShowRunner is looked at only after
    // the switch.
    switch (format) {
        case Format::kPlainText:
            sheet = SharePlainText();
            break;
        case Format::kMonospacedText:
            sheet = ShareMonospacedText();
            break;
        case Format::kPdf:
            sheet = SharePDF();
            break;
        case Format::kCsv:
            sheet = ShareCSV();
            break;
        case Format::kImage:
            sheet = ShareImage();
            break;
    }
    if (!sheet) {
        // A warning set up for this share goes with it, never on to the next export.
        ShowRunner = nullptr;
        if (auto presenter = Presenter.lock())
            controls::ShowAlert(
                *presenter, core::Localization::Tr("Data export failed", "data share error"), "");
        return;
    }
    sheet->GetPopoverPresentationController()->SetSourceView(source);
    if (ShowRunner) {
        // The copy is needed because PresentSheet empties ShowRunner. A runner that calls its
        // closure straight away would otherwise destroy the function object it is still running
        // in.
        auto runner = ShowRunner;
        // The closure owns both the visualizer and the sheet, so the runner may keep it and call
        // it later, for instance after a warning is answered. Without that call the sheet is not
        // shown.
        runner([self = shared_from_this(), sheet] { self->PresentSheet(sheet); });
        return;
    }
    if (auto presenter = Presenter.lock()) presenter->Present(sheet, true);
}

void ExportVisualizer::PresentSheet(const Sheet& sheet) {
    // Cleared before presenting, and even if the presenter has gone, so that the next share starts
    // without a runner.
    ShowRunner = nullptr;
    if (auto presenter = Presenter.lock()) presenter->Present(sheet, true);
}

std::optional<std::filesystem::path> ExportVisualizer::Export(Format) {
    // Having no file makes MakeSheet return null, which Share reports as a failed export.
    return std::nullopt;
}

ExportVisualizer::Sheet ExportVisualizer::MakeSheet(Format format) {
    auto file = Export(format);
    // The file comes first, so a failed export creates no activities and no sheet.
    if (!file) return nullptr;
    const FormatInfo& info = Info(format);
    std::vector<std::shared_ptr<share::Activity>> activities;
    // Fresh activities are made for each sheet, because they store the files they are prepared
    // with.
    for (auto type : info.activities) activities.push_back(MakeActivity(type));
    auto sheet = std::make_shared<share::ActivityViewController>(
        std::vector{share::ActivityItem::File(*file)}, std::move(activities));
    sheet->SetExcludedActivityTypes({info.excluded.begin(), info.excluded.end()});
    // Captures nothing, so it does not depend on the visualizer still being there. It looks up the
    // main screen when a failure occurs and drops the message if there is none.
    sheet->SetFailurePresenter([](const std::string& title, const std::string& message) {
        auto* screen = controls::MainScreen::Shared();
        if (screen && screen->GetViewController())
            controls::ShowAlert(*screen->GetViewController(), title, message);
    });
    return sheet;
}

ExportVisualizer::Sheet ExportVisualizer::ShareText(bool monospaced) {
    // Both text formats meet here and differ only in the row and the file that MakeSheet asks for.
    return MakeSheet(monospaced ? Format::kMonospacedText : Format::kPlainText);
}

ExportVisualizer::Sheet ExportVisualizer::SharePlainText() {
    return ShareText(false);
}

ExportVisualizer::Sheet ExportVisualizer::ShareMonospacedText() {
    return ShareText(true);
}

ExportVisualizer::Sheet ExportVisualizer::ShareCSV() {
    return MakeSheet(Format::kCsv);
}

ExportVisualizer::Sheet ExportVisualizer::SharePDF() {
    return MakeSheet(Format::kPdf);
}

ExportVisualizer::Sheet ExportVisualizer::ShareImage() {
    return MakeSheet(Format::kImage);
}

}  // namespace exports
