#pragma once

#include <memory>
#include <string>

namespace ui {

class ViewController;

// An embed transition: `source` is about to hold `destination` as a child.
struct StoryboardSegue {
    std::string identifier;
    ViewController* source = nullptr;
    std::shared_ptr<ViewController> destination;
};

}  // namespace ui
