#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rt {

// What a member takes and gives, as type-encoding texts. The two hidden arguments (the target
// and the selector) are counted but not listed.
struct Signature {
    std::string returnType = "v";
    std::vector<std::string> argumentTypes;

    std::size_t NumberOfArguments() const { return argumentTypes.size() + 2; }
    // Bytes of the result (0 for "v"); 0 too for an encoding the runtime cannot size.
    std::size_t ReturnLength() const;
};

}  // namespace rt
