#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/Attribute.h"

namespace store {

class Object;

// A kind of stored object: a table of the same name with an integer primary key "id" and one
// column per attribute, except blobs: each blob attribute is a table "<entity>_<attribute>"
// (id, value) of its own, so that changing a small attribute never rewrites a large blob.
// `make` builds the object class (a plain store::Object when empty). `keepsIds`: a new file's
// table never gives a deleted row's id to another row (AUTOINCREMENT), so that an id held by a
// program names the same object for ever; an older file gets that through a migration step.
struct Entity {
    std::string name;
    std::vector<Attribute> attributes;
    std::function<std::shared_ptr<Object>()> make;
    bool keepsIds = false;

    std::optional<size_t> IndexOf(const std::string& attribute) const {
        for (size_t i = 0; i < attributes.size(); ++i) {
            if (attributes[i].name == attribute) return i;
        }
        return std::nullopt;
    }
};

inline std::string BlobTable(const Entity& entity, size_t attribute) {
    return entity.name + "_" + entity.attributes[attribute].name;
}

}  // namespace store
