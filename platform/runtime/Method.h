#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/Signature.h"
#include "platform/runtime/Slot.h"

namespace rt {

class Object;

// A member of a class: its signature and the code that runs it on a target with the argument
// slots (the hidden two left out, one slot per listed argument type).
struct Method {
    using Implementation =
        std::function<Slot(const std::shared_ptr<Object>& self, const std::vector<Slot>& args)>;
    Signature signature;
    Implementation implementation;
};

}  // namespace rt
