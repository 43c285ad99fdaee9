/*
 * Turns a drawing into one flat byte string and back. Encoding counts strokes and points first,
 * allocates the exact length, then writes the header, the stroke records and, after the last
 * record, the points in the same stroke order. Decode and DecodeSound share Read, which checks the
 * length against the counts before it reads a record, collects the records and only then walks the
 * points, whose places follow solely from the counts. Writing and reading must keep the same field
 * order, since nothing in the bytes names a field.
 */
#include "platform/ink/DrawingCodec.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace ink {

namespace {

// Four characters without a terminating zero, so it is written and compared with an explicit
// length of 4.
constexpr char kMagic[4] = {'T', 'L', 'V', 'I'};

// Writes little-endian fields into a buffer sized beforehand. On a little-endian machine a
// field is its bytes in memory, and a stroke's points (seven floats each, no padding) are one
// copy of their memory: a third of the time of writing a 2 MB drawing field by field.
class Writer {
  public:
    // Keeps a bare pointer and checks no bounds: the caller must have sized the buffer for
    // everything it will put.
    explicit Writer(char* out) : out_(out) {}
    template <typename T>
    void Put(T v) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out_, &v, sizeof v);
            out_ += sizeof v;
        } else {
            using U = std::conditional_t<
                sizeof(T) == 8, uint64_t,
                std::conditional_t<sizeof(T) == 4, uint32_t,
                                   std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>;
            // The value's bits, as an unsigned integer of the same width, go out lowest byte
            // first: uint16_t 1 becomes the bytes 1, 0.
            U u = std::bit_cast<U>(v);
            for (size_t i = 0; i < sizeof u; ++i) *out_++ = static_cast<char>(u >> (8 * i));
        }
    }
    void Bytes(const char* p, size_t n) {
        std::memcpy(out_, p, n);
        out_ += n;
    }
    void Points(const std::vector<StrokePoint>& points) {
        if constexpr (std::endian::native == std::endian::little) {
            Bytes(reinterpret_cast<const char*>(points.data()),
                  points.size() * sizeof(StrokePoint));
        } else {
            for (const StrokePoint& p : points) {
                for (float f : {p.x, p.y, p.timeOffset, p.size, p.force, p.azimuth, p.altitude})
                    Put(f);
            }
        }
    }

  private:
    char* out_;
};

// Points copies whole arrays of StrokePoint as memory, so reordering, adding or widening a field
// would change the stored format. These checks stop the build instead.
static_assert(sizeof(StrokePoint) == DrawingCodec::kPointSize && alignof(StrokePoint) == 4);
static_assert(offsetof(StrokePoint, y) == 4 && offsetof(StrokePoint, timeOffset) == 8 &&
              offsetof(StrokePoint, size) == 12 && offsetof(StrokePoint, force) == 16 &&
              offsetof(StrokePoint, azimuth) == 20 && offsetof(StrokePoint, altitude) == 24);
static_assert(std::is_trivially_copyable_v<StrokePoint>);

// Reads from a buffer whose length was checked against the counts beforehand.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    // Checks no bounds. The cast to unsigned keeps a byte above 127 from being sign-extended when
    // the wider reads shift and combine it.
    uint8_t U8() { return static_cast<uint8_t>(in_[pos_++]); }
    uint16_t U16() {
        uint16_t v = 0;
        for (int i = 0; i < 2; ++i) v |= static_cast<uint16_t>(U8()) << (8 * i);
        return v;
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }
    uint64_t U64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
        return v;
    }
    float F32() { return std::bit_cast<float>(U32()); }
    double F64() { return std::bit_cast<double>(U64()); }

  private:
    std::string_view in_;
    size_t pos_ = 0;
};

// Both limits are inclusive, so a width of exactly 0 or 1,000 passes; NaN and the infinities do
// not.
bool InRange(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

}  // namespace

std::string DrawingCodec::Encode(const Drawing& drawing) {
    // A stroke without points is not a stroke of the format; it is left out.
    size_t strokes = 0, points = 0;
    for (const Stroke& s : drawing.Strokes()) {
        strokes += !s.Points().empty();
        points += s.Points().size();
    }
    // The exact final length, since Writer cannot grow the string: one stroke of two points takes
    // 16 + 24 + 2 × 28 = 96 bytes.
    std::string out(kHeaderSize + kStrokeSize * strokes + kPointSize * points, '\0');
    Writer w(out.data());
    w.Bytes(kMagic, 4);
    w.Put(kVersion);
    w.Put(uint16_t{0});
    w.Put(static_cast<uint32_t>(strokes));
    w.Put(static_cast<uint32_t>(points));
    for (const Stroke& s : drawing.Strokes()) {
        if (s.Points().empty()) continue;
        const Ink& ink = s.GetInk();
        // These 8 bytes, then 4 for the width, 8 for the date and 4 for the count make up the 24
        // of kStrokeSize; a new field would have to change that constant and Read too.
        const uint8_t head[8] = {
            static_cast<uint8_t>(ink.type), ink.r, ink.g, ink.b, ink.a, 0, 0, 0};
        w.Bytes(reinterpret_cast<const char*>(head), sizeof head);
        w.Put(ink.width);
        w.Put(s.Path().creationDate);
        w.Put(static_cast<uint32_t>(s.Points().size()));
    }
    // Strokes without points need no skipping here, as they add no bytes; the rest follow in the
    // order of their records.
    for (const Stroke& s : drawing.Strokes()) w.Points(s.Points());
    return out;
}

