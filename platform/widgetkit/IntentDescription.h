#pragma once

#include <string>
#include <vector>

#include "platform/widgetkit/IntentParameter.h"

namespace wk {

// What an intent tells the system about itself: its title, its parameters and the sentence that
// summarises a configured run ("${name}" stands for a parameter's value). Intents return a text.
struct IntentDescription {
    std::string title;
    std::vector<IntentParameter> parameters;
    std::string summary;
};

}  // namespace wk
