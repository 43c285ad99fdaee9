#pragma once

#include "platform/handwriting/ModelIdentifier.h"

namespace hw {

// A recognition model, by identifier; ModelManager makes it available.
struct Model {
    ModelIdentifier identifier;
};

}  // namespace hw
