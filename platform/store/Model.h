#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/store/Entity.h"

namespace store {

// What a store holds: its entities at a version. Steps upgrade a file from version k to k + 1
// (key k): the model's own statements, run in one transaction with the version change. A later
// version keeps every table and column the one before had, so that an older build can still open
// the file.
struct Model {
    std::string name;
    int version = 1;
    std::vector<Entity> entities;
    std::map<int, std::vector<std::string>> migrations;

    const Entity* Find(const std::string& entity) const;
    // Every name is a plain identifier (a letter or "_", then letters, digits or "_"; not "id"
    // for an attribute) and unique: names are the only text ever put into SQL.
    bool Check(std::string* why) const;
};

}  // namespace store
