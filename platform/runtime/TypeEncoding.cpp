/*
 * Computes size and alignment from type-encoding text with a recursive parser that moves one
 * shared position forward. Pointers, arrays and structs parse their inner types through the same
 * function, and nullopt at any level fails the whole text. The public entry also demands that
 * nothing is left over.
 */
#include "platform/runtime/TypeEncoding.h"

#include <algorithm>

namespace rt {

namespace {

// Bounds the recursion, so a long run of "^" or "[1" fails instead of exhausting the stack.
constexpr int kMaxNesting = 32;

std::size_t AlignUp(std::size_t n, std::size_t alignment) {
    // Rounds up to a multiple: 5 with alignment 4 gives (5 + 3) / 4 * 4 = 8.
    return (n + alignment - 1) / alignment * alignment;
}

// Reads one type from `text` at `pos`; moves `pos` past it.
std::optional<SizeAndAlignment> ParseOne(std::string_view text, std::size_t& pos, int depth) {
    if (pos >= text.size() || depth > kMaxNesting) return std::nullopt;
    const char c = text[pos++];
    switch (c) {
        case 'c':
        case 'C':
        case 'B':
            return SizeAndAlignment{1, 1};
        case 's':
        case 'S':
            return SizeAndAlignment{2, 2};
        case 'i':
        case 'I':
        case 'l':
        case 'L':
        case 'f':
            // "l" and "L" count as four bytes here, whatever size the host's long has.
            return SizeAndAlignment{4, 4};
        case 'q':
        case 'Q':
        case 'd':
            return SizeAndAlignment{8, 8};
        case '@':
        case '#':
        case ':':
        case '*':
            return SizeAndAlignment{sizeof(void*), alignof(void*)};
        case 'v':
            return SizeAndAlignment{0, 1};
        case '^': {
            // A pointer; the pointee must still be a well-formed type ("^v" included).
            if (!ParseOne(text, pos, depth + 1)) return std::nullopt;
            return SizeAndAlignment{sizeof(void*), alignof(void*)};
        }
        case '[': {
            std::size_t count = 0;
            const std::size_t digits = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                count = count * 10 + static_cast<std::size_t>(text[pos++] - '0');
                // Checked after each digit, so the count cannot overflow before it is refused.
                if (count > (1u << 20)) return std::nullopt;
            }
            if (pos == digits) return std::nullopt;
            auto element = ParseOne(text, pos, depth + 1);
            if (!element || pos >= text.size() || text[pos] != ']') return std::nullopt;
            ++pos;
            // "[3s]" gives 3 * 2 = 6 bytes at alignment 2.
            return SizeAndAlignment{element->size * count, element->alignment};
        }
        case '{': {
            const std::size_t equals = text.find('=', pos);
            // A "}" before the "=" means that "=" belongs to a later type, as in "{A}{B=d}".
            const std::size_t close = text.find('}', pos);
            // "{Name}" names a struct without saying what it holds: its size is unknown.
            if (equals == std::string_view::npos || close < equals) return std::nullopt;
            pos = equals + 1;
            SizeAndAlignment total{0, 1};
            while (pos < text.size() && text[pos] != '}') {
                auto field = ParseOne(text, pos, depth + 1);
                // A field without size, such as "v" or an empty array, makes the struct invalid.
                if (!field || field->size == 0) return std::nullopt;
                // Padding goes in before the field: in "{A=cd}" the "d" moves from 1 to 8 and ends
                // at 16.
                total.size = AlignUp(total.size, field->alignment) + field->size;
                total.alignment = std::max(total.alignment, field->alignment);
            }
            if (pos >= text.size()) return std::nullopt;
            ++pos;
            // Tail padding keeps array elements aligned: "{A=dc}" ends at 9 and becomes 16.
            total.size = AlignUp(total.size, total.alignment);
            return total;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<SizeAndAlignment> GetSizeAndAlignment(std::string_view encoding) {
    std::size_t pos = 0;
    auto result = ParseOne(encoding, pos, 0);
    // Text left over is an error, so "dd" is refused although its first "d" parses.
    if (!result || pos != encoding.size()) return std::nullopt;
    return result;
}

}  // namespace rt
