#pragma once

#include <functional>
#include <string>

namespace stylus {

// A shortcut a pen button can run: shown by its text, chosen by its key.
struct Shortcut {
    std::string descriptiveText;
    std::string key;
    std::function<void()> action;  // bound weakly to its target by whoever registers it
};

}  // namespace stylus
