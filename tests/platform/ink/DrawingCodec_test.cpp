/*
 * Checks the binary form of a drawing from both sides: encoding must give exact bytes, and
 * decoding must restore them or report the right error. The bytes are a 16-byte header, one
 * 24-byte record per stroke, then 28 bytes per point for all strokes together. Most refusal tests
 * encode a good page, overwrite a few bytes at a computed offset and decode the result. The strict
 * reader refuses the whole input for one bad value, while the tolerant one drops just the strokes
 * concerned.
 */
#include "platform/ink/DrawingCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/support/HandwritingPage.h"

namespace ink {
namespace {

using Error = DrawingCodec::Error;

Stroke MakeStroke(std::vector<StrokePoint> pts, Ink ink = Ink::Pen(gfx::Color::Black(), 2),
                  double date = 1.7e9) {
    return Stroke(ink, StrokePath{date, std::move(pts)});
}

Drawing SmallPage() {
    Drawing d;
    d.Append(MakeStroke({{10, 20, 0, 2, 1, 0.5f, 1.2f}, {12, 21, 0.01f, 2.5f, 1.5f, 0.5f, 1.1f}}));
    // The date's fraction needs the full 64 bits: near 1.7e9 a 32-bit float moves in steps of 128,
    // so 1.25 would vanish if dates were narrowed.
    d.Append(MakeStroke({{30, 40, 0, 3, 0, 0, 0}}, Ink::Pen(gfx::Color::Rgb(10, 200, 30, 0.5), 3),
                        1.7e9 + 1.25));
    return d;
}

// Starts from kNone, so a refusal that leaves the error unset shows up in the caller's comparison.
// The expectation is non-fatal, which lets loops go on to their other inputs.
Error DecodeError(const std::string& bytes) {
    Error e = Error::kNone;
    EXPECT_FALSE(DrawingCodec::Decode(bytes, &e).has_value());
    return e;
}

// Overwrites four bytes in place, lowest byte first. The string must already reach at + 4, since
// indexing doesn't grow it.
void PutU32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
// Copies the bit pattern instead of converting the value, so NaN and infinities can be planted as
// they are.
void PutF32(std::string& b, size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutU32(b, at, u);
}

// Encoding the decoded drawing again catches what value comparison can miss: -0.0f equals 0 as a
// float but differs in its bytes.
TEST(DrawingCodec, RoundTripsGiveEqualDrawingsAndIdenticalBytes) {
    const float big = DrawingCodec::kMaxLocation, maxSize = DrawingCodec::kMaxSize;
    Drawing extremes;
    // Locations, sizes and width sit exactly on their limits, which must be accepted. The 1e30
    // values show that the other point fields have no such narrow range.
    extremes.Append(MakeStroke({{-big, big, -1e30f, 0, -1e30f, 1e30f, -0.0f},
                                {big, -big, 1e30f, maxSize, 1e30f, -1e30f, 0}},
                               Ink::Pen(gfx::Color{1, 1, 1, 0}, maxSize), -1e300));
    Drawing dot;
    dot.Append(MakeStroke({{5, 5, 0, 2, 1, 0, 1.57f}}));
    struct Case {
        const char* name;
        Drawing drawing;
    } cases[] = {{"empty", Drawing()},
                 {"dot", dot},
                 {"several with alpha", SmallPage()},
                 {"extremes", extremes},
                 {"generated", testing::HandwritingPage(50, 16)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = DrawingCodec::Encode(c.drawing);
        auto back = DrawingCodec::Decode(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.drawing);
        EXPECT_EQ(DrawingCodec::Encode(*back), bytes);
    }
    EXPECT_EQ(DrawingCodec::Encode(Drawing()).size(), 16u);
}

// The bytes as the format lays them out, assembled field by field apart from the encoder.
TEST(DrawingCodec, EncodesTheDocumentedLayout) {
    std::string expected;
    auto u8 = [&](uint8_t v) { expected += static_cast<char>(v); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto f32 = [&](float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    };
    auto f64 = [&](double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(u >> (8 * i)));
    };
    expected += "TLVI";
    for (uint8_t b : {1, 0, 0, 0}) u8(b);  // version 1, flags 0
    // Two strokes and three points in total. The total must agree with the sum of the per-stroke
    // counts, here 2 + 1.
    u32(2);
    u32(3);
    for (uint8_t b : {0, 0, 0, 0, 255, 0, 0, 0}) u8(b);
    f32(2);
    f64(1.7e9);
    u32(2);
    Ink second = Ink::Pen(gfx::Color::Rgb(10, 200, 30, 0.5), 3);
    // Alpha comes from the Ink, so the rounding of 0.5 to a byte isn't fixed here. The cast is
    // there because a braced list in a range-for needs a single element type.
    for (uint8_t b : {0, 10, 200, 30, static_cast<int>(second.a), 0, 0, 0}) u8(b);
    f32(3);
    f64(1.7e9 + 1.25);
    u32(1);
    // Points follow the last stroke record, in stroke order and seven floats each: 16 + 2 * 24 + 3
    // * 28 = 148 bytes in all.
    for (float f : {10.0f, 20.0f, 0.0f, 2.0f,  1.0f,  0.5f, 1.2f, 12.0f, 21.0f, 0.01f, 2.5f,
                    1.5f,  0.5f,  1.1f, 30.0f, 40.0f, 0.0f, 3.0f, 0.0f,  0.0f,  0.0f}) {
        f32(f);
    }
    EXPECT_EQ(DrawingCodec::Encode(SmallPage()), expected);
}

// Below 16 bytes there is no complete header, so the input isn't taken for a drawing at all. From
// 16 on the header's counts can be read, and any length other than the one they imply is a
// mismatch, longer as well as shorter.
TEST(DrawingCodec, EveryTruncationAndAnAppendedByteAreRefused) {
    std::string good = DrawingCodec::Encode(SmallPage());
    for (size_t n = 0; n < good.size(); ++n) {
        Error e = DecodeError(good.substr(0, n));
        EXPECT_TRUE(n < 16 ? e == Error::kNotADrawing : e == Error::kSizeMismatch) << n;
    }
    EXPECT_EQ(DecodeError(good + '\0'), Error::kSizeMismatch);
}

TEST(DrawingCodec, RefusesBadHeadersCountsAndValues) {
    const std::string good = DrawingCodec::Encode(SmallPage());
    // The offsets come to 16, 40 and 64. Within a stroke record the width is at 8, the date at 12
    // and the point count at 20; within a point the size is at 12.
    const size_t stroke0 = 16, stroke1 = 16 + 24, point0 = 16 + 2 * 24;
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        Error expected;
    } cases[] = {
        {"magic", [](std::string& b) { b[0] = 'X'; }, Error::kNotADrawing},
        {"version 2", [](std::string& b) { b[4] = 2; }, Error::kUnsupportedVersion},
        {"flags", [](std::string& b) { b[6] = 1; }, Error::kBadValue},
        {"reserved byte", [&](std::string& b) { b[stroke0 + 6] = 1; }, Error::kBadValue},
        {"ink type 1", [&](std::string& b) { b[stroke0] = 1; }, Error::kBadValue},
        {"counts disagree",
         [&](std::string& b) {
             PutU32(b, stroke0 + 20, 1);  // 1 + 1 points, but the total says 3
             PutU32(b, stroke1 + 20, 2);
             PutU32(b, stroke0 + 20, 2);
             PutU32(b, stroke1 + 20, 2);
         },
         Error::kSizeMismatch},
        {"zero points",
         [&](std::string& b) {
             // 0 + 3 still matches the total of 3, so the length check passes and the empty stroke
             // itself has to be the reason for refusal.
             PutU32(b, stroke0 + 20, 0);
             PutU32(b, stroke1 + 20, 3);
         },
         Error::kBadValue},
        {"location beyond a million", [&](std::string& b) { PutF32(b, point0, 1'000'001); },
         Error::kBadValue},
        {"negative size", [&](std::string& b) { PutF32(b, point0 + 12, -1); }, Error::kBadValue},
        {"width beyond 1000", [&](std::string& b) { PutF32(b, stroke0 + 8, 1001); },
         Error::kBadValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string b = good;
        c.change(b);
        EXPECT_EQ(DecodeError(b), c.expected);
    }

    // NaN makes every ordered comparison false, so a check that only asks whether a value is too
    // small or too large would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        for (size_t field = 0; field < 7; ++field) {
            std::string b = good;
            // Aims at the second point of the first stroke, bytes 92 to 119, so a reader that
            // validates just the leading point would fail here.
            PutF32(b, point0 + 28 + 4 * field, bad);
            EXPECT_EQ(DecodeError(b), Error::kBadValue) << field << " " << bad;
        }
        std::string b = good;
        PutF32(b, stroke0 + 8, bad);
        EXPECT_EQ(DecodeError(b), Error::kBadValue);
    }
    std::string date = good;
    for (int i = 0; i < 8; ++i) date[stroke0 + 12 + i] = static_cast<char>(0xFF);  // a NaN
    EXPECT_EQ(DecodeError(date), Error::kBadValue);
}

// A bad value costs only its own stroke, but a wrong version, length or count still refuses
// everything, because then the stroke boundaries can't be relied on.
TEST(DrawingCodec, DecodeSoundLeavesOutOnlyTheStrokesHoldingABadValue) {
    Drawing page = SmallPage();
    page.Append(MakeStroke({{50, 60, 0, 2, 1, 0, 0}, {51, 61, 0.01f, 2, 1, 0, 0}}));
    const std::string good = DrawingCodec::Encode(page);
    // Strokes of 2, 1 and 2 points.
    const size_t stroke0 = 16, stroke1 = 16 + 24, points = 16 + 3 * 24;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With three records the points start at byte 88. Point 1 ends stroke 0, and point 3 opens
    // stroke 2, since strokes 0 and 1 take 2 + 1 points.
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        std::vector<size_t> kept;  // empty with `refused`
        bool refused = false;
    } cases[] = {
        {"sound", [](std::string&) {}, {0, 1, 2}},
        {"one NaN point", [&](std::string& b) { PutF32(b, points + 28 + 4, nan); }, {1, 2}},
        {"NaN in the last stroke",
         [&](std::string& b) { PutF32(b, points + 3 * 28, nan); },
         {0, 1}},
        {"bad width and type",
         [&](std::string& b) {
             // Two strokes are spoiled in different ways, so both the width and the type must be
             // checked per stroke, leaving just the third.
             PutF32(b, stroke1 + 8, nan);
             b[stroke0] = 1;
         },
         {2}},
        {"counts disagree", [&](std::string& b) { PutU32(b, stroke0 + 20, 1); }, {}, true},
        {"version 2", [](std::string& b) { b[4] = 2; }, {}, true},
        {"truncated", [](std::string& b) { b.pop_back(); }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string b = good;
        c.change(b);
        // Starts at a count no case can produce, so a decoder that never writes it is noticed.
        size_t dropped = 99;
        Error e = Error::kNone;
        auto sound = DrawingCodec::DecodeSound(b, &dropped, &e);
        if (c.refused) {
            EXPECT_FALSE(sound);
            EXPECT_NE(e, Error::kNone);
            continue;
        }
        ASSERT_TRUE(sound);
        std::vector<Stroke> expected;
        for (size_t i : c.kept) expected.push_back(page.Strokes()[i]);
        EXPECT_EQ(sound->Strokes(), expected);
        EXPECT_EQ(dropped, 3 - c.kept.size());
        // A partial result still reports kBadValue, so a returned drawing alone doesn't mean that
        // nothing was lost.
        EXPECT_EQ(e, dropped ? Error::kBadValue : Error::kNone);
        // What is kept is a drawing of its own: the strict reader takes its bytes.
        EXPECT_TRUE(DrawingCodec::Decode(DrawingCodec::Encode(*sound)));
    }
}

// The counts claim far more data than the buffer holds, so they must be compared with its length
// before anything is sized or read by them. The values near the 32-bit limit also need size
// arithmetic that doesn't wrap.
TEST(DrawingCodec, HugeCountsInASmallBufferAreRefusedAtOnce) {
    std::string b = DrawingCodec::Encode(Drawing());
    b.resize(40, '\0');
    PutU32(b, 8, 0xFFFFFFFF);
    PutU32(b, 12, 0xFFFFFFF0);
    EXPECT_EQ(DecodeError(b), Error::kSizeMismatch);
    // One stroke record fits the 40 bytes exactly, 16 + 24, so the refusal now rests on the point
    // count alone, which would need about 120 GB.
    PutU32(b, 8, 1);
    PutU32(b, 12, 0xFFFFFFFF);
    EXPECT_EQ(DecodeError(b), Error::kSizeMismatch);
}

}  // namespace
}  // namespace ink
