#pragma once

// Usage (main thread):
//   auto recognizer = hw::Recognizer::Make(model);   // nullptr: the model could not be loaded
//   auto later = hw::Recognizer::MakeLoadingLater(model);  // nullptr: no such model
//   recognizer->Recognize(ink, [](std::optional<hw::RecognitionResult> result,
//                                 std::optional<hw::RecognitionError> error) { ... });
// Recognition runs on one worker thread shared by all recognizers, on a copy of the ink; the
// completion comes through the main queue, never inside Recognize, and not at all once the
// recognizer is gone.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/handwriting/Ink.h"
#include "platform/handwriting/LoadedModel.h"
#include "platform/handwriting/Model.h"
#include "platform/handwriting/RecognitionError.h"
#include "platform/handwriting/RecognitionResult.h"
#include "platform/handwriting/Segmenter.h"

namespace hw {

class Recognizer : public std::enable_shared_from_this<Recognizer> {
  public:
    using Completion =
        std::function<void(std::optional<RecognitionResult>, std::optional<RecognitionError>)>;

    // What the synchronous core found, character by character (for tools and tests).
    struct Reading {
        Segmenter::Box box;
        std::vector<std::pair<std::string, float>> best;  // the classifier's best, in order
        std::string chosen;
    };
    struct Outcome {
        std::optional<RecognitionResult> result;
        std::optional<RecognitionError> error;
        std::vector<Reading> readings;
    };

    static std::shared_ptr<Recognizer> Make(const Model& model);
    // A recognizer whose model is read on the recognition thread before its first ink (the
    // model costs a tenth of a second to parse, which a start should not pay); a model that
    // cannot be loaded then answers kModelUnavailable. nullptr when the index has no such model.
    static std::shared_ptr<Recognizer> MakeLoadingLater(const Model& model);
    explicit Recognizer(std::shared_ptr<const LoadedModel> model);

    void Recognize(const Ink& ink, Completion completion);

    // The whole pipeline on the calling thread: clean, segment, classify, choose, candidates.
    static Outcome RecognizeNow(const LoadedModel& model, const Ink& ink);

  private:
    // The model, or how to load it; read and written on the recognition thread only, once
    // the recognizer is made.
    struct ModelSlot {
        std::function<std::shared_ptr<const LoadedModel>()> load;
        std::shared_ptr<const LoadedModel> model;
    };
    explicit Recognizer(std::shared_ptr<ModelSlot> slot) : slot_(std::move(slot)) {}

    std::shared_ptr<ModelSlot> slot_;
};

}  // namespace hw
