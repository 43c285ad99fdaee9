#pragma once

// Usage (main thread):
//   auto vision = recognition::CalcVision::Make(true, true);
//   // an image for mathematics: the waiting popover, then the recognised expression in it
//   if (vision->Mpx->Task) vision->Mpx->AskRestartTask([=] { vision->ProcessImage(image); });
//   else vision->ProcessImage(image);
//   // handwritten strokes for mathematics, read on this machine (no service set up)
//   if (!vision->UsesMathService()) vision->ProcessStrokes(strokes);
//   // strokes for text: the next result goes to the receiver once, else to the pasteboard
//   vision->DIStrokesRecognizedHandler = {};
//   vision->HandReco->Recognize(strokes);

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ink/Stroke.h"
#include "platform/ui/ImagePickerControllerDelegate.h"

namespace gfx {
class Bitmap;
}

namespace recognition {

class ApplyAsciimathPopoverController;
class HandwritingRecognizer;
class Mathpix;

// Ties recognition together for a view that offers it: the math-OCR client, the confirmation
// popover while it is shown, and the handwriting recognizer whose text goes to a one-shot
// receiver or to the pasteboard, or, for a calculation without the service, to the popover.
class CalcVision : public std::enable_shared_from_this<CalcVision>,
                   public ui::ImagePickerControllerDelegate {
  public:
    // With the math engine the client exists; with the handwriting engine the recognizer does.
    static std::shared_ptr<CalcVision> Make(bool math, bool handwriting);

    std::shared_ptr<Mathpix> Mpx;
    std::shared_ptr<ApplyAsciimathPopoverController> AsciimathController;
    std::shared_ptr<HandwritingRecognizer> HandReco;
    // Gets the next recognised text instead of the pasteboard, once; empty for none.
    std::function<void(const std::string&)> DIStrokesRecognizedHandler;

    // Lets the user pick a photo and sends it (asks first while a request runs).
    virtual void PickPhoto();
    // Whether the math-OCR service is set up: it then reads what is calculated, handwriting
    // too; without it handwriting is read on this machine and photos cannot be calculated.
    bool UsesMathService() const;
    // Sends the image and shows the waiting popover.
    virtual void ProcessImage(const gfx::Bitmap& image);
    // Reads handwritten mathematics with the handwriting recognizer (nothing leaves the
    // machine): the waiting popover at once, then the expression read, as ProcessImage's answer
    // is shown; a failure closes the popover and says why.
    virtual void ProcessStrokes(const std::vector<ink::Stroke>& strokes);
    virtual void OnPhotoPicked(ui::ImagePickerController& picker, const ui::PickedMedia& media);
    // A successful answer: its AsciiMath joined, read and printed into the popover.
    virtual void ImageProcessedWithJson(const nlohmann::json& answer);
    // The popover, made on first use, shows `text` (none: waiting). `source` is the cleaned
    // text the shown expression was read from.
    virtual void ShowExpression(std::optional<std::string> text,
                                std::optional<std::string> source = std::nullopt);
    virtual void OnOCRError();
    virtual void OnPopoverClosed();
    virtual void DIStrokesProcessed(const std::string& text);
    virtual void DIProcessError(const std::string& message);
    // The reading of ProcessStrokes: its expression before an "=" shown in the popover.
    virtual void MathStrokesProcessed(const std::string& text);
    // A reading that failed: the popover closes and an alert says why.
    virtual void MathStrokesError(const std::string& message);

    // The answer's "asciimath" values of "data" joined in order, one repeated code point at a
    // seam dropped; else its "text"; else "". Members of other shapes are skipped.
    static std::string JoinedAsciiMath(const nlohmann::json& answer);
    // The expression of a recognised line: the text before its first "=" (what follows is the
    // result asked for, "=?", or one written down).
    static std::string_view HandwrittenExpression(std::string_view text);

    void DidFinishPickingMedia(ui::ImagePickerController& picker,
                               const ui::PickedMedia& media) override {
        OnPhotoPicked(picker, media);
    }

  protected:
    CalcVision() = default;

  private:
    void OpenPhotoPicker();

    // The handwriting reading whose result the popover waits for; a reading finished after a
    // newer one started or after the popover closed is dropped.
    std::uint64_t strokesReading_ = 0;
};

}  // namespace recognition
