#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/number/BigFloat.h"

namespace engine {

// Reading the engine's records back from the state file in place: every reader leaves its output
// unchanged and returns false when the key is missing or holds a value of another kind.
struct StateRecord {
    // The object under top[key]; null when top is no object or that key is missing or no object.
    static const nlohmann::json* Object(const nlohmann::json& top, std::string_view key) {
        if (!top.is_object()) return nullptr;
        auto it = top.find(key);
        return it != top.end() && it->is_object() ? &*it : nullptr;
    }

    // Whether object has key (object is an object).
    static bool Has(const nlohmann::json& object, std::string_view key) {
        return object.find(key) != object.end();
    }
    // The record under top[key] for a restore that tells what it could not read: the object
    // (null when top is no object or the key is missing: nothing to read), and false in `ok`
    // when the key holds something else.
    static const nlohmann::json* Record(const nlohmann::json& top, std::string_view key, bool& ok) {
        ok = true;
        if (!top.is_object()) return nullptr;
        auto it = top.find(key);
        if (it == top.end()) return nullptr;
        ok = it->is_object();
        return ok ? &*it : nullptr;
    }

    // An integer that fits 64 signed bits.
    static std::optional<int64_t> Int(const nlohmann::json& j) {
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return static_cast<int64_t>(u);
        }
        if (j.is_number_integer()) return j.get<int64_t>();
        return std::nullopt;
    }

    static bool ReadBool(const nlohmann::json& object, std::string_view key, bool& out) {
        auto it = object.find(key);
        if (it == object.end() || !it->is_boolean()) return false;
        out = it->get<bool>();
        return true;
    }

    static bool ReadInt(const nlohmann::json& object, std::string_view key, int64_t& out) {
        auto it = object.find(key);
        if (it == object.end()) return false;
        std::optional<int64_t> v = Int(*it);
        if (!v) return false;
        out = *v;
        return true;
    }

    static bool ReadString(const nlohmann::json& object, std::string_view key, std::string& out) {
        auto it = object.find(key);
        if (it == object.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    }

    // A number in BigFloat's coded form.
    static bool ReadNumber(const nlohmann::json& object, std::string_view key, num::BigFloat& out) {
        auto it = object.find(key);
        if (it == object.end()) return false;
        std::optional<num::BigFloat> v = num::BigFloat::FromJson(*it);
        if (!v) return false;
        out = std::move(*v);
        return true;
    }
};

}  // namespace engine
