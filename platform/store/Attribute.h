#pragma once

#include <string>

namespace store {

// One column of an entity's table.
struct Attribute {
    enum class Type { kText, kBlob, kInt32 };

    std::string name;
    Type type = Type::kText;
    bool optional = true;
    bool indexed = false;
};

}  // namespace store
