#include "platform/core/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace core {

namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::optional<Value> FromPlist(plist_t node, int depth) {
    if (!node || depth > PropertyList::kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            // libplist keeps every integer as 64 raw bits; negative values come back two's
            // complement, which the cast restores.
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            std::uint64_t len = 0;
            const char* p = plist_get_string_ptr(node, &len);
            return Value(p ? std::string(p, len) : std::string());
        }
        case PLIST_DATA: {
            std::uint64_t len = 0;
            const char* p = plist_get_data_ptr(node, &len);
            return Value::FromBytes(p ? std::string(p, len) : std::string());
        }
        case PLIST_ARRAY: {
            Value::Array out;
            const std::uint32_t n = plist_array_get_size(node);
            out.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                auto item = FromPlist(plist_array_get_item(node, i), depth + 1);
                if (!item) return std::nullopt;
                out.push_back(std::move(*item));
            }
            return Value(std::move(out));
        }
        case PLIST_DICT: {
            Value::Dictionary out;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (!it) return std::nullopt;
            std::optional<Value> result;
            for (;;) {
                // The key is fetched separately: libplist asserts (aborts) when the iterator is
                // asked for a key that is no text.
                plist_t item = nullptr;
                plist_dict_next_item(node, it, nullptr, &item);
                if (!item) {
                    result = Value(std::move(out));
                    break;
                }
                plist_t keyNode = plist_dict_item_get_key(item);
                if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY) break;
                // Safe only because BinaryKeysAreText() ran first: libplist also asserts when a
                // key holds a NUL character.
                char* key = nullptr;
                plist_get_key_val(keyNode, &key);
                std::string k = key ? key : "";
                std::free(key);
                auto v = FromPlist(item, depth + 1);
                if (!v) break;
                out.emplace(std::move(k), std::move(*v));
            }
            std::free(it);
            return result;
        }
        default:  // dates, UIDs, keys outside a dictionary
            return std::nullopt;
    }
}

std::uint64_t ReadBigEndian(std::string_view b, std::size_t at, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The count that follows a marker whose low nibble is 0xF: an integer object 0x1n of 2^n bytes.
// Returns false when it runs past the end.
bool ReadCount(std::string_view b, std::size_t& at, std::uint64_t& count) {
    const auto marker = static_cast<unsigned char>(b[at++]);
    count = marker & 0x0F;
    if (count != 0x0F) return true;
    if (at >= b.size()) return false;
    const auto intMarker = static_cast<unsigned char>(b[at++]);
    if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) return false;
    const std::size_t size = std::size_t{1} << (intMarker & 0x0F);
    if (at + size > b.size()) return false;
    count = ReadBigEndian(b, at, size);
    at += size;
    return true;
}

// libplist asserts (aborts the process) on a dictionary key that is not a string or that holds
// a NUL character; damaged binary lists with such keys are refused before they reach it.
bool BinaryKeysAreText(std::string_view b) {
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (b.size() < kHeader + kTrailer) return false;
    const std::size_t t = b.size() - kTrailer;
    const std::size_t offsetSize = static_cast<unsigned char>(b[t + 6]);
    const std::size_t refSize = static_cast<unsigned char>(b[t + 7]);
    const std::uint64_t objects = ReadBigEndian(b, t + 8, 8);
    const std::uint64_t tableAt = ReadBigEndian(b, t + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
    if (objects > b.size() || tableAt > t || objects * offsetSize > t - tableAt) return false;

    auto offsetOf = [&](std::uint64_t index, std::size_t& at) {
        if (index >= objects) return false;
        const std::uint64_t off = ReadBigEndian(b, tableAt + index * offsetSize, offsetSize);
        if (off < kHeader || off >= t) return false;
        at = static_cast<std::size_t>(off);
        return true;
    };
    auto keyIsText = [&](std::uint64_t index) {
        std::size_t at = 0;
        if (!offsetOf(index, at)) return false;
        const auto type = static_cast<unsigned char>(b[at]) >> 4;
        if (type != 0x5 && type != 0x6) return false;
        std::uint64_t length = 0;
        if (!ReadCount(b, at, length) || at > t) return false;
        const std::uint64_t unit = type == 0x6 ? 2 : 1;
        if (length > (t - at) / unit) return false;
        for (std::uint64_t i = 0; i < length; ++i) {
            if (unit == 1 && b[at + i] == '\0') return false;
            if (unit == 2 && b[at + 2 * i] == '\0' && b[at + 2 * i + 1] == '\0') return false;
        }
        return true;
    };

    for (std::uint64_t i = 0; i < objects; ++i) {
        std::size_t at = 0;
        if (!offsetOf(i, at)) return false;
        if ((static_cast<unsigned char>(b[at]) >> 4) != 0xD) continue;
        std::uint64_t count = 0;
        if (!ReadCount(b, at, count) || at > t) return false;
        if (count > (t - at) / refSize / 2) return false;
        for (std::uint64_t k = 0; k < count; ++k) {
            if (!keyIsText(ReadBigEndian(b, at + k * refSize, refSize))) return false;
        }
    }
    return true;
}

plist_t ToPlist(const Value& v) {
    switch (v.GetType()) {
        case Value::Type::Bool:
            return plist_new_bool(*v.AsBool() ? 1 : 0);
        case Value::Type::Integer:
            return plist_new_uint(static_cast<std::uint64_t>(*v.AsInteger()));
        case Value::Type::Real:
            return plist_new_real(*v.AsReal());
        case Value::Type::String:
            return plist_new_string(v.AsString()->c_str());
        case Value::Type::Data: {
            const std::string& b = v.AsData()->bytes;
            return plist_new_data(b.data(), b.size());
        }
        case Value::Type::Array: {
            plist_t a = plist_new_array();
            for (const Value& item : *v.AsArray()) plist_array_append_item(a, ToPlist(item));
            return a;
        }
        case Value::Type::Dictionary: {
            plist_t d = plist_new_dict();
            for (const auto& [key, item] : *v.AsDictionary())
                plist_dict_set_item(d, key.c_str(), ToPlist(item));
            return d;
        }
    }
    return plist_new_bool(0);
}

}  // namespace

std::optional<Value> PropertyList::Decode(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    if (bytes.substr(0, 6) == "bplist" && !BinaryKeysAreText(bytes)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    PlistPtr owner(root);
    return FromPlist(root, 0);
}

std::string PropertyList::EncodeBinary(const Value& value) {
    PlistPtr root(ToPlist(value));
    char* out = nullptr;
    std::uint32_t len = 0;
    plist_to_bin(root.get(), &out, &len);
    std::string bytes(out ? out : "", out ? len : 0);
    plist_to_bin_free(out);
    return bytes;
}

std::string PropertyList::EncodeXml(const Value& value) {
    PlistPtr root(ToPlist(value));
    char* out = nullptr;
    std::uint32_t len = 0;
    plist_to_xml(root.get(), &out, &len);
    std::string text(out ? out : "", out ? len : 0);
    plist_to_xml_free(out);
    return text;
}

}  // namespace core
