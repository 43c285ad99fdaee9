#pragma once

#include <string>

namespace wk {

// One parameter of an intent, as the intent dispatcher of the widget program lists it. An optional
// parameter may be absent and defaults to absent; a command line without a required one is
// refused.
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
