#pragma once

// The handwriting models that ship with the program: <resources>/handwriting/models.json,
//   {"models": [{"id": "latin", "file": "latin.model", "size": 123, "sha256": "…",
//                "tags": ["en-US", "en", "de"], "alphabet": "latin.alphabet",
//                "context": "latin.ngram"}]}          (context: optional, see CharacterModel)
// Adding a language is a model file and an entry here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class ModelIndex {
  public:
    struct Entry {
        std::string id;
        std::string file;
        std::uintmax_t size = 0;
        std::string sha256;  // lower-case hexadecimal
        std::vector<std::string> tags;
        std::string alphabet;
        std::string context;  // empty: none
    };

    // nullopt when the index is missing or malformed.
    static std::optional<ModelIndex> Load(const std::filesystem::path& directory);
    // The shipped index (read once); nullptr when it is missing, with one warning.
    static const ModelIndex* Shared();
    // Tests: another folder for the shipped index (nullopt: back to the resources), and every
    // loaded model forgotten.
    static void OverrideDirectory(std::optional<std::filesystem::path> directory);

    const Entry* ForTag(std::string_view tag) const;
    const Entry* ForId(std::string_view id) const;
    const std::filesystem::path& Directory() const { return directory_; }
    const std::vector<Entry>& Entries() const { return entries_; }

  private:
    std::filesystem::path directory_;
    std::vector<Entry> entries_;
};

}  // namespace hw
