/*
 * Looks the model's id up in the shared index and reports whether LoadedModel can load it; the
 * conditions are ignored.
 */
#include "platform/handwriting/ModelManager.h"

#include "platform/handwriting/LoadedModel.h"
#include "platform/handwriting/ModelIndex.h"

namespace hw {

bool ModelManager::Download(const Model& model, const DownloadConditions&) {
    const ModelIndex* index = ModelIndex::Shared();
    if (!index) return false;
    const auto* entry = index->ForId(model.identifier.modelId);
    return entry && LoadedModel::ForEntry(*index, *entry) != nullptr;
}

}  // namespace hw
