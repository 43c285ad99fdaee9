/*
 * Uploads one image at a time to the math-OCR service and ends a request in the success callback,
 * or in the error callback followed by a delayed alert. ProcessImage encodes the bitmap,
 * ProcessPng replaces whatever runs and starts the new task, and OnResponse lets
 * MathpixAnswer::Decide judge the result. Task and generation_ together tell whether a late answer
 * or button press still concerns the current request. The network, alert and timer closures hold
 * the client weakly, so it must be owned by a shared_ptr, and events arriving after its
 * destruction are dropped.
 */
#include "app/recognition/Mathpix.h"

#include <utility>

#include "app/controls/MainScreen.h"
#include "app/controls/ThemeColor.h"
#include "app/recognition/MathpixAnswer.h"
#include "app/recognition/MultipartFormDataRequest.h"
#include "platform/core/Json.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"

namespace recognition {
namespace {

std::string Tr(std::string_view key) {
    return core::Localization::Tr(key, "Math recognition alert");
}

// Action views are named "alert." and the action's English title, for automation.
void NameActions(ui::AlertController& alert,
                 std::initializer_list<std::string_view> englishTitles) {
    // The view is loaded first, before the buttons are looked up and named.
    alert.LoadViewIfNeeded();
    std::size_t i = 0;
    // Titles pair with actions by position, so callers add the actions first and list the titles
    // in the same order. Surplus titles are ignored.
    for (std::string_view title : englishTitles) {
        if (i >= alert.Actions().size()) break;
        if (auto button = alert.ButtonFor(*alert.Actions()[i++]))
            button->SetAccessibilityIdentifier("alert." + std::string(title));
    }
}

}  // namespace

Mathpix::Mathpix(SuccessFunction success, ErrorFunction error, std::optional<MathOcrConfig> config)
    : SuccCallback(std::move(success)),
      ErrCallback(std::move(error)),
      config_(std::move(config)),
      presenter_(&Mathpix::PresentOnMainScreen) {}

const nlohmann::json& Mathpix::RequestOptions() {
    // The nested braces decide the JSON type: a list of plain strings becomes an array, while a
    // list of pairs that start with a string becomes an object.
    static const nlohmann::json options = {{"formats", {"text", "data"}},
                                           {"data_options", {{"include_asciimath", true}}}};
    return options;
}

core::UrlRequest Mathpix::BuildRequest(const MathOcrConfig& config, std::string_view png,
                                       const nlohmann::json& options) {
    std::string json = core::Json::Dump(options);
    MultipartFormDataRequest form(config.Endpoint());
    // The 512 spare bytes are for the delimiters and part headers. Reserving before the first
    // append keeps the string from growing, and copying the image again, as parts are added.
    form.httpBody.reserve(png.size() + json.size() + 512);  // one copy of a large image
    form.AppendFilePart("file", png, "image/png");
    form.httpBody += form.TextPart("options_json", json, "application/json", "UTF-8");
    // Closes the body and moves it out of the form, so both parts must be in place by now.
    core::UrlRequest request = form.MakeRequest(config.timeoutSeconds);
    request.method = "POST";
    request.headers.emplace_back("app_id", config.appId);
    request.headers.emplace_back("app_key", config.appKey);
    request.maxResponseBytes = kMaxAnswerBytes;
    return request;
}

void Mathpix::ProcessImage(const gfx::Bitmap& image, const nlohmann::json& options) {
    std::optional<std::string> png;
    // An image without pixels is not encoded. Like a failed encoding, it reaches ProcessPng as an
    // empty view and ends in the transmission alert.
    if (image.PixelWidth() > 0 && image.PixelHeight() > 0) png = image.EncodePng();
    ProcessPng(png ? std::string_view(*png) : std::string_view(), options);
}

void Mathpix::ProcessPng(std::string_view png, const nlohmann::json& options) {
    // Runs before any check, so even a call that cannot send anything ends the previous request.
    CancelTask();
    // The number identifies this request in its closures. If request 4 is replaced by request 5,
    // an answer still on its way for 4 no longer matches generation_ and is discarded.
    std::uint64_t generation = ++generation_;
    if (!config_) {
        // No retry can work: say what is missing and where to set it.
        Fail(generation, Tr(kNotSetUpTitle), Tr(kNotSetUpMessage));
        return;
    }
    if (png.empty()) {
        Fail(generation, Tr("Calculation Unsuccessful"),
             Tr("Handwriting transmission to computing service failed. Try again later."));
        return;
    }
    // Copies the PNG bytes into the body, so the caller's buffer need not outlive this call.
    auto request = BuildRequest(*config_, png, options);
    Task = Loader.DataTask(std::move(request), [weak = weak_from_this(), generation](
                                                   std::string body, auto response, auto error) {
        if (auto self = weak.lock())
            self->OnResponse(generation, std::move(body), std::move(response), std::move(error));
    });
    Task->Resume();
}

void Mathpix::OnResponse(std::uint64_t generation, std::string body,
                         std::optional<core::UrlResponse> response,
                         std::optional<core::UrlError> error) {
    // The number catches a replaced request, and the empty Task catches one that was cancelled
    // with no successor, as CancelTask leaves generation_ unchanged.
    if (generation != generation_ || !Task) return;  // replaced or cancelled meanwhile
    MathpixAnswer answer = MathpixAnswer::Decide(body, response, error);
    switch (answer.kind) {
        case MathpixAnswer::Kind::kIgnore:
            return;
        case MathpixAnswer::Kind::kSuccess:
            // Clears Task before the callback runs, so the callback may start another request
            // without having it cancelled on return.
            CancelTask();
            if (SuccCallback) SuccCallback(answer.object);
            return;
        // While Task is set, AskRestartTask still asks before a new request, even though the
        // answer has already arrived.
        case MathpixAnswer::Kind::kError:
            // Task stays set until the user acknowledges the alert.
            Fail(generation, answer.title, answer.message);
            return;
    }
}

void Mathpix::CancelTask() {
    if (!Task) return;
    // Task is emptied before Cancel is called, so a completion delivered from inside Cancel finds
    // no Task in OnResponse and is ignored.
    auto task = std::move(Task);
    Task.reset();
    task->Cancel();
}

void Mathpix::Fail(std::uint64_t generation, const std::string& title, const std::string& message) {
    // Called before the alert is built. If the callback starts a new request, generation_ moves on
    // and the "OK" of this alert leaves that request alone.
    if (ErrCallback) ErrCallback();
    ShowError(generation, title, message);
}

void Mathpix::ShowError(std::uint64_t generation, const std::string& title,
                        const std::string& message) {
    auto alert = std::make_shared<ui::AlertController>(title, message);
    auto ok = std::make_shared<ui::AlertAction>(
        Tr("OK"), ui::AlertAction::Style::kDefault, [weak = weak_from_this(), generation](auto&) {
            // Only the request this alert reports; a newer one keeps running.
            if (auto self = weak.lock(); self && self->generation_ == generation)
                self->CancelTask();
        });
    ok->SetTitleColor(controls::ThemeColor("AppTextHl", controls::CurrentTheme()));
    alert->AddAction(ok);
    NameActions(*alert, {"OK"});
    PresentLater(std::move(alert));
}

// `start` need not cancel anything itself when it calls ProcessImage or ProcessPng, as these end
// the running request. "Let It Be" has no handler, so the request simply goes on.
void Mathpix::AskRestartTask(std::function<void()> start) {
    if (!Task) return;
    auto alert = std::make_shared<ui::AlertController>(
        Tr("Calculation In Progress"),
        Tr("Recognition task is already running. Cancel it and run a new one?"));
    alert->AddAction(std::make_shared<ui::AlertAction>(
        Tr("Run a New One"), ui::AlertAction::Style::kDefault, [start = std::move(start)](auto&) {
            if (start) start();
        }));
    alert->AddAction(
        std::make_shared<ui::AlertAction>(Tr("Let It Be"), ui::AlertAction::Style::kCancel));
    NameActions(*alert, {"Run a New One", "Let It Be"});
    PresentLater(std::move(alert));
}

// The closure keeps the alert alive during the delay but not the client: if the client is gone by
// then, the alert is never shown. The presenter is looked up when the delay ends, so one set
// meanwhile is used.
void Mathpix::PresentLater(std::shared_ptr<ui::AlertController> alert) {
    core::MainQueue::Main().AsyncAfter(kAlertDelay,
                                       [weak = weak_from_this(), alert = std::move(alert)] {
                                           if (auto self = weak.lock(); self && self->presenter_)
                                               self->presenter_(alert);
                                       });
}

void Mathpix::PresentOnMainScreen(std::shared_ptr<ui::AlertController> alert) {
    controls::MainScreen* screen = controls::MainScreen::Shared();
    ui::ViewController* controller = screen ? screen->GetViewController() : nullptr;
    // Without a screen the alert is dropped and only its title is logged.
    if (!controller) {
        core::Log::Warning("Math recognition: no main screen to show the alert \"" +
                           alert->Title() + "\"");
        return;
    }
    controller->Present(std::move(alert), true);
}

}  // namespace recognition
