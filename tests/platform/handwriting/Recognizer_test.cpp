#include "platform/handwriting/Recognizer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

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

}  // namespace
}  // namespace hw
