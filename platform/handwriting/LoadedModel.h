#pragma once

// A model in memory: the file mapped read-only, checked against the index before zinnia sees
// it (zinnia trusts its model file), loaded once per process and shared, immutable.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/handwriting/Alphabet.h"
#include "platform/handwriting/CharacterModel.h"
#include "platform/handwriting/ModelIndex.h"

typedef struct zinnia_recognizer_t zinnia_recognizer_t;

namespace hw {

class LoadedModel {
  public:
    using Strokes = std::vector<std::vector<std::pair<int, int>>>;

    // The model of an index entry, size and SHA-256 checked; nullptr (and a warning naming the
    // file) when missing, damaged or not loadable.
    static std::shared_ptr<const LoadedModel> ForEntry(const ModelIndex& index,
                                                       const ModelIndex::Entry& entry);
    // A model file as it is, unchecked (the training tool's own output); with the context
    // model's file when given.
    static std::shared_ptr<const LoadedModel> FromFiles(const std::filesystem::path& model,
                                                        const std::filesystem::path& alphabet,
                                                        const std::filesystem::path& context = {});
    static void ForgetAll();
    // Lower-case hexadecimal SHA-256 of a file; empty when unreadable.
    static std::string FileSha256(const std::filesystem::path& file);
    // How a symbol is named inside a zinnia model: as it is, except ":" (which zinnia's model
    // text cannot hold) as "U+003A".
    static std::string LabelFor(const std::string& symbol);
    static std::string SymbolFor(const std::string& label);

    ~LoadedModel();
    LoadedModel(const LoadedModel&) = delete;
    LoadedModel& operator=(const LoadedModel&) = delete;

    // The n best symbols for one character normalised by Segmenter::Normalized, best first.
    std::vector<std::pair<std::string, float>> Classify(const Strokes& strokes,
                                                        std::size_t nbest) const;
    const Alphabet& GetAlphabet() const { return alphabet_; }
    // The text the lines are likely to hold; nullptr when the model has none.
    const CharacterModel* Context() const { return context_ ? &*context_ : nullptr; }
    const std::string& Id() const { return id_; }

  private:
    LoadedModel() = default;
    static std::shared_ptr<const LoadedModel> Open(const std::filesystem::path& model,
                                                   const std::filesystem::path& alphabet,
                                                   std::string id,
                                                   const std::filesystem::path& context);

    std::string id_;
    void* map_ = nullptr;
    std::size_t size_ = 0;
    zinnia_recognizer_t* recognizer_ = nullptr;
    Alphabet alphabet_;
    std::optional<CharacterModel> context_;
    mutable std::mutex mutex_;
};

}  // namespace hw
