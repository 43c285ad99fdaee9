/*
 * Sends one file to the shared print controller and translates its result into an alert and a
 * finished activity. Prepare picks the file, SetPrintContent chooses between handing over the file
 * itself and handing over text to lay out, and Perform sets the job up before presenting the
 * dialog. The dialog's callback ends the activity.
 */
#include "app/export/ExportActivityPrint.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Localization.h"
#include "platform/core/StringFormat.h"
#include "platform/core/TextFile.h"
#include "platform/render/RtfReader.h"
#include "platform/share/PrintInteractionController.h"

namespace exports {

namespace fs = std::filesystem;

namespace {

std::string Tr(std::string_view text) {
    return core::Localization::Tr(text, "print error");
}

std::string Extension(const fs::path& file) {
    std::string e = file.extension().string();
    // The dot is dropped, so "tape.pdf" gives "pdf". A name without an extension must be caught
    // first, because substr(1) throws on an empty string.
    return e.empty() ? e : e.substr(1);
}

}  // namespace

ExportActivityPrint::ExportActivityPrint() : ExportActivity("print", "Print", "printer") {}

void ExportActivityPrint::Prepare(const std::vector<share::ActivityItem>& items) {
    for (const auto& i : items) {
        if (i.IsFile()) {
            // The first file wins. Without one the member stays as it was, and Perform finishes
            // with false and no alert if it is unset.
            FileToPrint = i.file;
            return;
        }
    }
}

bool ExportActivityPrint::SetPrintContent(const fs::path& file,
                                          share::PrintInteractionController& controller) {
    const std::string ext = Extension(file);
    if (ext == "pdf" || ext == "png") {
        controller.SetPrintingItem(file);
        return true;
    }
    if (ext == "rtf") {
        auto bytes = core::AtomicFile::Read(file);
        if (!bytes) return false;
        auto text = gfx::RtfReader::Read(*bytes);
        // Text without characters is refused here, before the controller is given anything to
        // print.
        if (!text || text->Empty()) return false;
        controller.SetPrintFormatter(std::move(*text));
        return true;
    }
    // CSV, plain text and names without an extension all come this way.
    auto text = core::TextFile::Read(file);
    if (!text) return false;
    gfx::AttributedString::Attributes mono;
    mono.font = gfx::Font::Monospaced(10);
    controller.SetPrintFormatter(gfx::AttributedString(std::move(*text), mono));
    return true;
}

void ExportActivityPrint::Perform() {
    if (!FileToPrint) {
        Finish(false);
        return;
    }
    // This controller is not owned by the activity, so the job's name and the copies setting are
    // given anew before each presentation.
    auto& controller = share::PrintInteractionController::Shared();
    controller.SetPrintInfo(
        {FileToPrint->filename().string(), share::PrintInfo::OutputType::kGeneral});
    controller.SetShowsNumberOfCopies(false);
    // Content is settled before the dialog opens; an unreadable file therefore gives the alert and
    // no dialog.
    if (!SetPrintContent(*FileToPrint, controller)) {
        ShowFailure(Tr("Cannot Print"), Tr("The file cannot be read."));
        Finish(false);
        return;
    }
    // Captured by the callback to keep the activity alive while the dialog is open.
    auto self = shared_from_this();
    controller.Present(true, [self](const share::PrintInteractionController::Result& r) {
        using P = share::PrintInteractionController;
        // An outcome that is neither a failure nor a finished print, such as a dismissed dialog,
        // ends with false but shows no alert.
        if (r.outcome != P::Outcome::kFailed) {
            self->Finish(r.outcome == P::Outcome::kPrinted);
            return;
        }
        std::string message;
        switch (r.failure) {
            case P::Failure::kNotInstalled:
                message =
                    Tr("Printing needs the CUPS programs lp and lpstat, which are not installed.");
                break;
            case P::Failure::kNoPrinter:
                message = Tr("No printer is set up on this computer.");
                break;
            case P::Failure::kTimedOut:
                message = Tr("The printing system did not answer.");
                break;
            case P::Failure::kRefused:
                // The detail in the result is put in place of %@ after translation, so the
                // translated sentence has to keep that mark.
                message =
                    core::StringFormat::Apply(Tr("The printer refused the job: %@"), {r.detail});
                break;
            case P::Failure::kUnwritable:
            case P::Failure::kNone:
                message = Tr("The file cannot be read.");
                break;
        }
        ShowFailure(Tr("Cannot Print"), message);
        self->Finish(false);
    });
}

}  // namespace exports
