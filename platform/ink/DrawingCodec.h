#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ink/Drawing.h"

namespace ink {

// The serialised form of a drawing (a stored page's "drawing" attribute). Little-endian,
// versioned and canonical: whatever decodes encodes back to the same bytes.
//   header, 16 bytes: "TLVI", u16 version 1, u16 flags 0, u32 stroke count S, u32 point count P
//   per stroke, 24 bytes: u8 ink type (0 pen), u8 r g b a, 3 reserved zero bytes, f32 width,
//                         f64 creation date, u32 point count n (at least 1)
//   per point, 28 bytes: f32 x, y, time offset, size, force, azimuth, altitude
// The length must be exactly 16 + 24 S + 28 P. Every float is finite; locations lie within
// ±1,000,000, widths and sizes within 0 … 1,000.
class DrawingCodec {
  public:
    enum class Error {
        kNone,
        kNotADrawing,         // too short for a header, or another magic
        kUnsupportedVersion,  // a version this build does not know (a newer one): keep the bytes
        kSizeMismatch,        // the counts and the length disagree
        kBadValue,            // flags, reserved bytes, ink type or a number out of range
    };

    static constexpr uint16_t kVersion = 1;
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kStrokeSize = 24;
    static constexpr size_t kPointSize = 28;
    static constexpr float kMaxLocation = 1'000'000;
    static constexpr float kMaxSize = 1'000;

    static std::string Encode(const Drawing& drawing);
    // The drawing, or nullopt with `error` set; never a part of a drawing.
    static std::optional<Drawing> Decode(std::string_view bytes, Error* error = nullptr);
    // What is sound of a damaged drawing: each stroke holding a bad value is left out (counted
    // in `dropped`, the first such error in `error`) and the rest kept. Nullopt, as Decode, when
    // the header or the counts are broken, since then no stroke can be placed.
    static std::optional<Drawing> DecodeSound(std::string_view bytes, size_t* dropped,
                                              Error* error = nullptr);
    static const char* Describe(Error error);

  private:
    static std::optional<Drawing> Read(std::string_view bytes, bool sound, size_t* dropped,
                                       Error* error);
};

}  // namespace ink
