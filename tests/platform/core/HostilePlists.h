#pragma once

// Property lists no writer of ours makes, for the readers' tests.

#include <cstdint>
#include <string>
#include <vector>

namespace core::testing {

inline void AppendBigEndian(std::string& out, std::uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A binary list of raw objects (marker and payload, references of `refSize` bytes); the first
// object is the top one.
inline std::string BinaryPlist(const std::vector<std::string>& objects, int refSize) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const std::uint64_t tableAt = out.size();
    for (std::uint64_t off : offsets) AppendBigEndian(out, off, 4);
    out.append(6, '\0');
    out.push_back(4);  // offset size
    out.push_back(static_cast<char>(refSize));
    AppendBigEndian(out, objects.size(), 8);
    AppendBigEndian(out, 0, 8);  // top object
    AppendBigEndian(out, tableAt, 8);
    return out;
}

// An array object of the given references.
inline std::string ArrayObject(const std::vector<std::uint64_t>& refs, int refSize) {
    std::string o;
    if (refs.size() < 15) {
        o.push_back(static_cast<char>(0xA0 | refs.size()));
    } else {
        o.push_back(static_cast<char>(0xAF));
        o.push_back(0x12);  // four-byte count
        AppendBigEndian(o, refs.size(), 4);
    }
    for (std::uint64_t r : refs) AppendBigEndian(o, r, refSize);
    return o;
}

// `depth` one-element arrays around an empty one.
inline std::string NestedBinaryArrays(int depth) {
    const int refSize = depth > 0xFFFF ? 4 : 2;
    std::vector<std::string> objects;
    for (int i = 0; i < depth; ++i) objects.push_back(ArrayObject({std::uint64_t(i) + 1}, refSize));
    objects.push_back(ArrayObject({}, refSize));
    return BinaryPlist(objects, refSize);
}

// Object i is [i+1, i+1]: a reader that copies shared references builds 2^levels leaves.
inline std::string SharedBinaryArrays(int levels) {
    std::vector<std::string> objects;
    for (int i = 0; i < levels; ++i) {
        objects.push_back(ArrayObject({std::uint64_t(i) + 1, std::uint64_t(i) + 1}, 1));
    }
    objects.push_back("\x09");  // true
    return BinaryPlist(objects, 1);
}

// The XML form of NestedBinaryArrays: the innermost array at `depth`.
inline std::string NestedXmlArrays(int depth) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    x.reserve(x.size() + 16 * static_cast<std::size_t>(depth) + 8);
    for (int i = 0; i <= depth; ++i) x += "<array>";
    for (int i = 0; i <= depth; ++i) x += "</array>";
    return x + "</plist>";
}

}  // namespace core::testing
