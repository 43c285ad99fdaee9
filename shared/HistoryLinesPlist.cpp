/*
 * Converts history lines to and from property list nodes. Encode builds one node tree, hands each
 * child to its parent and serialises the root once. Decode goes the other way: it checks the size
 * and asks the guard before parsing, then walks the tree through ReadLine, which has ReadString
 * and ReadInteger check a node's type before its value is taken. The first failed check ends the
 * walk, and the root's owner frees the tree.
 */
#include "shared/HistoryLinesPlist.h"

#include <plist/plist.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/PropertyListGuard.h"

namespace shared {

namespace {

struct PlistFree {
    // Freeing a root releases its children too, so only a root belongs in a PlistPtr. Nodes
    // fetched from a dictionary or an array are borrowed and must not be freed.
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

plist_t NewInteger(int64_t v) {
    // The library's integer node is unsigned; the binary writer keeps all 64 bits, and reading
    // casts them back, so negative values survive a round trip.
    return plist_new_uint(static_cast<uint64_t>(v));
}

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF). A string
// object of the binary format can carry any bytes; text that is not UTF-8 makes the list
// unreadable rather than reaching the widget as garbage.
bool IsUtf8(const std::string& s) {
    // Each round handles one character: len is its byte count, cp the code point gathered from the
    // payload bits. For E2 82 AC, the lead byte gives len 3 and cp 2, the next byte makes cp 0x82,
    // the last 0x20AC, which passes.
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // C0 and C1 could only begin overlong forms of ASCII, so the range starts at C2 and
            // two-byte forms need no check afterwards.
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the string fails here, before its missing bytes are
        // read.
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 has the right shape but gives cp 0,
        // below 0x800, and is refused as overlong.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return false;
        }
        i += len;
    }
    return true;
}

bool ReadString(plist_t dict, const char* key, std::string& out) {
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return false;
    // By pointer and length: the copying getter asserts on a string with an inner NUL, which a
    // damaged or foreign list may hold.
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(node, &length);
    if (value == nullptr) return false;
    out.assign(value, static_cast<size_t>(length));
    return IsUtf8(out);
}

bool ReadInteger(plist_t dict, const char* key, int64_t& out) {
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_UINT) return false;
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    // Undoes the cast in NewInteger: -1 is stored as 2^64 - 1 and comes back as -1.
    out = static_cast<int64_t>(value);
    return true;
}

// On false the line may be partly filled, so the caller has to discard it, as Decode does.
bool ReadLine(plist_t dict, CalcHistoryLine& line) {
    if (plist_get_node_type(dict) != PLIST_DICT) return false;
    if (!ReadString(dict, "Op", line.Op) || !ReadString(dict, "Expr", line.Expr)) return false;
    plist_t hl = plist_dict_get_item(dict, "HlInfo");
    if (hl == nullptr || plist_get_node_type(hl) != PLIST_ARRAY) return false;
    const uint32_t n = plist_array_get_size(hl);
    line.HlInfo.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        plist_t item = plist_array_get_item(hl, i);
        if (item == nullptr || plist_get_node_type(item) != PLIST_DICT) return false;
        CalcHLItem stretch;
        if (!ReadInteger(item, "Pos", stretch.Pos) || !ReadInteger(item, "Len", stretch.Len)) {
            return false;
        }
        line.HlInfo.push_back(stretch);
    }
    return true;
}

}  // namespace

std::vector<uint8_t> HistoryLinesPlist::Encode(const std::vector<CalcHistoryLine>& lines) {
    PlistPtr root(plist_new_array());
    for (const CalcHistoryLine& line : lines) {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "Op", plist_new_string(line.Op.c_str()));
        plist_dict_set_item(dict, "Expr", plist_new_string(line.Expr.c_str()));
        plist_t hl = plist_new_array();
        for (const CalcHLItem& stretch : line.HlInfo) {
            plist_t item = plist_new_dict();
            plist_dict_set_item(item, "Pos", NewInteger(stretch.Pos));
            plist_dict_set_item(item, "Len", NewInteger(stretch.Len));
            plist_array_append_item(hl, item);
        }
        plist_dict_set_item(dict, "HlInfo", hl);
        plist_array_append_item(root.get(), dict);
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    std::vector<uint8_t> out;
    // An empty result means the conversion gave no bytes. An empty list of lines is different: it
    // still encodes as an empty array.
    if (bytes != nullptr) {
        out.assign(reinterpret_cast<const uint8_t*>(bytes),
                   reinterpret_cast<const uint8_t*>(bytes) + length);
        // The library allocated this buffer, so its own function releases it once the bytes are
        // copied.
        plist_to_bin_free(bytes);
    }
    return out;
}

std::optional<std::vector<CalcHistoryLine>> HistoryLinesPlist::Decode(const uint8_t* data,
                                                                      size_t size) {
    // The parser takes a 32-bit length; without this limit the cast below would turn a size of
    // 2^32 + 10 into 10.
    if (data == nullptr || size == 0 || size > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    if (!core::PropertyListGuard::Admits(
            std::string_view(reinterpret_cast<const char*>(data), size))) {
        return std::nullopt;
    }
    plist_t parsed = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &parsed);
    // Owned at once, so that each return below frees the tree; parsed stays null when nothing
    // could be read.
    PlistPtr root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY) return std::nullopt;
    const uint32_t n = plist_array_get_size(root.get());
    std::vector<CalcHistoryLine> lines;
    lines.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        plist_t dict = plist_array_get_item(root.get(), i);
        CalcHistoryLine line;
        if (dict == nullptr || !ReadLine(dict, line)) return std::nullopt;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace shared
