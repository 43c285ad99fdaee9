/*
 * Turns a language tag into a model identifier by exact lookup in the shared index, keeping the
 * tag beside the id.
 */
#include "platform/handwriting/ModelIdentifier.h"

#include "platform/handwriting/ModelIndex.h"

namespace hw {

std::optional<ModelIdentifier> ModelIdentifier::ForLanguageTag(std::string_view tag) {
    const ModelIndex* index = ModelIndex::Shared();
    if (!index) return std::nullopt;
    const auto* entry = index->ForTag(tag);
    if (!entry) return std::nullopt;
    return ModelIdentifier{std::string(tag), entry->id};
}

}  // namespace hw
