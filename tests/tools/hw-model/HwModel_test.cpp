#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/handwriting/LoadedModel.h"
#include "tools/hw-model/Evaluation.h"
#include "tools/hw-model/IndependentSet.h"
#include "tools/hw-model/InkGenerator.h"

namespace hwmodel {
namespace {

// A little below what the shipped model reads (its manifest's "independent" figures).
constexpr double kCalculatorFloor = 0.98;
constexpr double kRowFloor = 0.87;

const std::string kResources = std::string(TALLIVO_SOURCE_DIR) + "/resources/handwriting/";

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::shared_ptr<const hw::LoadedModel> ShippedModel() {
    return hw::LoadedModel::FromFiles(kResources + "latin.model", kResources + "latin.alphabet",
                                      kResources + "latin.ngram");
}

InkGenerator Generator() {
    return InkGenerator(*hw::Alphabet::Parse(Read(kResources + "latin.alphabet")));
}

std::string Bytes(const hw::Ink& ink) {
    std::string out;
    for (const auto& s : ink.strokes) {
        out.append(reinterpret_cast<const char*>(s.points.data()),
                   s.points.size() * sizeof(hw::InkPoint));
        out += '|';
    }
    return out;
}

TEST(HwModelTest, GeneratorGivesTheSameBytesForASeed) {
    auto gen = Generator();
    auto make = [&](std::uint64_t seed) {
        Rng rng(seed);
        std::string all;
        for (int i = 0; i < 20; ++i) {
            auto text = i % 2 ? gen.RandomExpression(rng) : gen.RandomWords(rng, {});
            auto line = gen.LineFromText(text, InkGenerator::TrainingStyles()[i % 3], 1.0, rng);
            all += line.Text() + Bytes(line.ink);
        }
        return all;
    };
    EXPECT_EQ(make(7), make(7));
    EXPECT_NE(make(7), make(8));
    Rng a(1), b(1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Next(), b.Next());
}

// The shipped model against the held-out set: the accuracy bars, and the figures its manifest
// records (the evaluation is seeded, so they are reproduced exactly).
TEST(HwModelTest, ShippedModelMeetsTheBarsOnTheHeldOutSet) {
    auto manifest = core::Json::Parse(Read(kResources + "latin.manifest.json"));
    ASSERT_TRUE(manifest);
    const auto& held = (*manifest)["held_out"];
    auto model = ShippedModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(hw::LoadedModel::FileSha256(kResources + "latin.model"),
              (*manifest)["sha256"].get<std::string>());
    EXPECT_EQ(hw::LoadedModel::FileSha256(kResources + "latin.ngram"),
              (*manifest)["context_sha256"].get<std::string>());
    auto gen = Generator();
    auto e = Evaluation::Run(*model, gen, held["seed"].get<std::uint64_t>(), 100, 200);
    std::cout << e.Report();
    EXPECT_GE(e.digitsAndOperators.Grouped(), 0.97);
    EXPECT_GE(e.overall.Grouped(), 0.95);
    for (const auto& [symbol, tally] : e.perSymbol) EXPECT_GE(tally.Grouped(), 0.85) << symbol;
    EXPECT_LE(e.expressionCer, 0.03);

    constexpr double kSame = 1e-9;
    EXPECT_NEAR(e.digitsAndOperators.Grouped(), held["digits_and_operators_grouped"].get<double>(),
                kSame);
    EXPECT_NEAR(e.overall.Grouped(), held["alphabet_grouped"].get<double>(), kSame);
    EXPECT_NEAR(e.expressionCer, held["expression_cer"].get<double>(), kSame);
}

// The shipped model on the fixed independent rows, drawn apart from the training strokes: the
// digits, operators, brackets, "." and "=" as read in their rows, and whole expression rows.
TEST(HwModelTest, ShippedModelReadsTheIndependentSet) {
    auto model = ShippedModel();
    ASSERT_TRUE(model);
    auto set = IndependentSet::Load(std::string(TALLIVO_SOURCE_DIR) +
                                    "/tests/tools/hw-model/independent-set.json");
    ASSERT_TRUE(set);
    ASSERT_GE(set->rows.size(), 200u);
    auto score = set->Run(*model);
    std::cout << score.Report();
    EXPECT_GE(score.calculator.Rate(), kCalculatorFloor);
    EXPECT_GE(score.expressionRows.Rate(), kRowFloor);
}

// Each device's rows of the independent set: every text is written once with a pen and once
// with a mouse, each digit in every form the spline hand knows (8s as an S and back up to the
// start, 9s as a loop and a straight stem, open 4s, footed 1s and one-stroke 5s among them). With
// a pen, nine rows in ten read exactly, 99 characters in 100, and no digit read as another more
// than once in 100 times it is written; with a mouse, the floors below what the shipped model
// reads. The figures are those its manifest records.
TEST(HwModelTest, ShippedModelReadsPenAndMouseRowsOfTheIndependentSet) {
    struct Floor {
        const char* device;
        double rows, characters, confusion;
    } floors[] = {{"pen", 0.90, 0.99, 0.01}, {"mouse", 0.83, 0.97, 0.02}};
    auto model = ShippedModel();
    ASSERT_TRUE(model);
    auto set = IndependentSet::Load(std::string(TALLIVO_SOURCE_DIR) +
                                    "/tests/tools/hw-model/independent-set.json");
    ASSERT_TRUE(set);
    auto score = set->Run(*model);
    auto manifest = core::Json::Parse(Read(kResources + "latin.manifest.json"));
    ASSERT_TRUE(manifest);
    const auto& recorded = (*manifest)["independent"]["per_device"];
    for (const auto& floor : floors) {
        ASSERT_TRUE(score.perDevice.count(floor.device)) << floor.device;
        const auto& d = score.perDevice.at(floor.device);
        EXPECT_GE(d.expressionRows.total, 300u) << floor.device;
        EXPECT_GE(d.expressionRows.Rate(), floor.rows) << floor.device;
        EXPECT_GE(d.calculator.Rate(), floor.characters) << floor.device;
        for (const auto& [pair, rate] : d.ConfusionsAbove(floor.confusion))
            ADD_FAILURE() << floor.device << ": " << pair.first << " read as " << pair.second << " "
                          << 100 * rate << "% of the times written";
        ASSERT_TRUE(recorded.contains(floor.device)) << floor.device;
        EXPECT_NEAR(d.expressionRows.Rate(),
                    recorded[floor.device]["expression_rows_exact"].get<double>(), 1e-9);
        EXPECT_NEAR(d.calculator.Rate(), recorded[floor.device]["calculator_symbols"].get<double>(),
                    1e-9);
    }
}

}  // namespace
}  // namespace hwmodel
