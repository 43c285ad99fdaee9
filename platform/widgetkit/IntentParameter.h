#pragma once

#include <string>

namespace wk {

// One parameter of an intent, as the intent dispatcher of the widget program lists it. Every
// parameter of our intents may be absent and defaults to absent.
struct IntentParameter {
    enum class Type { kInteger, kText };
    enum class Control { kDefault, kStepper };

    std::string name;   // as in the summary template: "${name}"
    std::string title;  // shown to the user
    Type type = Type::kText;
    Control control = Control::kDefault;
    bool optional = true;
};

}  // namespace wk