std::optional<Drawing> DrawingCodec::Decode(std::string_view bytes, Error* error) {
    // Read writes its count unconditionally, so it needs somewhere to put it even though strict
    // decoding reports none.
    size_t dropped = 0;
    return Read(bytes, false, &dropped, error);
}

std::optional<Drawing> DrawingCodec::DecodeSound(std::string_view bytes, size_t* dropped,
                                                 Error* error) {
    size_t none = 0;
    return Read(bytes, true, dropped ? dropped : &none, error);
}

std::optional<Drawing> DrawingCodec::Read(std::string_view bytes, bool sound, size_t* dropped,
                                          Error* error) {
    // Overwrites any error noted earlier: in sound mode a size mismatch found after a bad stroke
    // is what the caller sees.
    auto fail = [error](Error e) -> std::optional<Drawing> {
        if (error) *error = e;
        return std::nullopt;
    };
    if (error) *error = Error::kNone;
    *dropped = 0;
    // A stroke holding a bad value: the whole drawing is refused, or (sound) the stroke is left
    // out and the first such error is kept.
    auto bad = [&](Error e) {
        // Returns whether reading may go on, which is true only in sound mode; callers turn false
        // into a failure.
        if (error && *error == Error::kNone) *error = e;
        ++*dropped;
        return sound;
    };
    // The length is tested first, so that neither the comparison nor the header reads below run
    // past the end of a short input.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        return fail(Error::kNotADrawing);
    }
    Reader r(bytes.substr(4));
    if (r.U16() != kVersion) return fail(Error::kUnsupportedVersion);
    if (r.U16() != 0) return fail(Error::kBadValue);
    uint64_t strokeCount = r.U32();
    uint64_t pointCount = r.U32();
    // 64-bit arithmetic: neither count can overflow it, and nothing is allocated before this.
    if (bytes.size() != kHeaderSize + kStrokeSize * strokeCount + kPointSize * pointCount) {
        return fail(Error::kSizeMismatch);
    }

    struct Header {
        Ink ink;
        double creationDate;
        uint32_t count;
        bool sound;
    };
    std::vector<Header> headers;
    headers.reserve(strokeCount);
    Reader sr(bytes.substr(kHeaderSize));
    uint64_t total = 0;
    for (uint64_t i = 0; i < strokeCount; ++i) {
        Header h;
        uint8_t type = sr.U8();
        h.ink.r = sr.U8();
        h.ink.g = sr.U8();
        h.ink.b = sr.U8();
        h.ink.a = sr.U8();
        // The compiler may order these three reads as it likes; only whether some bit is set
        // matters, not which byte held it.
        uint8_t reserved = sr.U8() | sr.U8() | sr.U8();
        h.ink.width = sr.F32();
        h.creationDate = sr.F64();
        h.count = sr.U32();
        // A count of zero is refused because Encode leaves such strokes out, so the bytes would
        // not encode back to themselves.
        h.sound = type == 0 && reserved == 0 && InRange(h.ink.width, 0, kMaxSize) &&
                  std::isfinite(h.creationDate) && h.count != 0;
        if (!h.sound && !bad(Error::kBadValue)) return fail(Error::kBadValue);
        // A refused stroke still counts here, as its points take up room in the input all the
        // same.
        total += h.count;
        headers.push_back(h);
    }
    // The counts place every point: when they disagree, no stroke's points can be trusted.
    if (total != pointCount) return fail(Error::kSizeMismatch);

    std::vector<Stroke> strokes;
    strokes.reserve(strokeCount);
    // A second reader starts right behind the last record: with two strokes, at byte 16 + 2 × 24 =
    // 64.
    Reader pr(bytes.substr(kHeaderSize + kStrokeSize * strokeCount));
    for (const Header& h : headers) {
        StrokePath path;
        path.creationDate = h.creationDate;
        path.points.resize(h.count);
        // Points of a stroke already refused by its record are read all the same, to bring the
        // reader to the next stroke's first point.
        bool ok = h.sound;
        for (StrokePoint& p : path.points) {
            p.x = pr.F32();
            p.y = pr.F32();
            p.timeOffset = pr.F32();
            p.size = pr.F32();
            p.force = pr.F32();
            p.azimuth = pr.F32();
            p.altitude = pr.F32();
            ok = ok && InRange(p.x, -kMaxLocation, kMaxLocation) &&
                 InRange(p.y, -kMaxLocation, kMaxLocation) && std::isfinite(p.timeOffset) &&
                 InRange(p.size, 0, kMaxSize) && std::isfinite(p.force) &&
                 std::isfinite(p.azimuth) && std::isfinite(p.altitude);
        }
        // A stroke with a bad record was counted as dropped in the first loop, so only one whose
        // record was sound is reported here, once however many of its points are bad.
        if (ok) {
            strokes.emplace_back(h.ink, std::move(path));
        } else if (h.sound && !bad(Error::kBadValue)) {
            return fail(Error::kBadValue);
        }
    }
    // In sound mode this can be a drawing without strokes, when each one was dropped; that is not
    // a nullopt.
    return Drawing(std::move(strokes));
}

const char* DrawingCodec::Describe(Error error) {
    switch (error) {
        case Error::kNone:
            return "no error";
        case Error::kNotADrawing:
            return "not a drawing";
        case Error::kUnsupportedVersion:
            return "unsupported drawing version";
        case Error::kSizeMismatch:
            return "drawing size does not match its counts";
        case Error::kBadValue:
            return "drawing holds a value out of range";
    }
    // Reached only by a value that is none of the enumerators, as each of them has its case above.
    return "unknown error";
}

}  // namespace ink
