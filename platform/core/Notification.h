#pragma once

#include <any>
#include <map>
#include <string>

namespace core {

using UserInfo = std::map<std::string, std::any>;

// One posted notification. `object` is the sender's identity, compared only, never dereferenced.
struct Notification {
    std::string name;
    const void* object = nullptr;
    UserInfo userInfo;
};

}  // namespace core
