#include "platform/core/PropertyListGuard.h"

#include <cstdint>
#include <vector>

#include "platform/core/PropertyList.h"

namespace core {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";  // what libplist takes as binary
constexpr std::size_t kHeader = 8, kTrailer = 32;

// Leaf bytes that shared references may add up to, beyond the input itself: generous for any
// list a writer made, far below what the copies of a crafted one would take.
constexpr std::uint64_t kLeafSlack = std::uint64_t{16} << 20;
constexpr std::uint64_t kLeafFactor = 16;

std::uint64_t ReadBigEndian(std::string_view b, std::size_t at, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The count of a marker at `at` (its low nibble, or the integer object that follows when that
// is 0xF); `at` moves past both. False when the count runs past `end`.
bool ReadCount(std::string_view b, std::size_t& at, std::size_t end, std::uint64_t& count) {
    count = static_cast<unsigned char>(b[at++]) & 0x0F;
    if (count != 0x0F) return true;
    if (at >= end) return false;
    const auto intMarker = static_cast<unsigned char>(b[at++]);
    if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) return false;
    const std::size_t size = std::size_t{1} << (intMarker & 0x0F);
    if (size > end - at) return false;
    count = ReadBigEndian(b, at, size);
    at += size;
    return true;
}

bool HasNulUnit(std::string_view b, std::size_t at, std::uint64_t units, std::size_t unit) {
    for (std::uint64_t i = 0; i < units; ++i) {
        bool nul = true;
        for (std::size_t k = 0; k < unit; ++k) nul = nul && b[at + i * unit + k] == '\0';
        if (nul) return true;
    }
    return false;
}

bool AdmitsBinary(std::string_view b) {
    if (b.size() < kHeader + kTrailer) return false;
    const std::size_t t = b.size() - kTrailer;
    const std::size_t offsetSize = static_cast<unsigned char>(b[t + 6]);
    const std::size_t refSize = static_cast<unsigned char>(b[t + 7]);
    const std::uint64_t objects = ReadBigEndian(b, t + 8, 8);
    const std::uint64_t top = ReadBigEndian(b, t + 16, 8);
    const std::uint64_t tableAt = ReadBigEndian(b, t + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
    // Every object takes at least one byte between the header and the offset table.
    if (tableAt < kHeader || tableAt >= t || objects == 0 || objects > tableAt - kHeader ||
        objects > (t - tableAt) / offsetSize || top >= objects) {
        return false;
    }
    const std::size_t end = static_cast<std::size_t>(tableAt);  // objects lie before the table

    struct Pending {
        std::uint64_t index;
        int depth;
        bool key;
    };
    std::vector<Pending> pending{{top, 0, false}};
    std::vector<bool> reached(static_cast<std::size_t>(objects), false);
    const std::uint64_t leafBudget = kLeafSlack + kLeafFactor * b.size();
    std::uint64_t leafBytes = 0;

    while (!pending.empty()) {
        const Pending item = pending.back();
        pending.pop_back();
        if (item.index >= objects || item.depth > PropertyList::kMaxDepth) return false;
        const std::uint64_t offset = ReadBigEndian(
            b, static_cast<std::size_t>(tableAt + item.index * offsetSize), offsetSize);
        if (offset < kHeader || offset >= end) return false;
        std::size_t at = static_cast<std::size_t>(offset);
        const int type = static_cast<unsigned char>(b[at]) >> 4;
        if (item.key && type != 0x5 && type != 0x6) return false;

        switch (type) {
            case 0x0:  // null, booleans
            case 0x1:  // integer
            case 0x2:  // real
            case 0x3:  // date
            case 0x8:  // UID
                leafBytes += 16;
                break;
            case 0x4:    // data
            case 0x5:    // ASCII text
            case 0x6: {  // UTF-16 text
                std::uint64_t length = 0;
                if (!ReadCount(b, at, end, length)) return false;
                const std::size_t unit = type == 0x6 ? 2 : 1;
                if (length > (end - at) / unit) return false;
                // libplist asserts on a key with a NUL in it.
                if (item.key && HasNulUnit(b, at, length, unit)) return false;
                leafBytes += length * unit;
                break;
            }
            case 0xA:    // array
            case 0xC:    // set, read as an array
            case 0xD: {  // dictionary: keys, then values
                std::uint64_t count = 0;
                if (!ReadCount(b, at, end, count)) return false;
                const std::uint64_t refs = type == 0xD ? 2 : 1;
                if (count > (end - at) / refSize / refs) return false;
                // A collection reached twice is shared (each copy is expanded again) or cyclic.
                if (reached[static_cast<std::size_t>(item.index)]) return false;
                reached[static_cast<std::size_t>(item.index)] = true;
                for (std::uint64_t k = 0; k < count * refs; ++k) {
                    const std::uint64_t ref =
                        ReadBigEndian(b, at + static_cast<std::size_t>(k) * refSize, refSize);
                    pending.push_back({ref, item.depth + 1, type == 0xD && k < count});
                }
                break;
            }
            default:
                return false;
        }
        if (leafBytes > leafBudget) return false;
    }
    return true;
}

// Element nesting as libplist's XML reader sees it: a start tag not ending in "/>" opens, an end
// tag closes. What libplist skips is skipped here too, never more, so the count never falls
// short of the reader's.
bool AdmitsXml(std::string_view x) {
    // Values nest at depths 0 to kMaxDepth, inside the <plist> element.
    const int limit = PropertyList::kMaxDepth + 2;
    auto skipPast = [&](std::size_t& i, std::string_view marker) {
        const std::size_t j = x.find(marker, i);
        if (j == std::string_view::npos) return false;
        i = j + marker.size();
        return true;
    };
    int depth = 0;
    std::size_t i = 0;
    while ((i = x.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = x.substr(i);
        if (rest.starts_with("<!--")) {
            i += 4;
            if (!skipPast(i, "-->")) return false;
        } else if (rest.starts_with("<![CDATA[")) {
            i += 9;
            if (!skipPast(i, "]]>")) return false;
        } else if (rest.starts_with("<?")) {
            i += 2;
            if (!skipPast(i, "?>")) return false;
        } else {
            const std::size_t close = x.find('>', i + 1);
            if (close == std::string_view::npos) return false;
            if (rest.starts_with("</")) {
                if (--depth < 0) return false;
            } else if (!rest.starts_with("<!") && x[close - 1] != '/') {
                if (++depth > limit) return false;
            }
            i = close + 1;
        }
    }
    return true;
}

}  // namespace

bool PropertyListGuard::Admits(std::string_view bytes) {
    if (bytes.starts_with(kBinaryMagic)) return AdmitsBinary(bytes);
    return AdmitsXml(bytes);
}

}  // namespace core
