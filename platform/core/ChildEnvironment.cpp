/*
 * Builds the environment block for started programs by filtering this process's environ and
 * appending the caller's overrides. The withheld prefixes and process-only entries are shared
 * lists under one mutex. The constructor takes a copy of the result, so later calls to Withhold or
 * SetForThisProcess leave existing objects as they are.
 */
#include "platform/core/ChildEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

extern char** environ;

namespace core {

namespace {

std::mutex gWithheldMutex;
std::vector<std::string> gWithheld;
std::vector<std::string> gOwnEntries;  // "NAME=value" set for this process alone

}  // namespace

void ChildEnvironment::Withhold(const std::string& prefix) {
    std::lock_guard lock(gWithheldMutex);
    if (!prefix.empty() && std::find(gWithheld.begin(), gWithheld.end(), prefix) == gWithheld.end())
        gWithheld.push_back(prefix);
}

void ChildEnvironment::SetForThisProcess(const std::string& name, const std::string& value) {
    std::lock_guard lock(gWithheldMutex);
    setenv(name.c_str(), value.c_str(), 1);
    gOwnEntries.push_back(name + "=" + value);
}

ChildEnvironment::ChildEnvironment(const Overrides& overrides) {
    std::lock_guard lock(gWithheldMutex);
    auto withheld = [](std::string_view entry) {
        return std::any_of(gWithheld.begin(), gWithheld.end(), [entry](const std::string& prefix) {
            return entry.starts_with(prefix);
        });
    };
    // Only while it holds our value: one set since is passed on.
    auto own = [](std::string_view entry) {
        return std::find(gOwnEntries.begin(), gOwnEntries.end(), entry) != gOwnEntries.end();
    };
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        // An override replaces on the exact name: LC_ALL takes out LC_ALL=C, while an override
        // named LC leaves it, since the next character is _ and not =.
        bool replaced = false;
        for (const auto& [name, value] : overrides)
            if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
                replaced = true;
        if (!replaced && !withheld(entry) && !own(entry)) entries_.emplace_back(entry);
    }
    for (const auto& [name, value] : overrides)
        if (!withheld(name)) entries_.push_back(name + "=" + value);
    pointers_.reserve(entries_.size() + 1);
    // The addresses are taken once entries_ is complete, because a growing vector moves its
    // strings and short ones keep their text inside the object.
    for (auto& e : entries_) pointers_.push_back(e.data());
    pointers_.push_back(nullptr);
}

}  // namespace core
