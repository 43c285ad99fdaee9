#include "platform/handwriting/Segmenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/handwriting/RecognitionError.h"

namespace hw {
namespace {

std::int64_t gTime = 0;

InkStroke Line(float x0, float y0, float x1, float y1) {
    InkStroke s;
    for (int i = 0; i <= 10; ++i)
        s.points.push_back({x0 + (x1 - x0) * i / 10.f, y0 + (y1 - y0) * i / 10.f, gTime += 10});
    return s;
}
// As a mouse draws it: the ends only, a straight line between.
InkStroke Mouse(float x0, float y0, float x1, float y1) {
    return InkStroke{{{x0, y0, gTime += 10}, {x1, y1, gTime += 10}}};
}
InkStroke Tap(float x, float y) {
    return InkStroke{{{x, y, gTime += 10}}};
}
InkStroke Ring(float cx, float cy, float r) {
    InkStroke s;
    for (int i = 0; i <= 16; ++i)
        s.points.push_back(
            {cx + r * std::cos(i * 0.3927f), cy + r * std::sin(i * 0.3927f), gTime += 10});
    return s;
}

// The cut as text: one "#" (or the number of strokes, when more than one) per character, " " for
// a space, "\n" between lines.
std::string Cut(const Ink& ink, std::optional<int>* error = nullptr) {
    Ink clean;
    auto e = Segmenter::Clean(ink, clean);
    if (error) *error = e;
    if (e) return "error";
    std::string out;
    auto lines = Segmenter::Segment(clean);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (l) out += "\n";
        for (const auto& c : lines[l].characters) {
            if (c.spaceBefore) out += " ";
            out += c.strokes.size() == 1 ? "#" : std::to_string(c.strokes.size());
        }
    }
    return out;
}

TEST(SegmenterTest, CutsHandMadeInks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Ink ink;
        std::string cut;
    } cases[] = {
        {"plus", {{Line(10, 0, 10, 20), Line(0, 10, 20, 10)}}, "2"},
        {"equals", {{Line(0, 8, 20, 8), Line(0, 14, 20, 14)}}, "2"},
        {"i", {{Line(10, 10, 10, 30), Tap(10, 2)}}, "2"},
        {"a umlaut", {{Ring(10, 22, 8), Tap(6, 6), Tap(14, 6)}}, "3"},
        {"division", {{Line(0, 15, 20, 15), Tap(10, 7), Tap(10, 23)}}, "3"},
        {"12", {{Line(0, 0, 0, 20), Line(8, 0, 18, 20)}}, "##"},
        {"1 2 with a gap", {{Line(0, 0, 0, 20), Line(40, 0, 50, 20)}}, "# #"},
        {"two lines", {{Line(0, 0, 0, 20), Line(8, 0, 18, 20), Line(0, 50, 0, 70)}}, "##\n#"},
        {"out of order in time",
         {{Line(8, 0, 18, 20), Line(0, 0, 0, 20), Line(10, 50, 10, 70), Line(0, 60, 20, 60)}},
         "##\n2"},
        {"a tap", {{Tap(3, 3)}}, "#"},
        {"empty strokes", {{InkStroke{}, Line(0, 0, 0, 20), InkStroke{}}}, "#"},
        {"a minus beside the bar of a 7",
         {{Line(-8, -6, -8, 26), Line(0, 10, 12, 10), Line(20, 0, 32, 0), Line(32, 0, 24, 20)}},
         "##2"},
        {"a bar above the line's start",
         {{Line(0, 0, 10, 0), Line(20, 2, 20, 22), Line(30, 2, 30, 22)}},
         "###"},
        {"a slanted colon", {{Line(0, 0, 0, 20), Tap(10, 5), Tap(6, 17)}}, "#2"},
        {"the bar inside a G", {{Ring(10, 10, 10), Line(12, 12, 16, 12)}}, "2"},
        {"a mouse's plus, bar first", {{Mouse(0, 10, 20, 10), Mouse(10, 0, 10, 20)}}, "2"},
        {"a mouse's 1 beside a plus",
         {{Mouse(-8, -6, -8, 26), Mouse(0, 10, 20, 10), Mouse(10, 0, 10, 20)}},
         "#2"},
        {"two mouse uprights side by side", {{Mouse(0, 0, 0, 20), Mouse(8, 0, 8, 20)}}, "##"},
        {"a decimal point on the line beside a 1",
         {{Line(10, 0, 10, 20), Tap(12, 20), Line(22, 0, 22, 20)}},
         "###"},
        {"the point of an exclamation mark", {{Line(10, 0, 10, 14), Tap(10, 20)}}, "2"},
        {"a short foot under a 1", {{Line(10, 0, 10, 20), Line(8, 20, 12, 20)}}, "2"},
        {"NaN and huge points",
         {{InkStroke{{{nan, 1, 0}, {0, 0, 1}, {0, 20, 2}}}, InkStroke{{{nan, nan, 3}}},
           Line(8, 0, 18, 20), InkStroke{{{1e30f, 0, 4}, {1e30f, 20, 5}}}}},
         "## #"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cut(c.ink), c.cut) << c.name;
}

// A leaning hand is set upright before it is cut: leaning ones close together overlap their
// neighbours, upright they stand apart; a slash among them keeps its lean over the hand's.
TEST(SegmenterTest, LeaningHandIsSetUpright) {
    for (float lean : {0.f, 0.35f, -0.2f}) {
        Ink ink;
        for (int k = 0; k < 5; ++k) {
            float x = 7.f * static_cast<float>(k);
            ink.strokes.push_back(Line(x + 10 * lean, 0, x - 10 * lean, 20));
        }
        ink.strokes.push_back(Line(37 - 10 * lean, 20, 47 + 10 * lean, 0));
        EXPECT_EQ(Cut(ink), "######") << lean;
        Ink clean;
        ASSERT_FALSE(Segmenter::Clean(ink, clean));
        const auto& one = clean.strokes[0].points;
        EXPECT_NEAR(one.front().x, one.back().x, 0.5f) << lean;
        const auto& slash = clean.strokes.back().points;
        EXPECT_NEAR(slash.back().x - slash.front().x, 10, 0.5f) << lean;
    }
}

// A mouse gives few points with straight lines between them: densified, every stroke has points
// at most a twentieth of the writing's size apart, through the same corners and ends and times.
TEST(SegmenterTest, DensifyFillsInWhatAMouseLeavesOut) {
    InkStroke pen;
    for (int k = 0; k <= 40; ++k) pen.points.push_back({40, 0.5f * static_cast<float>(k), 2 * k});
    Ink ink{{Mouse(0, 0, 0, 20), InkStroke{{{10, 0, 0}, {10, 10, 100}, {30, 10, 300}}}, pen,
             Tap(50, 5)}};
    Ink clean;
    ASSERT_FALSE(Segmenter::Clean(ink, clean));
    const Ink before = clean;
    const float reference = Segmenter::Reference(clean);
    EXPECT_EQ(reference, 20);
    Segmenter::Densify(clean);
    ASSERT_EQ(clean.strokes.size(), before.strokes.size());
    for (std::size_t i = 0; i < clean.strokes.size(); ++i) {
        const auto& points = clean.strokes[i].points;
        const auto& was = before.strokes[i].points;
        EXPECT_EQ(points.front().x, was.front().x) << i;
        EXPECT_EQ(points.back().y, was.back().y) << i;
        EXPECT_EQ(points.back().timeMs, was.back().timeMs) << i;
        for (std::size_t k = 1; k < points.size(); ++k) {
            EXPECT_LE(std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y),
                      reference / 20 + 1e-4f)
                << i << " " << k;
            EXPECT_GE(points[k].timeMs, points[k - 1].timeMs) << i << " " << k;
        }
    }
    EXPECT_EQ(clean.strokes[0].points.size(), 21u);
    // The corner stays a point of the stroke.
    const auto& corner = clean.strokes[1].points;
    EXPECT_TRUE(std::any_of(corner.begin(), corner.end(),
                            [](const InkPoint& p) { return p.x == 10 && p.y == 10; }));
    // A pen's close points and a tap are left as they are.
    EXPECT_EQ(clean.strokes[2].points.size(), before.strokes[2].points.size());
    EXPECT_EQ(clean.strokes[3].points.size(), before.strokes[3].points.size());
}

