/*
 * Saves one image file through the photo library, in steps that each wait for the one before: a
 * hop to the main queue, the request for access, the change itself, and then the report. Each
 * closure holds the activity, which would otherwise be free to go between the steps. The activity
 * finishes with true only after the library confirms the save; refusal and failure show an alert
 * first and finish with false.
 */
#include "app/export/ExportActivitySaveToPhotos.h"

#include "app/controls/MainScreen.h"
#include "app/controls/ThemeColor.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/share/DesktopOpener.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

namespace exports {

namespace {

std::string Tr(std::string_view text) {
    return core::Localization::Tr(text, "image save to photos");
}

// Gives up quietly when there is no location to show or nothing to open it with. The result of
// opening is only logged, as the activity does not depend on it.
void OpenSettings() {
    auto location = share::PhotoLibrary::SettingsLocation();
    if (!location) return;
    if (!share::DesktopOpener::CanOpen()) return;
    share::DesktopOpener().Open(*location, [](const share::DesktopOpener::Result& r) {
        core::Log::Trace(std::string("Settings opened: ") +
                         (r.outcome == share::DesktopOpener::Outcome::kOpened ? "true" : "false"));
    });
}

}  // namespace

ExportActivitySaveToPhotos::ExportActivitySaveToPhotos()
    : ExportActivity("savetophotos", "Save Image", "square.and.arrow.down") {}

void ExportActivitySaveToPhotos::Prepare(const std::vector<share::ActivityItem>& items) {
    for (const auto& i : items) {
        if (i.IsFile()) {
            // Later files are ignored, since one run saves one image.
            File = i.file;
            return;
        }
    }
}

void ExportActivitySaveToPhotos::Perform() {
    // shared_from_this yields a pointer to the base class, and SaveImage is a member of this
    // class, hence the cast. It also requires that the activity be owned by a shared_ptr.
    auto self = std::static_pointer_cast<ExportActivitySaveToPhotos>(shared_from_this());
    // Perform returns before anything is saved; the work starts when the main queue reaches this
    // closure.
    core::MainQueue::Main().Async([self] { self->SaveImage(); });
}

void ExportActivitySaveToPhotos::SaveImage() {
    auto self = std::static_pointer_cast<ExportActivitySaveToPhotos>(shared_from_this());
    using Library = share::PhotoLibrary;
    Library::RequestAuthorization(
        Library::AccessLevel::kAddOnly, [self](Library::AuthorizationStatus s) {
            // Testing File here also guards the dereference in the creation request below.
            if (s != Library::AuthorizationStatus::kAuthorized || !self->File) {
                ShowAccessAlert();
                self->Finish(false);
                return;
            }
            // Runs only once access is granted. The inner closure copies the same owning pointer,
            // so the activity outlasts the authorization callback.
            Library::PerformChanges(
                Library::CreationRequest::FromImageFile(*self->File),
                [self](bool ok, std::optional<Library::Error> error) {
                    if (ok) {
                        core::Log::Trace("Image saved to the pictures folder: " +
                                         self->File->string());
                        self->Finish(true);
                        return;
                    }
                    // A failure can come without an error value, so the details are logged only
                    // when there are some.
                    if (error) {
                        core::Log::Trace("Image save error code: " + std::to_string(error->code));
                        core::Log::Trace("Image save error domain: " + error->domain);
                        std::string info;
                        // Joins the pairs for the log, with a comma before all but the first: two
                        // entries give "a: 1, b: 2".
                        for (const auto& [k, v] : error->info)
                            info += (info.empty() ? "" : ", ") + k + ": " + v;
                        core::Log::Trace("Image save error information: " + info);
                    }
                    ShowSaveError(error);
                    self->Finish(false);
                });
        });
}

void ExportActivitySaveToPhotos::ShowSaveError(
    const std::optional<share::PhotoLibrary::Error>& error) {
    // The library's own reason is preferred; the general sentence stands in when the error or its
    // reason is absent.
    const std::string message = error && error->failureReason
                                    ? *error->failureReason
                                    : Tr("Image cannot be saved to photos.");
    ShowFailure(Tr("Error"), message);
}

void ExportActivitySaveToPhotos::ShowAccessAlert() {
    auto* screen = controls::MainScreen::Shared();
    // With no screen to present on, the alert is skipped. SaveImage still finishes the activity
    // after this call.
    if (!screen || !screen->GetViewController()) return;
    auto alert = std::make_shared<ui::AlertController>(
        Tr("Photo Library Access"), Tr("You have to grant access to the photo library in the "
                                       "Settings app to save the tape image."));
    auto open =
        std::make_shared<ui::AlertAction>(Tr("Open Settings"), ui::AlertAction::Style::kDefault,
                                          [](ui::AlertAction&) { OpenSettings(); });
    auto cancel = std::make_shared<ui::AlertAction>(Tr("Cancel"), ui::AlertAction::Style::kCancel);
    // The colour is looked up for the theme in force at this moment and given to both buttons.
    const ui::Color tint = controls::ThemeColor("AppTextHl", controls::CurrentTheme());
    open->SetTitleColor(tint);
    cancel->SetTitleColor(tint);
    alert->AddAction(open);
    alert->AddAction(cancel);
    alert->SetPreferredAction(open);
    screen->GetViewController()->Present(alert, true);
}

}  // namespace exports
