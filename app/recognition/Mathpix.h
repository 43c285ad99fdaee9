#pragma once

// Usage (main thread):
//   auto client = std::make_shared<recognition::Mathpix>(onAnswer, onError);
//   if (client->Task) client->AskRestartTask([=] { client->ProcessImage(image,
//   Mathpix::RequestOptions()); }); else client->ProcessImage(image, Mathpix::RequestOptions());
// The client of the math-OCR web service: one image per request, at most one request at a time.
// Answers, callbacks, Task and alerts all live on the main thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/recognition/MathOcrConfig.h"
#include "platform/core/UrlLoader.h"
#include "platform/core/UrlTask.h"

namespace gfx {
class Bitmap;
}
namespace ui {
class AlertController;
}

namespace recognition {

class Mathpix : public std::enable_shared_from_this<Mathpix> {
  public:
    using SuccessFunction = std::function<void(const nlohmann::json& answer)>;
    using ErrorFunction = std::function<void()>;
    // Shows a finished alert; called 1.0 s after the alert was made.
    using Presenter = std::function<void(std::shared_ptr<ui::AlertController> alert)>;

    static constexpr double kAlertDelay = 1.0;
    static constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;
    // The alert of a request made without a configuration.
    static constexpr const char* kNotSetUpTitle = "Math Recognition Not Set Up";
    // Handwriting is calculated without the service (CalcVision::ProcessStrokes), so this
    // alert meets a photo, and says what the service would add.
    static constexpr const char* kNotSetUpMessage =
        "Handwriting selected on the pad is calculated on this machine. Photos need the "
        "deployment's math-OCR service, which also reads fractions over a bar, raised powers and "
        "roots; it needs the service's address and credentials. Set TALLIVO_MATHOCR_URL (https), "
        "TALLIVO_MATHOCR_APP_ID and TALLIVO_MATHOCR_APP_KEY, or put \"url\", \"app_id\" and "
        "\"app_key\" in ~/.config/tallivo/mathocr.json readable by you only (chmod 600).";

    // Without a configuration nothing is sent: each request ends in an alert.
    Mathpix(SuccessFunction success, ErrorFunction error,
            std::optional<MathOcrConfig> config = MathOcrConfig::Load());

    core::UrlLoader Loader;
    std::shared_ptr<core::UrlTask> Task;  // the running request, or none
    SuccessFunction SuccCallback;
    ErrorFunction ErrCallback;

    // {"formats":["text","data"],"data_options":{"include_asciimath":true}}, built once.
    static const nlohmann::json& RequestOptions();

    // Sends the image (as PNG), cancelling a running request first.
    void ProcessImage(const gfx::Bitmap& image, const nlohmann::json& options);
    // The same with the PNG bytes already made (empty: nothing to send).
    void ProcessPng(std::string_view png, const nlohmann::json& options);
    // Only while a request runs: asks whether to replace it; "Run a New One" runs `start`.
    void AskRestartTask(std::function<void()> start);
    // Cancels the running request, if any; its callbacks are not called.
    void CancelTask();

    // The request for one image, body made (without the two credential headers' absence: they
    // are set too). Pure apart from the fresh boundary.
    static core::UrlRequest BuildRequest(const MathOcrConfig& config, std::string_view png,
                                         const nlohmann::json& options);

    // Replaces how alerts are shown (the default presents on the main screen).
    void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    static void PresentOnMainScreen(std::shared_ptr<ui::AlertController> alert);

    const std::optional<MathOcrConfig>& Config() const { return config_; }

  private:
    void OnResponse(std::uint64_t generation, std::string body,
                    std::optional<core::UrlResponse> response, std::optional<core::UrlError> error);
    // Calls ErrCallback, then shows the alert 1.0 s later; its "OK" cancels request `generation`
    // only.
    void Fail(std::uint64_t generation, const std::string& title, const std::string& message);
    void ShowError(std::uint64_t generation, const std::string& title, const std::string& message);
    void PresentLater(std::shared_ptr<ui::AlertController> alert);

    std::optional<MathOcrConfig> config_;
    std::uint64_t generation_ = 0;
    Presenter presenter_;
};

}  // namespace recognition
