#include "platform/handwriting/Recognizer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/handwriting/LoadedModel.h"
#include "platform/handwriting/ModelIdentifier.h"
#include "platform/handwriting/ModelIndex.h"
#include "platform/handwriting/ModelManager.h"
#include "tests/support/PumpUntil.h"

namespace hw {
namespace {

using test::PumpUntil;

namespace fs = std::filesystem;

struct ModelIndexTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("hw-index-" + std::to_string(getpid()));
    std::vector<std::string> warnings;
    core::Log::Sink previous;
    void SetUp() override {
        fs::create_directories(dir);
        previous = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kWarning) warnings.emplace_back(line);
        });
    }
    void TearDown() override {
        core::Log::SetSink(previous);
        ModelIndex::OverrideDirectory(std::nullopt);
        fs::remove_all(dir);
    }
    // An index over a copy of the shipped model, with its size and hash as given.
    void WriteIndex(std::optional<std::uintmax_t> size = {}, std::optional<std::string> sha = {}) {
        auto shipped = ModelIndex::Load(*core_resources() / "handwriting");
        ASSERT_TRUE(shipped);
        const auto& e = shipped->Entries().at(0);
        fs::copy_file(shipped->Directory() / e.file, dir / e.file,
                      fs::copy_options::overwrite_existing);
        fs::copy_file(shipped->Directory() / e.alphabet, dir / e.alphabet,
                      fs::copy_options::overwrite_existing);
        nlohmann::json index = {{"models",
                                 {{{"id", e.id},
                                   {"file", e.file},
                                   {"size", size.value_or(e.size)},
                                   {"sha256", sha.value_or(e.sha256)},
                                   {"tags", e.tags},
                                   {"alphabet", e.alphabet}}}}};
        std::ofstream(dir / "models.json") << index.dump();
        ModelIndex::OverrideDirectory(dir);
    }
    static std::optional<fs::path> core_resources() {
        const char* r = std::getenv("TALLIVO_RESOURCES");
        if (!r) return std::nullopt;
        return fs::path(r);
    }
};

