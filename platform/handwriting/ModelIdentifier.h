#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hw {

// Names a model that serves a language tag.
struct ModelIdentifier {
    std::string languageTag;
    std::string modelId;

    // None when no shipped model serves the tag (exact match on the index's tags).
    static std::optional<ModelIdentifier> ForLanguageTag(std::string_view tag);
};

}  // namespace hw
