/*
 * Takes handwriting recognition through its stages: choosing a model for the locale, turning
 * strokes into timed ink, mapping outcomes to messages, and reading fixture ink with the real
 * model. Tests replace the Locale and Lookup hooks before ChooseModel or Prepare, which consult
 * them, and call Prepare before Recognize. Recognize never answers from inside the call, so the
 * end-to-end tests pump the main queue until a callback has written into a Seen record. The model
 * directory and log sink are process-wide, so tests that need them set them first and reset them
 * afterwards.
 */
#include "app/recognition/HandwritingRecognizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/handwriting/ModelIndex.h"
#include "tests/platform/core/TempDir.h"
#include "tests/support/HandwritingFixture.h"
#include "tests/support/PumpUntil.h"

namespace recognition {
namespace {

using test::PumpUntil;

// Texts and errors in the order they were delivered, so a test can check both which callback ran
// and how often.
struct Seen {
    std::vector<std::string> recognized, errors;
};

// The callbacks hold the record by reference, so it has to outlive the wrapper and any answer
// still on its way. The tests therefore declare it first.
std::shared_ptr<HandwritingRecognizer> Wrapper(Seen& seen) {
    auto w = std::make_shared<HandwritingRecognizer>();
    w->OnRecognized = [&seen](const std::string& t) { seen.recognized.push_back(t); };
    w->OnError = [&seen](const std::string& m) { seen.errors.push_back(m); };
    return w;
}

TEST(HandwritingRecognizerTest, ChooseModelTable) {
    // Lookup goes from exact to general: language with region, language alone, then en-US. For de
    // and AT with only "de" and "en-US" served, "de-AT" is missed and "de" is taken silently. With
    // only "en-US" served both German tags miss, and the fallback is logged.
    struct Case {
        std::string language, region;
        std::set<std::string> served;
        std::string tag;
        bool traced;
    } cases[] = {
        {"de", "AT", {"de-AT", "de", "en-US"}, "de-AT", false},
        {"de", "AT", {"de", "en-US"}, "de", false},
        {"de", "AT", {"en-US"}, "en-US", true},
        {"en", "", {"en-US", "en", "de"}, "en", false},  // "C"
        {"fr", "FR", {"en-US", "en", "de"}, "en-US", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        // Takes lines of every level, because the check below is that nothing at all is logged
        // unless the fallback was used.
        auto previous = core::Log::SetSink(
            [&](core::Log::Level, std::string_view l) { lines.emplace_back(l); });
        HandwritingRecognizer w;
        std::vector<std::string> asked;
        w.Locale = [&] { return std::pair(c.language, c.region); };
        // Stands for the model index: it answers only for the tags the row serves and notes each
        // question, so the order of lookups can be checked too.
        w.Lookup = [&](const std::string& tag) -> std::optional<hw::ModelIdentifier> {
            asked.push_back(tag);
            if (!c.served.count(tag)) return std::nullopt;
            return hw::ModelIdentifier{tag, "latin"};
        };
        w.ChooseModel();
        // Put back before the assertions, since one that fails leaves the test and the sink would
        // go on writing into a list that is gone.
        core::Log::SetSink(previous);
        EXPECT_EQ(w.langTag, c.tag) << c.language << "_" << c.region;
        ASSERT_TRUE(w.langModelIdentifier);
        EXPECT_EQ(w.langModelIdentifier->languageTag, c.tag);
        // Without a region the language is asked for directly; joining the two anyway would ask
        // for a tag with a dangling hyphen.
        if (c.region.empty()) {
            EXPECT_EQ(asked.front(), c.language);  // no "en-" lookup
        }
        EXPECT_EQ(!lines.empty(), c.traced);
        if (c.traced) {
            // The log line names both the locale that was wanted and the model taken in its place.
            EXPECT_NE(lines[0].find(c.language + "-" + c.region), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("en-US"), std::string::npos) << lines[0];
        }
    }
}

// The encoding after the dot is dropped, and a name without an underscore has an empty region. "C"
// names no language and is read as English.
TEST(HandwritingRecognizerTest, SplitsTheLocale) {
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(HandwritingRecognizer::SplitLocale("de_AT"), P("de", "AT"));
    EXPECT_EQ(HandwritingRecognizer::SplitLocale("de_AT.UTF-8"), P("de", "AT"));
    EXPECT_EQ(HandwritingRecognizer::SplitLocale("C"), P("en", ""));
    EXPECT_EQ(HandwritingRecognizer::SplitLocale("fr"), P("fr", ""));
}

// A point's time is the stroke's start plus the point's own offset, in whole milliseconds. 100.0 s
// and 0.0125 s make 100012.5 ms, expected as 100012, so the fraction is cut off and not rounded.
TEST(HandwritingRecognizerTest, StrokesBecomeInkInOrderWithRisingTimes) {
    auto pen = ink::Ink::Pen(gfx::Color::Black(), 2);
    std::vector<ink::Stroke> strokes = {
        {pen, ink::StrokePath{100.0, {{1.25f, 2.5f, 0.0f}, {3.0000001f, 4.0f, 0.0125f}}}},
        {pen, ink::StrokePath{100.5, {{5.0f, 6.0f, 0.0f}}}},
    };
    auto ink = HandwritingRecognizer::InkFromStrokes(strokes);
    ASSERT_EQ(ink.strokes.size(), 2u);
    ASSERT_EQ(ink.strokes[0].points.size(), 2u);
    EXPECT_EQ(ink.strokes[0].points[0].x, 1.25f);
    // The literal has more digits than a float holds, so the comparison is with the value a float
    // keeps of it.
    EXPECT_EQ(ink.strokes[0].points[1].x, static_cast<float>(3.0000001));
    EXPECT_EQ(ink.strokes[1].points[0].y, 6.0f);
    EXPECT_EQ(ink.strokes[0].points[0].timeMs, 100000);
    EXPECT_EQ(ink.strokes[0].points[1].timeMs, 100012);
    // The second stroke begins at 100.5 s, after the last point of the first, so times rise across
    // strokes and not only within one.
    EXPECT_EQ(ink.strokes[1].points[0].timeMs, 100500);
    EXPECT_TRUE(HandwritingRecognizer::InkFromStrokes({}).strokes.empty());
}

// Each row ends in one call to one callback. Codes 13 and 9 have wordings of their own, while
// another code passes its message through. A result without candidates, or neither result nor
// error, counts as an empty area. Of several candidates the first is taken: "3+4" and not "3+A".
TEST(HandwritingRecognizerTest, OnRecognitionDoneTable) {
    struct Case {
        const char* name;
        std::optional<hw::RecognitionResult> result;
        std::optional<hw::RecognitionError> error;
        std::vector<std::string> recognized, errors;
        // clang-format off
    } cases[] = {
        {"13", std::nullopt, hw::RecognitionError{13, "x"}, {}, {"It looks like you have selected an empty area."}},
        {"9", std::nullopt, hw::RecognitionError{9, "x"}, {}, {"Language model not yet downloaded. Please wait."}},
        {"other", std::nullopt, hw::RecognitionError{20, "The handwriting model could not be loaded."}, {},
         {"The handwriting model could not be loaded."}},
        {"several", hw::RecognitionResult{{{"3+4", 1}, {"3+A", 0.5}}}, std::nullopt, {"3+4"}, {}},
        {"neither", std::nullopt, std::nullopt, {}, {"It looks like you have selected an empty area."}},
        {"no candidates", hw::RecognitionResult{}, std::nullopt, {}, {"It looks like you have selected an empty area."}},
    };
    // clang-format on
    for (const auto& c : cases) {
        Seen seen;
        auto w = Wrapper(seen);
        // Called directly, so the callbacks have run by the time it returns and no pumping is
        // needed.
        w->OnRecognitionDone(c.result, c.error);
        EXPECT_EQ(seen.recognized, c.recognized) << c.name;
        EXPECT_EQ(seen.errors, c.errors) << c.name;
    }
    HandwritingRecognizer bare;  // callbacks unset: nothing happens
    bare.OnRecognitionDone(std::nullopt, std::nullopt);
}

// The name may contain a folder, as "hands/sum-1" does. The text the strokes stand for is written
// through the pointer.
std::vector<ink::Stroke> FixtureStrokes(const std::string& name, std::string* text) {
    return ink::testing::HandwritingFixture(
        std::string(TALLIVO_SOURCE_DIR) + "/tests/fixtures/handwriting/" + name + ".json", text);
}

TEST(HandwritingRecognizerTest, ExpressionFixtureEndToEnd) {
    // Drops any directory another test may have set, so the models are looked up in their regular
    // place.
    hw::ModelIndex::OverrideDirectory(std::nullopt);
    Seen seen;
    auto w = Wrapper(seen);
    w->Locale = [] { return std::pair<std::string, std::string>("de", "AT"); };
    w->Prepare();
    // The index has no "de-AT" model, so the Austrian locale ends at plain German.
    EXPECT_EQ(w->langTag, "de");
    ASSERT_TRUE(w->recognizer);
    std::string text;
    auto strokes = FixtureStrokes("expression", &text);
    ASSERT_FALSE(strokes.empty());
    w->Recognize(strokes);
    EXPECT_TRUE(seen.recognized.empty());  // never inside Recognize
    // Waits for an error as well, so a failed reading ends the wait early and its message is
    // printed by the next assertion.
    ASSERT_TRUE(PumpUntil([&] { return !seen.recognized.empty() || !seen.errors.empty(); }));
    ASSERT_EQ(seen.recognized.size(), 1u) << (seen.errors.empty() ? "" : seen.errors[0]);
    EXPECT_EQ(seen.recognized[0], text);

    // No strokes is not ignored: the answer arrives later, like a reading, but as an error.
    w->Recognize({});
    ASSERT_TRUE(PumpUntil([&] { return !seen.errors.empty(); }));
    EXPECT_EQ(seen.errors[0], "It looks like you have selected an empty area.");

    // A wrapper gone before its answer hears nothing.
    w->Recognize(strokes);
    w.reset();
    // The condition never holds, so this pumps for the full 0.3 s and gives a late answer its
    // chance to arrive.
    PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(seen.recognized.size(), 1u);
}

// A calculation and a copy of the same pad run side by side: each request's outcome reaches the
// receivers it was given, or the wrapper's own pair.
TEST(HandwritingRecognizerTest, EachRequestReachesItsOwnReceivers) {
    hw::ModelIndex::OverrideDirectory(std::nullopt);
    // What arrives at the wrapper's own callbacks goes to seen; what arrives at receivers passed
    // with a request goes to own. A mix-up would put an entry in the wrong record.
    Seen seen, own;
    auto w = Wrapper(seen);
    w->Locale = [] { return std::pair<std::string, std::string>("en", "US"); };
    w->Prepare();
    std::string text;
    auto strokes = FixtureStrokes("expression", &text);
    ASSERT_FALSE(strokes.empty());
    w->Recognize(strokes, {[&](const std::string& t) { own.recognized.push_back(t); },
                           [&](const std::string& m) { own.errors.push_back(m); }});
    // Sent while the first request is still unanswered and without receivers, so its error belongs
    // to the wrapper's pair, although the requests before and after it bring their own.
    w->Recognize({});
    w->Recognize({}, {[&](const std::string& t) { own.recognized.push_back(t); },
                      [&](const std::string& m) { own.errors.push_back(m); }});
    // Only the two errors are awaited. The text is checked straight afterwards, so the first
    // request has to be answered before the last.
    ASSERT_TRUE(PumpUntil([&] { return own.errors.size() == 1 && seen.errors.size() == 1; }));
    EXPECT_EQ(own.recognized, std::vector<std::string>{text});
    EXPECT_EQ(own.errors,
              std::vector<std::string>{"It looks like you have selected an empty area."});
    EXPECT_TRUE(seen.recognized.empty());
    EXPECT_EQ(seen.errors,
              std::vector<std::string>{"It looks like you have selected an empty area."});
}

// The five expressions a pad holds most, each written by four hands in the forms people use (a
// flagged or footed 1, open or closed 4, crossed 7, 8 in one stroke or two loops, 9 with a
// straight or curved stem, brackets as arcs), read through the wrapper as the pad's copy does.
TEST(HandwritingRecognizerTest, ReadsTheFiveExpressionsInManyHands) {
    hw::ModelIndex::OverrideDirectory(std::nullopt);
    Seen seen;
    auto w = Wrapper(seen);
    w->Locale = [] { return std::pair<std::string, std::string>("en", "US"); };
    w->Prepare();
    ASSERT_TRUE(w->recognizer);
    // Twenty fixtures, five expressions by four hands, all read by one wrapper prepared once.
    for (const char* name : {"bracket", "quotient", "product", "sum", "digits"}) {
        for (int hand = 1; hand <= 4; ++hand) {
            std::string text;
            auto strokes =
                FixtureStrokes("hands/" + std::string(name) + "-" + std::to_string(hand), &text);
            ASSERT_FALSE(strokes.empty()) << name << hand;
            // Clears the record in place. The wrapper's callbacks refer to this very object, so it
            // cannot be replaced by a new one.
            seen = {};
            w->Recognize(strokes);
            ASSERT_TRUE(
                PumpUntil([&] { return !seen.recognized.empty() || !seen.errors.empty(); }));
            ASSERT_EQ(seen.recognized.size(), 1u) << name << hand;
            EXPECT_EQ(seen.recognized[0], text) << name << "-" << hand;
        }
    }
}

TEST(HandwritingRecognizerTest, NoModelReportsTheModelError) {
    Seen seen;
    auto w = Wrapper(seen);
    // Nothing is served, not even the en-US fallback, so Prepare is left without a model and
    // creates no recognizer.
    w->Lookup = [](const std::string&) { return std::nullopt; };
    w->Prepare();
    EXPECT_FALSE(w->recognizer);
    w->Recognize(
        {ink::Stroke(ink::Ink::Pen(gfx::Color::Black(), 2), ink::StrokePath{0, {{1, 2, 0}}})});
    // Even with no recognizer the error is not reported from inside Recognize, so callers see the
    // same order of events as with a model.
    EXPECT_TRUE(seen.errors.empty());
    ASSERT_TRUE(PumpUntil([&] { return !seen.errors.empty(); }));
    EXPECT_EQ(seen.errors[0], "The handwriting model could not be loaded.");
}

// A start prepares the recognizer without reading the model (a tenth of a second of parsing);
// the first ink reads it. A damaged model is therefore told at the first recognition, not at
// preparation.
TEST(HandwritingRecognizerTest, PreparingReadsNoModelTheFirstInkDoes) {
    namespace fs = std::filesystem;
    core::testing::TempDir dir;
    // These are 11 bytes, as the index below states, so the entry agrees with the file's size
    // although the content is no model.
    std::ofstream(dir.path() / "latin.model") << "not a model";
    std::ofstream(dir.path() / "models.json")
        << R"({"models": [{"id": "latin", "file": "latin.model", "size": 11, "sha256": ")"
        << std::string(64, '0') << R"(", "tags": ["en-US", "en"], "alphabet": "latin.alphabet"}]})";
    // Has to come before Prepare, which looks the tag up in the index found here.
    hw::ModelIndex::OverrideDirectory(dir.path());
    std::vector<std::string> warnings;
    auto previous = core::Log::SetSink([&](core::Log::Level level, std::string_view line) {
        if (level == core::Log::Level::kWarning) warnings.emplace_back(line);
    });
    Seen seen;
    auto w = Wrapper(seen);
    w->Locale = [] { return std::pair<std::string, std::string>("en", "US"); };
    w->Prepare();
    // The index entry alone is enough to create the recognizer.
    EXPECT_TRUE(w->recognizer);
    // The message is evaluated only when the check fails, and then the list has a first element.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    w->Recognize(
        {ink::Stroke(ink::Ink::Pen(gfx::Color::Black(), 2), ink::StrokePath{0, {{1, 2, 0}}})});
    // An expectation and not an assertion, so that after a timeout the sink and the model
    // directory are still put back.
    EXPECT_TRUE(PumpUntil([&] { return !seen.errors.empty(); }));
    core::Log::SetSink(previous);
    hw::ModelIndex::OverrideDirectory(std::nullopt);
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_EQ(seen.errors[0], "The handwriting model could not be loaded.");
    // The log says once that the model is damaged, while the user gets the general message about
    // loading.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace recognition