// A pen, and more so a mouse whose button jerks it, flicks a stroke's ends aside as it goes
// down and comes up: such hooks (turning back sharply, within 8 % of the writing's size) are cut
// off, while a 7's flag, longer than that, a tap and a comma are left whole.
TEST(SegmenterTest, CutsTheHooksAtAStrokesEnds) {
    InkStroke hooked{{{1.5f, 1.5f, gTime += 10}}};
    for (const auto& p : Line(0, 0, 0, 40).points) hooked.points.push_back(p);
    hooked.points.push_back({1.5f, 38.5f, gTime += 10});
    InkStroke seven = Line(30, 6, 30, 0);
    for (const auto& p : Line(30, 0, 54, 0).points) seven.points.push_back(p);
    for (const auto& p : Line(54, 0, 38, 40).points) seven.points.push_back(p);
    InkStroke comma{{{70, 38, 0}, {70.5f, 40, 8}, {69, 42, 16}}};
    Ink clean;
    ASSERT_FALSE(Segmenter::Clean(Ink{{hooked, seven, Tap(60, 40), comma}}, clean));
    ASSERT_EQ(clean.strokes.size(), 4u);
    const auto& cut = clean.strokes[0].points;
    EXPECT_EQ(cut.size(), hooked.points.size() - 2);
    EXPECT_EQ(cut.front().x, 0);
    EXPECT_EQ(cut.front().y, 0);
    EXPECT_EQ(cut.back().x, 0);
    EXPECT_EQ(cut.back().y, 40);
    EXPECT_EQ(clean.strokes[1].points.size(), seven.points.size());
    EXPECT_EQ(clean.strokes[1].points.front().y, 6);
    EXPECT_EQ(clean.strokes[2].points.size(), 2u);
    EXPECT_EQ(clean.strokes[3].points.size(), comma.points.size());
}

