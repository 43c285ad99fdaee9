#pragma once

// Usage:
//   auto doc = core::Json::Parse(text);                 // nullopt: not JSON, or nested too deep
//   if (doc) if (auto mode = core::Json::Get<std::string>(*doc, "mode")) ...;  // per key, typed
//   std::string out = core::Json::Dump(*doc);           // compact, never throws

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace core {

class Json {
  public:
    static constexpr int kMaxDepth = 256;

    // nullopt for invalid JSON and for arrays/objects nested deeper than kMaxDepth.
    static std::optional<nlohmann::json> Parse(std::string_view text);

    // Compact text; invalid UTF-8 in strings is replaced by U+FFFD instead of failing.
    static std::string Dump(const nlohmann::json& value);

    // The member `key` of an object when it is there and of type T (bool, std::int64_t, double,
    // std::string, or nlohmann::json for any value); nullopt when `object` is no object, the key
    // is missing, null or of another type. Integers must be integral and fit; double accepts any
    // number.
    template <class T>
    static std::optional<T> Get(const nlohmann::json& object, std::string_view key) {
        if (!object.is_object()) return std::nullopt;
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) return std::nullopt;
        const nlohmann::json& v = *it;
        if constexpr (std::is_same_v<T, nlohmann::json>) {
            return v;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (v.is_boolean()) return v.get<bool>();
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
            if (v.is_number_unsigned() &&
                v.get<std::uint64_t>() <=
                    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(v.get<std::uint64_t>());
        } else if constexpr (std::is_same_v<T, double>) {
            if (v.is_number()) return v.get<double>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (v.is_string()) return v.get<std::string>();
        } else {
            static_assert(sizeof(T) == 0, "unsupported type");
        }
        return std::nullopt;
    }
};

}  // namespace core
