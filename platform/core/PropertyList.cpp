#include "platform/core/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/core/PropertyListGuard.h"
#include "platform/core/Utf8.h"

namespace core {

namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Text that both forms carry as it is. libplist takes texts as C strings (no NUL), and the binary
// form keeps a text as ASCII or UTF-16: bytes that are no UTF-8 cannot be written back (libplist
// writes them as an empty UTF-16 string, which it then refuses to read).
bool IsText(std::string_view s) {
    return s.find('\0') == std::string_view::npos && Utf8::IsValid(s);
}

// A text as read. libplist passes the bytes of a binary "ASCII" text and of XML through as they
// are: a damaged or foreign list can hold bytes that are no UTF-8, which become U+FFFD so that the
// rest of the list still reads and what was read can be written again. A NUL could not be written.
std::optional<std::string> ReadText(const char* p, std::size_t len) {
    std::string_view text = p ? std::string_view(p, len) : std::string_view();
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    return Utf8::Repaired(text);
}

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
            auto text = ReadText(p, len);
            if (!text) return std::nullopt;
            return Value(std::move(*text));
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
                // Safe only because PropertyListGuard ran first: libplist also asserts when a
                // key holds a NUL character.
                char* key = nullptr;
                plist_get_key_val(keyNode, &key);
                std::string k = Utf8::Repaired(key ? key : "");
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

bool EncodableAt(const Value& v, int depth) {
    if (depth > PropertyList::kMaxDepth) return false;
    if (const auto* s = v.AsString()) return IsText(*s);
    if (const auto* a = v.AsArray()) {
        for (const Value& item : *a)
            if (!EncodableAt(item, depth + 1)) return false;
    }
    if (const auto* d = v.AsDictionary()) {
        for (const auto& [key, item] : *d)
            if (!IsText(key) || !EncodableAt(item, depth + 1)) return false;
    }
    return true;
}

plist_t ToPlist(const Value& v) {
    switch (v.GetType()) {
        case Value::Type::kBool:
            return plist_new_bool(*v.AsBool() ? 1 : 0);
        case Value::Type::kInteger:
            return plist_new_uint(static_cast<std::uint64_t>(*v.AsInteger()));
        case Value::Type::kReal:
            return plist_new_real(*v.AsReal());
        case Value::Type::kString:
            return plist_new_string(v.AsString()->c_str());
        case Value::Type::kData: {
            const std::string& b = v.AsData()->bytes;
            return plist_new_data(b.data(), b.size());
        }
        case Value::Type::kArray: {
            plist_t a = plist_new_array();
            for (const Value& item : *v.AsArray()) plist_array_append_item(a, ToPlist(item));
            return a;
        }
        case Value::Type::kDictionary: {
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
    if (!PropertyListGuard::Admits(bytes)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    PlistPtr owner(root);
    return FromPlist(root, 0);
}

bool PropertyList::Encodable(const Value& value) {
    return EncodableAt(value, 0);
}

std::string PropertyList::EncodeBinary(const Value& value) {
    if (!Encodable(value)) return {};
    PlistPtr root(ToPlist(value));
    char* out = nullptr;
    std::uint32_t len = 0;
    plist_to_bin(root.get(), &out, &len);
    std::string bytes(out ? out : "", out ? len : 0);
    plist_to_bin_free(out);
    return bytes;
}

std::string PropertyList::EncodeXml(const Value& value) {
    if (!Encodable(value)) return {};
    PlistPtr root(ToPlist(value));
    char* out = nullptr;
    std::uint32_t len = 0;
    plist_to_xml(root.get(), &out, &len);
    std::string text(out ? out : "", out ? len : 0);
    plist_to_xml_free(out);
    return text;
}

}  // namespace core