// A closed stroke (a 0, an 8 in one stroke) begins wherever the writer started it, runs either
// way round and overlaps itself or falls short: normalised, it begins at its top and leaves it to
// the right, its ends apart; an 8 drawn either way round is then the same shape.
TEST(SegmenterTest, ClosedStrokeBeginsAtItsTop) {
    auto normalised = [](const InkStroke& stroke) {
        Ink clean;
        EXPECT_FALSE(Segmenter::Clean(Ink{{stroke}}, clean));
        auto lines = Segmenter::Segment(clean);
        EXPECT_EQ(lines.size(), 1u);
        auto strokes = Segmenter::Normalized(clean, lines[0], lines[0].characters[0]);
        EXPECT_EQ(strokes.size(), 1u);
        return strokes[0];
    };
    auto loop = [](float from, float turn, bool eight) {
        InkStroke s;
        for (int k = 0; k <= 64; ++k) {
            float t = from + turn * static_cast<float>(k) / 64;
            float x = eight ? 8 * std::sin(2 * t) : 8 * std::sin(t);
            float y = 20 - 20 * std::cos(t);  // the top at t = 0, y down
            s.points.push_back({20 + x, 5 + y, gTime += 8});
        }
        return s;
    };
    for (bool eight : {false, true})
        for (float from : {0.f, 1.f, 2.5f, 4.f})
            for (float turn : {6.f, 6.28f, 6.6f, -6.28f, -6.5f}) {
                auto s = normalised(loop(from, turn, eight));
                ASSERT_GE(s.size(), 8u);
                int top = s[0].second;
                for (const auto& p : s) EXPECT_GE(p.second, top) << from << " " << turn;
                EXPECT_NE(s.front(), s.back());
                // Round the right of the top first: an 0 down its right side, an 8 down the
                // right of its upper loop, across, round its lower loop the other way and back.
                auto right = [&](int eighth) {
                    return s[static_cast<std::size_t>(eighth) * s.size() / 8].first >
                           Segmenter::kBoxSize / 2;
                };
                EXPECT_TRUE(right(1)) << eight << " " << from << " " << turn;
                EXPECT_EQ(right(3), !eight) << eight << " " << from << " " << turn;
                EXPECT_EQ(right(5), eight) << eight << " " << from << " " << turn;
                EXPECT_FALSE(right(7)) << eight << " " << from << " " << turn;
            }
}

TEST(SegmenterTest, NothingOrTooMuchIsAnError) {
    std::optional<int> error;
    EXPECT_EQ(Cut(Ink{}, &error), "error");
    EXPECT_EQ(error, RecognitionError::kNoContent);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Cut(Ink{{InkStroke{{{nan, nan, 0}}}, InkStroke{}}}, &error);
    EXPECT_EQ(error, RecognitionError::kNoContent);

    Ink many;
    many.strokes.resize(Segmenter::kMaxStrokes + 1, Tap(0, 0));
    Cut(many, &error);
    EXPECT_EQ(error, RecognitionError::kTooLarge);
    Ink dense{{InkStroke{std::vector<InkPoint>(Segmenter::kMaxPoints + 1)}}};
    Cut(dense, &error);
    EXPECT_EQ(error, RecognitionError::kTooLarge);
}

