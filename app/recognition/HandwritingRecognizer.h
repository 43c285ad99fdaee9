#pragma once

// Usage (main thread):
//   auto reco = std::make_shared<recognition::HandwritingRecognizer>();
//   reco->Prepare();
//   reco->OnRecognized = [](const std::string& text) { ... };
//   reco->OnError = [](const std::string& message) { ... };
//   reco->Recognize(strokes);   // exactly one callback later, on the main queue
//   reco->Recognize(strokes, {onText, onError});   // this request's own pair instead

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/handwriting/Ink.h"
#include "platform/handwriting/ModelIdentifier.h"
#include "platform/handwriting/RecognitionError.h"
#include "platform/handwriting/RecognitionResult.h"
#include "platform/handwriting/Recognizer.h"
#include "platform/ink/Stroke.h"

namespace recognition {

class HandwritingRecognizer : public std::enable_shared_from_this<HandwritingRecognizer> {
  public:
    // The locale's language and region codes (each empty when absent).
    using LocaleSource = std::function<std::pair<std::string, std::string>()>;
    // Whether a model serves a tag, and its identifier.
    using ModelLookup = std::function<std::optional<hw::ModelIdentifier>(const std::string& tag)>;
    using TextFunction = std::function<void(const std::string&)>;
    // Where one request's text or error message goes; an empty function: OnRecognized / OnError.
    struct Receivers {
        TextFunction text;
        TextFunction error;
    };

    HandwritingRecognizer();

    std::shared_ptr<hw::Recognizer> recognizer;
    TextFunction OnRecognized;
    TextFunction OnError;
    std::string langTag = "en-US";
    std::optional<hw::ModelIdentifier> langModelIdentifier;

    void Prepare();
    void ChooseModel();
    void Recognize(const std::vector<ink::Stroke>& strokes);
    // The same, its outcome to `receivers`: requests running side by side (a calculation and a
    // copy) each reach their own.
    void Recognize(const std::vector<ink::Stroke>& strokes, Receivers receivers);
    void OnRecognitionDone(const std::optional<hw::RecognitionResult>& result,
                           const std::optional<hw::RecognitionError>& error);
    void OnRecognitionDone(const std::optional<hw::RecognitionResult>& result,
                           const std::optional<hw::RecognitionError>& error,
                           const Receivers& receivers);

    // The pen strokes as the recognizer's ink: paths and points in order, x and y as float, time
    // stamps in whole milliseconds of creation time plus offset.
    static hw::Ink InkFromStrokes(const std::vector<ink::Stroke>& strokes);
    // "de_AT" → {"de", "AT"}; "C" → {"en", ""}.
    static std::pair<std::string, std::string> SplitLocale(const std::string& language);

    // Tests: where the locale and the models come from.
    LocaleSource Locale;
    ModelLookup Lookup;
};

}  // namespace recognition