TEST_F(ModelIndexTest, ShippedIndexServesItsTags) {
    ModelIndex::OverrideDirectory(std::nullopt);
    for (const char* tag : {"en-US", "en", "de"}) {
        auto id = ModelIdentifier::ForLanguageTag(tag);
        ASSERT_TRUE(id) << tag;
        EXPECT_EQ(id->modelId, "latin");
        EXPECT_EQ(id->languageTag, tag);
    }
    for (const char* tag : {"fr", "de-AT", "EN", ""})
        EXPECT_FALSE(ModelIdentifier::ForLanguageTag(tag)) << tag;
    auto model = Model{*ModelIdentifier::ForLanguageTag("de")};
    EXPECT_TRUE(ModelManager::Download(model, {true, true}));
    EXPECT_TRUE(Recognizer::Make(model));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ModelIndexTest, MissingIndexServesNothing) {
    ModelIndex::OverrideDirectory(dir);  // empty folder
    EXPECT_FALSE(ModelIdentifier::ForLanguageTag("en-US"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("models.json"), std::string::npos);
}

TEST_F(ModelIndexTest, DamagedModelIsRefusedBeforeZinniaSeesIt) {
    struct Case {
        const char* name;
        std::optional<std::uintmax_t> size;
        std::optional<std::string> sha;
    } cases[] = {{"wrong size", 12345, std::nullopt},
                 {"wrong hash", std::nullopt, std::string(64, '0')}};
    for (const auto& c : cases) {
        warnings.clear();
        WriteIndex(c.size, c.sha);
        auto id = ModelIdentifier::ForLanguageTag("en-US");
        ASSERT_TRUE(id) << c.name;
        Model model{*id};
        EXPECT_FALSE(ModelManager::Download(model, {}));
        EXPECT_FALSE(Recognizer::Make(model));
        ASSERT_FALSE(warnings.empty()) << c.name;
        EXPECT_NE(warnings[0].find((dir / "latin.model").string()), std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];
    }
    EXPECT_EQ(RecognitionError::FromCode(RecognitionError::kModelUnavailable).description,
              "The handwriting model could not be loaded.");
}

TEST(RecognizerTest, CompletesThroughTheMainQueueOnlyWhileAlive) {
    ModelIndex::OverrideDirectory(std::nullopt);
    auto id = ModelIdentifier::ForLanguageTag("en-US");
    ASSERT_TRUE(id);
    auto recognizer = Recognizer::Make(Model{*id});
    ASSERT_TRUE(recognizer);
    Ink one{{InkStroke{{{0, 0, 0}, {0, 20, 10}}}}};
    int calls = 0;
    std::optional<RecognitionResult> result;
    recognizer->Recognize(one, [&](auto r, auto e) {
        ++calls;
        result = r;
        EXPECT_FALSE(e);
    });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->candidates.empty());
    EXPECT_EQ(result->candidates[0].text.size(), 1u);

    std::optional<RecognitionError> error;
    recognizer->Recognize(Ink{}, [&](auto, auto e) {
        ++calls;
        error = e;
    });
    ASSERT_TRUE(PumpUntil([&] { return calls > 1; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, RecognitionError::kNoContent);

    recognizer->Recognize(one, [&](auto, auto) { ++calls; });
    recognizer.reset();
    PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(calls, 2);
}

// A continuous scribble of 60,000 points (minutes of pen) is read within a bounded memory: on a
// process limited to 1 GB of address space the recognition completes, with a reading or the
// "too large" error, and never ends the program.
TEST(RecognizerTest, OneVeryLongStrokeIsReadWithinBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a 1 GB address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // clang's way of saying the same
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a 1 GB address space";
#endif
#endif
    ModelIndex::OverrideDirectory(std::nullopt);
    auto id = ModelIdentifier::ForLanguageTag("en-US");
    ASSERT_TRUE(id);
    auto recognizer = Recognizer::Make(Model{*id});
    ASSERT_TRUE(recognizer);
    InkStroke scribble;
    for (int i = 0; i < 60'000; ++i) {
        double a = i * 0.05;
        scribble.points.push_back({static_cast<float>(40 + 30 * std::cos(a) + (i % 7)),
                                   static_cast<float>(40 + 30 * std::sin(a * 1.3) + (i % 5)),
                                   i * 8});
    }
    Ink ink{{scribble}};
    GTEST_FLAG_SET(death_test_style,
                   "threadsafe");  // a fresh process: the recognition thread is started anew
    auto readWithinAGigabyte = [&] {
        rlimit limit{1ul << 30, 1ul << 30};
        setrlimit(RLIMIT_AS, &limit);
        bool done = false, answered = false;
        recognizer->Recognize(ink, [&](auto r, auto e) {
            done = true;
            answered =
                (r && !r->candidates.empty()) || (e && e->code == RecognitionError::kTooLarge);
        });
        PumpUntil([&] { return done; }, 120);
        std::exit(answered ? 0 : 3);
    };
    EXPECT_EXIT(readWithinAGigabyte(), ::testing::ExitedWithCode(0), "");
}

// ---- what a mouse draws ----------------------------------------------------------------------

// Characters as a mouse draws them: a few corners with straight lines between, in a box 0.6 wide
// and 1 high (y down), strokes in the order given.
using Polyline = std::vector<std::pair<float, float>>;
const std::map<std::string, std::vector<Polyline>>& MouseGlyphs() {
    // clang-format off
    static const std::map<std::string, std::vector<Polyline>> glyphs = {
        {"0", {{{0.3f, 0}, {0.08f, 0.15f}, {0.02f, 0.5f}, {0.1f, 0.88f}, {0.3f, 1}, {0.5f, 0.88f},
                {0.58f, 0.5f}, {0.52f, 0.15f}, {0.3f, 0}}}},
        {"1", {{{0.3f, 0}, {0.3f, 1}}}},
        {"2", {{{0.05f, 0.25f}, {0.2f, 0.02f}, {0.45f, 0.02f}, {0.55f, 0.25f}, {0.45f, 0.5f},
                {0.05f, 1}, {0.6f, 1}}}},
        {"3", {{{0.05f, 0.1f}, {0.3f, 0}, {0.55f, 0.15f}, {0.5f, 0.4f}, {0.25f, 0.5f},
                {0.55f, 0.6f}, {0.6f, 0.85f}, {0.35f, 1}, {0.05f, 0.9f}}}},
        {"4", {{{0.45f, 0}, {0.02f, 0.65f}, {0.6f, 0.65f}}, {{0.45f, 0.3f}, {0.45f, 1}}}},
        {"5", {{{0.55f, 0}, {0.1f, 0}, {0.06f, 0.45f}, {0.35f, 0.4f}, {0.55f, 0.55f},
                {0.55f, 0.85f}, {0.35f, 1}, {0.05f, 0.9f}}}},
        {"6", {{{0.5f, 0}, {0.15f, 0.35f}, {0.05f, 0.7f}, {0.2f, 1}, {0.45f, 0.95f},
                {0.55f, 0.7f}, {0.4f, 0.5f}, {0.15f, 0.55f}, {0.05f, 0.7f}}}},
        {"7", {{{0, 0}, {0.6f, 0}, {0.2f, 1}}}},
        {"8", {{{0.33f, 0}, {0.5f, 0.28f}, {0.17f, 0.78f}, {0.28f, 1}, {0.56f, 1}, {0.72f, 0.83f},
                {0, 0.11f}, {0.17f, 0}, {0.44f, 0}}}},
        {"9", {{{0.55f, 0.3f}, {0.35f, 0.45f}, {0.1f, 0.35f}, {0.1f, 0.1f}, {0.35f, 0},
                {0.55f, 0.15f}, {0.55f, 0.3f}, {0.5f, 1}}}},
        {"+", {{{0.05f, 0.5f}, {0.55f, 0.5f}}, {{0.3f, 0.25f}, {0.3f, 0.75f}}}},  // bar first
        {"-", {{{0.05f, 0.5f}, {0.5f, 0.5f}}}},
        {"×", {{{0.1f, 0.3f}, {0.5f, 0.7f}}, {{0.5f, 0.3f}, {0.1f, 0.7f}}}},
        {"÷", {{{0.05f, 0.5f}, {0.55f, 0.5f}}, {{0.3f, 0.3f}}, {{0.3f, 0.7f}}}},
        {"=", {{{0.05f, 0.4f}, {0.5f, 0.4f}}, {{0.05f, 0.6f}, {0.5f, 0.6f}}}},
        {"(", {{{0.4f, -0.05f}, {0.15f, 0.25f}, {0.12f, 0.75f}, {0.4f, 1.05f}}}},
        {")", {{{0.1f, -0.05f}, {0.35f, 0.25f}, {0.38f, 0.75f}, {0.1f, 1.05f}}}},
        {".", {{{0.2f, 0.98f}}}},
    };
    // clang-format on
    return glyphs;
}

enum class Drawn { kAsGiven, kLastStrokeFirst, kEachStrokeBackwards };

// `text` written with the mouse, `height` points high, a third of that between characters: one
// point at each corner, 8 ms apart.
Ink MouseInk(const std::string& text, float height, Drawn drawn) {
    Ink ink;
    float right = 0;
    std::int64_t t = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = static_cast<unsigned char>(text[i]) >= 0xC0 ? 2 : 1;
        const auto& strokes = MouseGlyphs().at(text.substr(i, n));
        i += n;
        float x0 = 1, x1 = 0;
        for (const auto& s : strokes)
            for (const auto& [x, y] : s) x0 = std::min(x0, x), x1 = std::max(x1, x);
        const float origin = (ink.strokes.empty() ? 10 : right + height / 3) - x0 * height;
        right = origin + x1 * height;
        std::vector<InkStroke> drawnStrokes;
        for (const auto& s : strokes) {
            InkStroke stroke;
            for (const auto& [x, y] : s)
                stroke.points.push_back({origin + x * height, 10 + y * height, t += 8});
            if (drawn == Drawn::kEachStrokeBackwards)
                std::reverse(stroke.points.begin(), stroke.points.end());
            drawnStrokes.push_back(std::move(stroke));
            t += 250;
        }
        if (drawn == Drawn::kLastStrokeFirst)
            std::rotate(drawnStrokes.begin(), drawnStrokes.end() - 1, drawnStrokes.end());
        for (auto& s : drawnStrokes) ink.strokes.push_back(std::move(s));
    }
    return ink;
}

std::shared_ptr<const LoadedModel> ShippedModel() {
    ModelIndex::OverrideDirectory(std::nullopt);
    const ModelIndex* index = ModelIndex::Shared();
    if (!index || !index->ForId("latin")) return nullptr;
    return LoadedModel::ForEntry(*index, *index->ForId("latin"));
}

std::string Read(const LoadedModel& model, const Ink& ink) {
    auto outcome = Recognizer::RecognizeNow(model, ink);
    return outcome.result ? outcome.result->candidates.at(0).text : "<no reading>";
}

// Digits, operators and brackets drawn with the mouse, large and small, strokes in any order and
// direction, read as written: a plus whose bar came first is one character, a 4 whose upright
// crosses its corner between two points is one.
TEST(RecognizerTest, ReadsWhatAMouseDraws) {
    auto model = ShippedModel();
    ASSERT_TRUE(model);
    for (const char* text :
         {"1+2", "0123456789", "(3-4)×5", "6÷7=8", "9.05", "12+34", "2×(6-1)", "45÷9", "(1+2)×3"})
        for (float height : {40.f, 80.f})
            for (Drawn drawn :
                 {Drawn::kAsGiven, Drawn::kLastStrokeFirst, Drawn::kEachStrokeBackwards})
                EXPECT_EQ(Read(*model, MouseInk(text, height, drawn)), text)
                    << height << " points high, drawn " << static_cast<int>(drawn);
}

// What a pen's point lies on, as a mouse would give it: the fewest points that stay within
// `tolerance` of the stroke (Douglas–Peucker).
InkStroke Corners(const InkStroke& stroke, float tolerance) {
    const auto& p = stroke.points;
    if (p.size() < 3) return stroke;
    std::vector<bool> keep(p.size(), false);
    keep.front() = keep.back() = true;
    std::function<void(std::size_t, std::size_t)> split = [&](std::size_t a, std::size_t b) {
        float dx = p[b].x - p[a].x, dy = p[b].y - p[a].y, length = std::hypot(dx, dy);
        float farthest = 0;
        std::size_t at = a;
        for (std::size_t k = a + 1; k < b; ++k) {
            float d = length > 0
                          ? std::fabs(dx * (p[a].y - p[k].y) - dy * (p[a].x - p[k].x)) / length
                          : std::hypot(p[k].x - p[a].x, p[k].y - p[a].y);
            if (d > farthest) farthest = d, at = k;
        }
        if (farthest <= tolerance) return;
        keep[at] = true;
        split(a, at);
        split(at, b);
    };
    split(0, p.size() - 1);
    InkStroke out;
    for (std::size_t k = 0; k < p.size(); ++k)
        if (keep[k]) out.points.push_back(p[k]);
    return out;
}

// The pen fixtures (five expressions, four hands each) traced as a mouse would: their corners
// only, within 4 % of the writing's height, in drawing order and back to front. One hand's 9
// reads as a 1 once its curve is traced this coarsely (as its pen ink does when shaken as
// little); the rest read as written.
TEST(RecognizerTest, ReadsPenFixturesTracedAsAMouseWould) {
    auto model = ShippedModel();
    ASSERT_TRUE(model);
    int read = 0, all = 0;
    for (const char* name : {"bracket", "quotient", "product", "sum", "digits"})
        for (int hand = 1; hand <= 4; ++hand) {
            const std::string file = std::string(TALLIVO_SOURCE_DIR) +
                                     "/tests/fixtures/handwriting/hands/" + name + "-" +
                                     std::to_string(hand) + ".json";
            std::ifstream in(file);
            std::stringstream text;
            text << in.rdbuf();
            auto doc = core::Json::Parse(text.str());
            ASSERT_TRUE(doc && doc->is_object()) << file;
            Ink pen;
            float top = 1e9f, bottom = -1e9f;
            for (const auto& s : (*doc)["strokes"]) {
                InkStroke stroke;
                for (const auto& p : s) {
                    stroke.points.push_back(
                        {p[0].get<float>(), p[1].get<float>(), p[2].get<std::int64_t>()});
                    top = std::min(top, stroke.points.back().y);
                    bottom = std::max(bottom, stroke.points.back().y);
                }
                pen.strokes.push_back(std::move(stroke));
            }
            Ink mouse;
            for (const auto& s : pen.strokes)
                mouse.strokes.push_back(Corners(s, 0.04f * (bottom - top)));
            const std::string written = (*doc)["text"].get<std::string>();
            for (bool backToFront : {false, true}) {
                Ink drawn = mouse;
                if (backToFront) std::reverse(drawn.strokes.begin(), drawn.strokes.end());
                const std::string got = Read(*model, drawn);
                ++all;
                if (got == written)
                    ++read;
                else if (std::string(name) != "quotient" || hand != 2)
                    ADD_FAILURE() << name << "-" << hand << (backToFront ? " back to front" : "")
                                  << ": " << written << " read as " << got;
            }
        }
    EXPECT_GE(read, all - 2);
}

// The digits people write in one stroke: an 8 as an S and back up to its start (several
// proportions, either way round, the way back curved or straight) and a 9 as a loop and a
// straight stem, each alone, after "7÷" and as "89", with a pen and with a mouse (events 8 ms
// apart on whole pixels, hooks where the button went down and up). Read as 0, O, °, f and the
// like before closed strokes were begun at their top and such forms were learnt.
TEST(RecognizerTest, ReadsEightsAndNinesWrittenInOneStroke) {
    auto model = ShippedModel();
    ASSERT_TRUE(model);
    std::ifstream in(std::string(TALLIVO_SOURCE_DIR) +
                     "/tests/fixtures/handwriting/one-stroke-8-and-9.json");
    std::stringstream text;
    text << in.rdbuf();
    auto doc = core::Json::Parse(text.str());
    ASSERT_TRUE(doc && (*doc)["inks"].is_array());
    ASSERT_GE((*doc)["inks"].size(), 20u);
    for (const auto& entry : (*doc)["inks"]) {
        Ink ink;
        for (const auto& s : entry["strokes"]) {
            InkStroke stroke;
            for (const auto& p : s)
                stroke.points.push_back(
                    {p[0].get<float>(), p[1].get<float>(), p[2].get<std::int64_t>()});
            ink.strokes.push_back(std::move(stroke));
        }
        const std::string written = entry["text"].get<std::string>();
        EXPECT_EQ(Read(*model, ink), written) << entry["device"].get<std::string>();
    }
}

}  // namespace
}  // namespace hw