TEST(SegmenterTest, NormalisedCharactersKeepTheirPlaceInTheLine) {
    // An "o" and an "O": the same shape, different size and height, different boxes.
    Ink ink{{Ring(10, 15, 5), Ring(40, 10, 10)}};
    Ink clean;
    ASSERT_FALSE(Segmenter::Clean(ink, clean));
    auto lines = Segmenter::Segment(clean);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].characters.size(), 2u);
    auto small = Segmenter::Normalized(clean, lines[0], lines[0].characters[0]);
    auto large = Segmenter::Normalized(clean, lines[0], lines[0].characters[1]);
    auto height = [](const auto& strokes) {
        int lo = Segmenter::kBoxSize, hi = 0;
        for (const auto& s : strokes)
            for (const auto& [x, y] : s) lo = std::min(lo, y), hi = std::max(hi, y);
        return hi - lo;
    };
    EXPECT_LT(height(small) * 3, height(large) * 2);
    for (const auto& s : large)
        for (const auto& [x, y] : s) {
            EXPECT_GE(x, 0);
            EXPECT_LE(y, Segmenter::kBoxSize);
        }
}

// Where a character sits in the box depends on the line's baseline and body height, not on what
// else the line holds: a minus between ones sits as high with brackets around them as without,
// and as high at the end of a rising line as at its start.
TEST(SegmenterTest, NormalisedCharactersSitOnTheBaseline) {
    auto minusHeight = [](const Ink& ink, std::size_t index) {
        Ink clean;
        EXPECT_FALSE(Segmenter::Clean(ink, clean));
        auto lines = Segmenter::Segment(clean);
        EXPECT_EQ(lines.size(), 1u);
        auto strokes = Segmenter::Normalized(clean, lines[0], lines[0].characters.at(index));
        return strokes.at(0).at(0).second;
    };
    Ink plain{{Line(0, 0, 0, 20), Line(8, 0, 8, 20), Line(16, 0, 16, 20), Line(26, 10, 36, 10),
               Line(46, 0, 46, 20), Line(54, 0, 54, 20), Line(62, 0, 62, 20)}};  // 111-111
    Ink bracketed = plain;
    bracketed.strokes.push_back(Line(-10, -5, -10, 26));
    bracketed.strokes.push_back(Line(72, -5, 72, 26));
    EXPECT_NEAR(minusHeight(plain, 3), minusHeight(bracketed, 4), 2);
    Ink rising;  // 1-1-1-1 climbing by a quarter of its height from start to end
    for (int k = 0; k < 4; ++k) {
        float x = 30.f * static_cast<float>(k), dy = -0.08f * x;
        rising.strokes.push_back(Line(x, dy, x, 20 + dy));
        rising.strokes.push_back(Line(x + 10, 10 + dy - 0.8f, x + 20, 10 + dy - 1.6f));
    }
    EXPECT_NEAR(minusHeight(rising, 1), minusHeight(rising, 7), 2);
}

// People draw strokes either way round and in either order; the classifier sees one form.
TEST(SegmenterTest, NormalisedCharactersDoNotDependOnStrokeDirectionOrOrder) {
    auto Reversed = [](InkStroke s) {
        std::reverse(s.points.begin(), s.points.end());
        return s;
    };
    auto normalised = [](const Ink& ink) {
        Ink clean;
        EXPECT_FALSE(Segmenter::Clean(ink, clean));
        auto lines = Segmenter::Segment(clean);
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].characters.size(), 1u);
        return Segmenter::Normalized(clean, lines[0], lines[0].characters.at(0));
    };
    InkStroke down = Line(10, 0, 10, 20), across = Line(0, 10, 20, 10);
    InkStroke slash = Line(0, 20, 20, 0), backslash = Line(0, 0, 20, 20);
    struct Case {
        const char* name;
        Ink drawn, other;
    } cases[] = {
        {"plus", {{down, across}}, {{Reversed(across), Reversed(down)}}},
        {"times", {{slash, backslash}}, {{Reversed(backslash), Reversed(slash)}}},
        {"equals",
         {{Line(0, 8, 20, 8), Line(0, 14, 20, 14)}},
         {{Line(20, 14, 0, 14), Line(20, 8, 0, 8)}}},
        {"o", {{Ring(10, 10, 10)}}, {{Reversed(Ring(10, 10, 10))}}},
    };
    for (const auto& c : cases) EXPECT_EQ(normalised(c.drawn), normalised(c.other)) << c.name;
    // A plus is not a times turned into one.
    EXPECT_NE(normalised(cases[0].drawn), normalised(cases[1].drawn));
}

}  // namespace
}  // namespace hw
