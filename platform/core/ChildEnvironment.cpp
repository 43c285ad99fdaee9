#include "platform/core/ChildEnvironment.h"

#include <algorithm>
#include <mutex>
#include <string_view>

extern char** environ;

namespace core {

namespace {

std::mutex gWithheldMutex;
std::vector<std::string> gWithheld;

}  // namespace

void ChildEnvironment::Withhold(const std::string& prefix) {
    std::lock_guard lock(gWithheldMutex);
    if (!prefix.empty() && std::find(gWithheld.begin(), gWithheld.end(), prefix) == gWithheld.end())
        gWithheld.push_back(prefix);
}

ChildEnvironment::ChildEnvironment(const Overrides& overrides) {
    std::lock_guard lock(gWithheldMutex);
    auto withheld = [](std::string_view entry) {
        return std::any_of(gWithheld.begin(), gWithheld.end(), [entry](const std::string& prefix) {
            return entry.starts_with(prefix);
        });
    };
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : overrides)
            if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
                replaced = true;
        if (!replaced && !withheld(entry)) entries_.emplace_back(entry);
    }
    for (const auto& [name, value] : overrides)
        if (!withheld(name)) entries_.push_back(name + "=" + value);
    pointers_.reserve(entries_.size() + 1);
    for (auto& e : entries_) pointers_.push_back(e.data());
    pointers_.push_back(nullptr);
}

}  // namespace core
