/*
 * Turns a photo or handwriting into an expression shown in a popover, and handwriting meant as
 * text into a string for a receiver or the pasteboard. Images go to Mpx and strokes to HandReco;
 * both kinds of mathematical answer pass through AsciiMath::Read and end in ShowExpression, which
 * is called first without text to show waiting and again with the result. The callbacks are bound
 * weakly, so a running engine does not keep this object alive. Closing the popover ends the wait
 * on both routes: the image request is cancelled and strokesReading_ moves on, which makes a late
 * stroke answer stale.
 */
#include "app/recognition/CalcVision.h"

#include <cassert>

#include "app/controls/MainScreen.h"
#include "app/controls/ShowAlert.h"
#include "app/recognition/ApplyAsciimathPopoverController.h"
#include "app/recognition/AsciiMath.h"
#include "app/recognition/HandwritingRecognizer.h"
#include "app/recognition/Mathpix.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Pasteboard.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

namespace recognition {

namespace {

// The presenter of popovers, pickers and alerts; null (with a warning) without a main screen.
ui::ViewController* Presenter() {
    auto* screen = controls::MainScreen::Shared();
    ui::ViewController* presenter = screen ? screen->GetViewController() : nullptr;
    if (!presenter) core::Log::Warning("recognition: no main screen to present on");
    return presenter;
}

// The bytes of the last / first code point (answers are well-formed UTF-8: the JSON reader
// checks it).
std::string_view LastCodePoint(std::string_view s) {
    // Walks back over continuation bytes (10xxxxxx) and then takes one byte more, the lead byte.
    // For "2×", bytes 32 C3 97, i goes from 3 to 2 and the result starts at index 1: C3 97. An
    // empty string stays empty.
    std::size_t i = s.size();
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
    return s.substr(i > 0 ? i - 1 : 0);
}
std::string_view FirstCodePoint(std::string_view s) {
    // Starting at 1 takes the lead byte unseen; the loop then adds its continuation bytes.
    std::size_t n = s.empty() ? 0 : 1;
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
    return s.substr(0, n);
}

}  // namespace

std::shared_ptr<CalcVision> CalcVision::Make(bool math, bool handwriting) {
    // The constructor is protected, so std::make_shared cannot reach it. The shared owner has to
    // exist before the engines are made, because their callbacks are bound weakly to it.
    std::shared_ptr<CalcVision> vision(new CalcVision());
    if (math) {
        vision->Mpx = std::make_shared<Mathpix>(
            core::BindWeak(vision,
                           [](CalcVision& v, const nlohmann::json& answer) {
                               v.ImageProcessedWithJson(answer);
                           }),
            core::BindWeak(vision, [](CalcVision& v) { v.OnOCRError(); }));
    }
    if (handwriting) {
        vision->HandReco = std::make_shared<HandwritingRecognizer>();
        vision->HandReco->Prepare();
        // These two are the fallback handlers, used by a Recognize call that brings no receivers
        // of its own. ProcessStrokes passes its own, which keeps mathematics away from the
        // pasteboard.
        vision->HandReco->OnRecognized = core::BindWeak(
            vision, [](CalcVision& v, const std::string& text) { v.DIStrokesProcessed(text); });
        vision->HandReco->OnError = core::BindWeak(
            vision, [](CalcVision& v, const std::string& message) { v.DIProcessError(message); });
    }
    return vision;
}

void CalcVision::PickPhoto() {
    assert(Mpx && "photos need the math engine");
    if (!Mpx) return;
    // While a request runs, the picker opens only from the callback given to AskRestartTask, so
    // this path must return here.
    if (Mpx->Task) {
        Mpx->AskRestartTask(core::BindWeak(*this, [](CalcVision& v) { v.OpenPhotoPicker(); }));
        return;
    }
    OpenPhotoPicker();
}

void CalcVision::OpenPhotoPicker() {
    auto picker = ui::ImagePickerController::Make();
    if (!picker) {
        core::Log::Warning("recognition: this system has no photo picker");
        return;
    }
    auto* presenter = Presenter();
    if (!presenter) return;
    picker->sourceType = ui::ImagePickerController::SourceType::kPhotoLibrary;
    picker->allowsEditing = true;
    picker->delegate = std::static_pointer_cast<CalcVision>(shared_from_this());
    presenter->Present(picker, true);
}

void CalcVision::OnPhotoPicked(ui::ImagePickerController& picker, const ui::PickedMedia& media) {
    picker.Dismiss(true);
    // Only the edited image is used, which is why OpenPhotoPicker turns allowsEditing on. Without
    // one the user gets the alert, even if a photo was chosen.
    if (media.editedImage) {
        ProcessImage(*media.editedImage);
        return;
    }
    if (auto* presenter = Presenter())
        controls::ShowAlert(*presenter, core::Localization::Tr("No photo", "photo picker alert"),
                            core::Localization::Tr("No photo was shot", "photo picker alert"));
}

bool CalcVision::UsesMathService() const {
    return Mpx && Mpx->Config();
}

void CalcVision::ProcessStrokes(const std::vector<ink::Stroke>& strokes) {
    assert(HandReco && "strokes need the handwriting engine");
    if (!HandReco) return;
    // Each reading captures its own number by value. If reading 1 is still running when a second
    // starts, the counter is 2 and the answer of 1 no longer matches, so it can neither overwrite
    // the newer wait nor raise an alert.
    const std::uint64_t reading = ++strokesReading_;
    ShowExpression(std::nullopt);
    HandReco->Recognize(
        strokes, {core::BindWeak(*this,
                                 [reading](CalcVision& v, const std::string& text) {
                                     if (reading == v.strokesReading_) v.MathStrokesProcessed(text);
                                 }),
                  core::BindWeak(*this, [reading](CalcVision& v, const std::string& message) {
                      if (reading == v.strokesReading_) v.MathStrokesError(message);
                  })});
}

std::string_view CalcVision::HandwrittenExpression(std::string_view text) {
    // "2+3=?" gives "2+3" and "=5" gives "". Without "=", find returns npos and substr keeps the
    // whole text. The view points into the caller's text, which must outlive it.
    return text.substr(0, text.find('='));
}

void CalcVision::MathStrokesProcessed(const std::string& text) {
    AsciiMath reading = AsciiMath::Read(HandwrittenExpression(text));
    // When nothing was readable ExpressionText is "", which still counts as a text: the popover
    // leaves its waiting state, as only nullopt means waiting.
    ShowExpression(reading.ExpressionText(), reading.Source);
}

void CalcVision::MathStrokesError(const std::string& message) {
    // A copy: the popover's close handler forgets it while it goes.
    if (auto popover = AsciimathController) popover->Dismiss(false);
    if (auto* presenter = Presenter())
        controls::ShowAlert(
            *presenter,
            core::Localization::Tr("Calculation Unsuccessful", "Math recognition alert"), message);
}

void CalcVision::ProcessImage(const gfx::Bitmap& image) {
    assert(Mpx && "images need the math engine");
    if (!Mpx) return;
    Mpx->ProcessImage(image, Mathpix::RequestOptions());
    // Only a request that was sent waits; a client that failed at once has raised its alert,
    // and its answers always come through the main queue, after this.
    if (Mpx->Task) ShowExpression(std::nullopt);
}

std::string CalcVision::JoinedAsciiMath(const nlohmann::json& answer) {
    std::string joined;
    if (answer.is_object()) {
        auto data = answer.find("data");
        if (data != answer.end() && data->is_array()) {
            for (const auto& entry : *data) {
                if (!entry.is_object()) continue;
                auto type = entry.find("type");
                auto value = entry.find("value");
                // The type checks must come before get_ref, which throws when the JSON value is
                // not a string.
                if (type == entry.end() || value == entry.end() || !type->is_string() ||
                    !value->is_string())
                    continue;
                if (type->get_ref<const std::string&>() != "asciimath") continue;
                std::string_view v = value->get_ref<const std::string&>();
                // Compares whole code points, so a multi-byte sign such as "×" is dropped entirely
                // and never cut in half. "2+" followed by "+3" joins to "2+3". An empty value
                // changes nothing, and the next one is compared with the same end of joined.
                if (!joined.empty() && !v.empty() && FirstCodePoint(v) == LastCodePoint(joined))
                    v.remove_prefix(FirstCodePoint(v).size());
                joined += v;
            }
        }
        // Also reached when "asciimath" entries exist but all their values are empty.
        if (joined.empty()) {
            auto text = answer.find("text");
            if (text != answer.end() && text->is_string()) joined = text->get<std::string>();
        }
    }
    return joined;
}

void CalcVision::ImageProcessedWithJson(const nlohmann::json& answer) {
    // The client answers on the main thread, so the reading and the popover run here together.
    AsciiMath reading = AsciiMath::Read(JoinedAsciiMath(answer));
    ShowExpression(reading.ExpressionText(), reading.Source);
}

void CalcVision::ShowExpression(std::optional<std::string> text,
                                std::optional<std::string> source) {
    auto* presenter = Presenter();
    if (!presenter) return;
    // The controller is kept from the first call until OnPopoverClosed, so the waiting call and
    // the result call normally meet the same popover; after a close a new one is made.
    if (!AsciimathController) {
        auto storyboard = ui::Storyboard::Named("ApplyAsciimath");
        auto popover = std::dynamic_pointer_cast<ApplyAsciimathPopoverController>(
            storyboard ? storyboard->InstantiateInitialViewController() : nullptr);
        if (!popover) {
            core::Log::Warning("recognition: the screen \"ApplyAsciimath\" is not registered");
            return;
        }
        // A strong reference here would make a cycle, since this object owns the popover and the
        // popover owns the handler.
        popover->CloseHandler = core::BindWeak(*this, [](CalcVision& v) { v.OnPopoverClosed(); });
        AsciimathController = popover;
    }
    // A local owner keeps the popover alive through the calls below even if its close handler
    // resets the member meanwhile.
    auto popover = AsciimathController;
    popover->defExpr = std::move(text);
    // Both values are replaced each time, so a waiting call also clears the source of an earlier
    // expression.
    popover->defSource = std::move(source);
    popover->UpdateState();
    // A popover already in a window is updated in place; presenting happens only when it is not on
    // screen.
    if (!popover->IsViewLoaded() || !popover->GetView()->GetWindow())
        presenter->Present(popover, true);
}

void CalcVision::OnOCRError() {
    // The member is tested when the queued call runs, not when it is queued, because the user may
    // have closed the popover in between.
    core::MainQueue::Main().Async(core::BindWeak(*this, [](CalcVision& v) {
        if (v.AsciimathController) v.AsciimathController->Dismiss(true);
    }));
}

void CalcVision::OnPopoverClosed() {
    // This method does not know which route the popover was waiting for, so it ends both.
    if (Mpx) Mpx->CancelTask();
    ++strokesReading_;
    AsciimathController.reset();
}

void CalcVision::DIStrokesProcessed(const std::string& text) {
    if (DIStrokesRecognizedHandler) {
        // The receiver is taken out and the member emptied before the call. A receiver can thus
        // install a handler for the following text without it being wiped afterwards. The explicit
        // clearing is needed because a moved-from std::function has an unspecified state.
        auto receiver = std::move(DIStrokesRecognizedHandler);
        DIStrokesRecognizedHandler = {};
        receiver(text);
        return;
    }
    core::Pasteboard::General().SetString(text);
}

void CalcVision::DIProcessError(const std::string& message) {
    if (auto* presenter = Presenter())
        controls::ShowAlert(
            *presenter, core::Localization::Tr("Cannot Be Copied", "Handwriting error"), message);
    // A failure uses up the receiver too; otherwise the text of a later, unrelated recognition
    // would go to it.
    DIStrokesRecognizedHandler = {};
}

}  // namespace recognition
