#pragma once

// Usage:
//   rt::TypeEncoding<gfx::Rect>::kText            // "{Rect={Point=dd}{Size=dd}}"
//   rt::GetSizeAndAlignment("{Size=dd}")          // {16, 8}; nullopt for an unknown text

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/render/Insets.h"
#include "platform/render/Point.h"
#include "platform/render/Rect.h"
#include "platform/render/Size.h"
#include "platform/runtime/AffineTransform.h"
#include "platform/runtime/Offset.h"
#include "platform/runtime/Selector.h"
#include "platform/runtime/Transform3D.h"
#include "platform/runtime/Vector.h"

namespace rt {

struct SizeAndAlignment {
    std::size_t size = 0;
    std::size_t alignment = 1;
    friend bool operator==(const SizeAndAlignment&, const SizeAndAlignment&) = default;
};

// The bytes and alignment a value of the encoded type takes, laid out as the C compiler lays
// out that type; nullopt for text that is not exactly one known encoding. "v" takes nothing.
std::optional<SizeAndAlignment> GetSizeAndAlignment(std::string_view encoding);

// The type-encoding text of the C++ types that cross the runtime as raw bytes: one character
// for the scalars, "{Name=…}" for the geometry structs.
template <class T>
struct TypeEncoding;

#define TALLIVO_RT_ENCODING(Type, text)                 \
    template <>                                         \
    struct TypeEncoding<Type> {                         \
        static constexpr std::string_view kText = text; \
    }

TALLIVO_RT_ENCODING(int8_t, "c");
TALLIVO_RT_ENCODING(int16_t, "s");
TALLIVO_RT_ENCODING(int32_t, "i");
TALLIVO_RT_ENCODING(int64_t, "q");
TALLIVO_RT_ENCODING(uint8_t, "C");
TALLIVO_RT_ENCODING(uint16_t, "S");
TALLIVO_RT_ENCODING(uint32_t, "I");
TALLIVO_RT_ENCODING(uint64_t, "Q");
TALLIVO_RT_ENCODING(float, "f");
TALLIVO_RT_ENCODING(double, "d");
TALLIVO_RT_ENCODING(bool, "B");
TALLIVO_RT_ENCODING(Selector, ":");
TALLIVO_RT_ENCODING(gfx::Point, "{Point=dd}");
TALLIVO_RT_ENCODING(gfx::Size, "{Size=dd}");
TALLIVO_RT_ENCODING(gfx::Rect, "{Rect={Point=dd}{Size=dd}}");
TALLIVO_RT_ENCODING(gfx::Insets, "{EdgeInsets=dddd}");
TALLIVO_RT_ENCODING(Vector, "{Vector=dd}");
TALLIVO_RT_ENCODING(Offset, "{Offset=dd}");
TALLIVO_RT_ENCODING(AffineTransform, "{AffineTransform=dddddd}");
TALLIVO_RT_ENCODING(Transform3D, "{Transform3D=dddddddddddddddd}");

#undef TALLIVO_RT_ENCODING

// Types that travel as raw bytes (a selector travels as an object-sized slot of its own).
template <class T>
concept RawEncodable = requires {
    TypeEncoding<T>::kText;
}
&&!std::is_same_v<T, Selector>;

}  // namespace rt
