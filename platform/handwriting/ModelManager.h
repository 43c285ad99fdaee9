#pragma once

// Usage: hw::ModelManager::Download(model, {true, true});
// "Download" on this system: find the shipped file, check its size and SHA-256 against the
// index, and load it once per process. Nothing is fetched from a network.

#include "platform/handwriting/DownloadConditions.h"
#include "platform/handwriting/Model.h"

namespace hw {

class ModelManager {
  public:
    // True when the model is loaded and ready; false (with a warning naming the file) otherwise.
    static bool Download(const Model& model, const DownloadConditions& conditions);
};

}  // namespace hw
