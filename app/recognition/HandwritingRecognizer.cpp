/*
 * Turns handwritten strokes into text with a model chosen for the user's language. Prepare chooses
 * the model and creates the recognizer, so it has to run before Recognize can succeed; Recognize
 * converts the strokes to timed ink and passes it on. Results and failures, including a missing
 * recognizer, meet in OnRecognitionDone, which calls either the receivers of that one call or the
 * shared OnRecognized and OnError.
 */
#include "app/recognition/HandwritingRecognizer.h"

#include <cmath>

#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace recognition {

// Both members are functions that ChooseModel calls, so the language is read when a model is
// chosen, not at construction.
HandwritingRecognizer::HandwritingRecognizer()
    : Locale([] { return SplitLocale(core::Localization::Language()); }),
      Lookup([](const std::string& tag) { return hw::ModelIdentifier::ForLanguageTag(tag); }) {}

// "de_AT.UTF-8" is cut at the "." and split into "de" and "AT"; "C.UTF-8" becomes "C" and so
// English without a region. Only the first separator splits: "zh-Hant-TW" gives "zh" and
// "Hant-TW".
std::pair<std::string, std::string> HandwritingRecognizer::SplitLocale(
    const std::string& language) {
    std::string l = language.substr(0, language.find_first_of(".@"));
    if (l.empty() || l == "C" || l == "POSIX") return {"en", ""};
    auto sep = l.find_first_of("_-");
    if (sep == std::string::npos) return {l, ""};
    return {l.substr(0, sep), l.substr(sep + 1)};
}

// Goes from the most specific tag to the most general: for "de" and "AT" it tries "de-AT", then
// "de", then "en-US".
void HandwritingRecognizer::ChooseModel() {
    auto [language, region] = Locale();
    std::string wanted = region.empty() ? language : language + "-" + region;
    std::optional<hw::ModelIdentifier> id;
    std::string tag;
    // Without a region the combined tag is not tried.
    if (!language.empty() && !region.empty()) {
        tag = language + "-" + region;
        id = Lookup(tag);
    }
    if (!id && !language.empty()) {
        tag = language;
        id = Lookup(tag);
    }
    if (!id) {
        tag = "en-US";
        id = Lookup(tag);
        core::Log::Trace("Handwriting: no model for " + wanted + ", using " + tag);
    }
    // The tag is stored even if the "en-US" lookup failed as well; the empty identifier is what
    // tells Prepare that there is no model.
    langTag = tag;
    langModelIdentifier = id;
}

void HandwritingRecognizer::Prepare() {
    ChooseModel();
    if (!langModelIdentifier) return;
    // Nothing needs the model until the first ink: it is read then, on the recognition thread.
    recognizer = hw::Recognizer::MakeLoadingLater(hw::Model{*langModelIdentifier});
}

hw::Ink HandwritingRecognizer::InkFromStrokes(const std::vector<ink::Stroke>& strokes) {
    hw::Ink ink;
    ink.strokes.reserve(strokes.size());
    for (const auto& stroke : strokes) {
        const ink::StrokePath& path = stroke.Path();
        hw::InkStroke s;
        s.points.reserve(path.points.size());
        for (const auto& p : path.points) {
            // Seconds become whole milliseconds, rounded down: 12.3456 s gives 12345. floor also
            // rounds negative times down, where a plain cast would round towards zero.
            double ms = std::floor((path.creationDate + p.timeOffset) * 1000.0);
            if (!std::isfinite(ms)) ms = 0;
            // Converting a double outside the 64-bit range is undefined behaviour, so the value is
            // clamped just inside it (2^63 is about 9.223e18). NaN and infinities have already
            // become 0.
            ms = std::fmax(std::fmin(ms, 9.2e18), -9.2e18);
            s.points.push_back(
                {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<std::int64_t>(ms)});
        }
        ink.strokes.push_back(std::move(s));
    }
    return ink;
}

void HandwritingRecognizer::Recognize(const std::vector<ink::Stroke>& strokes) {
    Recognize(strokes, {});
}

void HandwritingRecognizer::Recognize(const std::vector<ink::Stroke>& strokes,
                                      Receivers receivers) {
    hw::Ink ink = InkFromStrokes(strokes);
    // The answer may come after this object is gone; then lock fails and no receiver is called.
    auto weak = weak_from_this();
    if (!recognizer) {
        // The model could not be loaded: say so, on the main queue like any answer.
        core::MainQueue::Main().Async([weak, receivers = std::move(receivers)] {
            if (auto self = weak.lock())
                self->OnRecognitionDone(
                    std::nullopt,
                    hw::RecognitionError::FromCode(hw::RecognitionError::kModelUnavailable),
                    receivers);
        });
        return;
    }
    recognizer->Recognize(
        ink, [weak, receivers = std::move(receivers)](std::optional<hw::RecognitionResult> result,
                                                      std::optional<hw::RecognitionError> error) {
            if (auto self = weak.lock()) self->OnRecognitionDone(result, error, receivers);
        });
}

void HandwritingRecognizer::OnRecognitionDone(const std::optional<hw::RecognitionResult>& result,
                                              const std::optional<hw::RecognitionError>& error) {
    OnRecognitionDone(result, error, {});
}

void HandwritingRecognizer::OnRecognitionDone(const std::optional<hw::RecognitionResult>& result,
                                              const std::optional<hw::RecognitionError>& error,
                                              const Receivers& receivers) {
    // Each receiver falls back on its own, so a call that supplies only a text receiver still
    // reports failures to OnError.
    const TextFunction& onText = receivers.text ? receivers.text : OnRecognized;
    const TextFunction& onError = receivers.error ? receivers.error : OnError;
    // A result with candidates wins even if an error came along, and only its first candidate is
    // used. An empty candidate list is handled as a failure.
    if (result && !result->candidates.empty()) {
        if (onText) onText(result->candidates[0].text);
        return;
    }
    std::string message;
    // A missing error takes the kNoContent branch, so the last branch, which dereferences error,
    // is reached only when there is one.
    int code = error ? error->code : hw::RecognitionError::kNoContent;  // neither: an empty area
    if (code == hw::RecognitionError::kNoContent)
        message = core::Localization::Tr("It looks like you have selected an empty area.",
                                         "Handwriting error");
    else if (code == hw::RecognitionError::kNotYetDownloaded)
        message = core::Localization::Tr("Language model not yet downloaded. Please wait.",
                                         "Handwriting error");
    else
        message = error->description;
    if (onError) onError(message);
}

}  // namespace recognition
