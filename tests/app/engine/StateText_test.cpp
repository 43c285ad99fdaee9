#include "app/engine/StateText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine/CalcHistoryCodec.h"
#include "app/engine/Calculator.h"
#include "platform/number/BigInt.h"

namespace engine {
namespace {

// A tape with results, separators, brackets still open and a unary chain on the pending entry.
void Drive(Calculator& calc) {
    calc.RunScript({"_CE", "_1", "_2", "times", "(", "_3", "sqrt", "minus", "_4", ")",    "plus",
                    "_5",  "=",  "_7", "plus",  "(", "_2", "plus", "(",     "_9", "sqrt", "sqr"});
    calc.History.AddSeparator();
}

nlohmann::json Document(const Calculator& calc) {
    nlohmann::json top = nlohmann::json::object();
    calc.Save(top);
    return top;
}

TEST(StateText, WritesWhatTheDocumentDumpsTo) {
    Calculator calc;
    Drive(calc);
    // Texts that need escaping go through the same rules.
    std::string& text0 = calc.History.History.front()->Subitems.front()->Text;
    text0 = "a\"b\\c\n\x01 \xC3\xA9 \xFF";
    std::string record;
    engine::CalcHistoryCodec::AppendText(calc.History, record);
    EXPECT_EQ(record, Document(calc)["history"].dump(-1, ' ', false,
                                                     nlohmann::json::error_handler_t::replace));
    EXPECT_NE(record.find("a\\\"b\\\\c\\n\\u0001 \xC3\xA9 \xEF\xBF\xBD"), std::string::npos);
    // Texts copied as they are and texts escaped or mended, each as a dump writes them.
    for (const char* text : {"\u00d7\u221a\u2212\x7f", "\xF0\x9F\x98\x80", "\xC0\xAF",
                             "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x88", "x\ty", "\"", ""}) {
        text0 = text;
        record.clear();
        engine::CalcHistoryCodec::AppendText(calc.History, record);
        EXPECT_EQ(record, Document(calc)["history"].dump(-1, ' ', false,
                                                         nlohmann::json::error_handler_t::replace))
            << text;
    }

    text0 = "\xC3\xA9";
    const nlohmann::json top = Document(calc);

    nlohmann::json others = {{"varCalc", "withScience"}, {"history", "replaced"}};
    const std::string text = calc.SaveText(others);
    nlohmann::json expected = top;
    expected["varCalc"] = "withScience";
    EXPECT_EQ(nlohmann::json::parse(text), expected);
    EXPECT_EQ(nlohmann::json::parse(calc.SaveText(nlohmann::json::object())), top);
}

// A long tape goes out in pieces of about kPieceBytes that end between lines and add up, in
// order, to the text written whole; a sink that refuses a piece gets no more.
TEST(StateText, WritesTheSameTextInPieces) {
    Calculator calc;
    calc.History.SetZeroLevelLimit(0);
    while (calc.History.ZeroLevelCount < 4000) {
        calc.RunScript({"_1", "_2", "times", "(", "_3", "sqrt", "minus", "_4", ")", "plus"});
    }
    const nlohmann::json others = {{"varCalc", "withScience"}};
    const std::string whole = calc.SaveText(others);
    ASSERT_GT(whole.size(), 2 * StateText::kPieceBytes);
    std::vector<std::string> pieces;
    EXPECT_TRUE(calc.SaveText(others, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    ASSERT_GE(pieces.size(), 3u);
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        joined += pieces[i];
        if (i + 1 == pieces.size()) break;
        EXPECT_GT(pieces[i].size(), StateText::kPieceBytes / 2);
        EXPECT_LT(pieces[i].size(), StateText::kPieceBytes * 3 / 2);
        EXPECT_TRUE(pieces[i].ends_with("]}")) << i;
    }
    EXPECT_EQ(joined, whole);

    // A short tape is one piece.
    Calculator small;
    Drive(small);
    pieces.clear();
    EXPECT_TRUE(small.SaveText(others, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    EXPECT_EQ(pieces, std::vector<std::string>{small.SaveText(others)});

    for (int refused : {1, 2}) {
        int calls = 0;
        EXPECT_FALSE(calc.SaveText(others, [&](std::string_view) { return ++calls < refused; }));
        EXPECT_EQ(calls, refused);
    }
}

// Files written as one document load the same way through the reader, valid or not.
TEST(StateText, ReadsAsTheDocumentRestores) {
    Calculator source;
    Drive(source);
    const nlohmann::json good = Document(source);
    auto with = [&](const char* pointer, nlohmann::json value) {
        nlohmann::json top = good;
        top[nlohmann::json::json_pointer(pointer)] = std::move(value);
        return top;
    };
    // clang-format off
    const std::vector<nlohmann::json> files = {
        good,
        with("/history/history/1/subitems/0/Len", 99),      // a line that does not fit
        with("/history/history/2", 7),                      // a line that is no object
        with("/history/history/0", nlohmann::json::array()),
        with("/history/history", "lines"),                  // no array: lines kept
        with("/history/lastOp/OpKey", "sqrt"),
        with("/history/bracketHistory/Stack", {0}),
        with("/history", nlohmann::json::array()),
        with("/mode", "rad"),
        nlohmann::json::object(),
        nlohmann::json::array({good}),
    };
    // clang-format on
    for (const nlohmann::json& file : files) {
        const std::string text = file.dump();
        Calculator byDocument;
        Drive(byDocument);
        byDocument.RunScript({"_8", "=", "_CE"});
        Calculator byReader;
        Drive(byReader);
        byReader.RunScript({"_8", "=", "_CE"});

        byDocument.Restore(nlohmann::json::parse(text));
        std::optional<StateText> read = StateText::Parse(text);
        ASSERT_TRUE(read.has_value()) << text.substr(0, 80);
        byReader.Restore(*read);
        EXPECT_EQ(Document(byReader), Document(byDocument)) << text.substr(0, 200);
        EXPECT_EQ(byReader.History.ZeroLevelCount, byDocument.History.ZeroLevelCount);
    }
}

// A key seen twice counts once, the last time, as in a document.
TEST(StateText, RepeatedKeysTakeTheLast) {
    Calculator source;
    Drive(source);
    std::string record;
    engine::CalcHistoryCodec::AppendText(source.History, record);
    const std::string text = "{\"history\":" + record + ",\"history\":{\"justRepeated\":true}}";
    std::optional<StateText> read = StateText::Parse(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->Lines.has_value());
    EXPECT_EQ(read->Top, nlohmann::json::parse(text));

    const std::string twice = "{\"history\":{\"history\":[1],\"history\":" +
                              Document(source)["history"]["history"].dump() + "}}";
    read = StateText::Parse(twice);
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(read->Lines.has_value());
    EXPECT_EQ(read->Lines->size(), source.History.History.size());
}

// The reader decodes lines from the parse events alone: every rule of a line's document holds,
// including keys seen twice, skipped keys that hold containers, and fields of the wrong kind.
TEST(StateText, LinesDecodeAsTheirDocumentsDo) {
    const std::string t = R"("Text":"1","isActive":true,"SitType":0,"Hl":false,"Len":0)";
    const std::string token = "{" + t + R"(,"Value":"1p0"})";
    struct Case {
        std::string line;
        bool decodes;
    };
    // clang-format off
    std::vector<Case> cases = {
        {R"({"opKey":"plus","subitems":[)" + token + "]}", true},
        {R"({"opKey":"plus","subitems":[)" + token + R"(],"x":{"opKey":7,"subitems":[1,{"Len":[]}]}})", true},
        {R"({"opKey":7,"opKey":"plus","subitems":[)" + token + "]}", true},
        {R"({"opKey":"plus","opKey":[1],"subitems":[)" + token + "]}", false},
        {R"({"opKey":"plus","subitems":[5],"subitems":[)" + token + "]}", true},
        {R"({"opKey":"plus","subitems":[)" + token + R"(],"subitems":{}})", false},
        {R"({"opKey":"plus","subitems":[[)" + token + "]]}", false},
        {R"({"opKey":"plus","subitems":[{"Text":1,)" + t + R"(,"Text":"x"}]})", true},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Len":1.0}]})", false},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Len":18446744073709551615}]})", false},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Len":-1}]})", false},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Value":null}]})", true},
        {R"({"opKey":"plus","subitems":[{)" + t + "}]}", true},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Value":5}]})", false},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Value":"01p0"}]})", false},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Value":{"v":"1p0"}}]})", false},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Value":"1p0","Value":null}]})", true},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"x":{"Text":5,"Len":[1]}}]})", true},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"SitType":5}]})", false},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"isActive":1}]})", false},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Len":1}]})", false},
        {R"({"opKey":"plus","subitems":[{)" + t + R"(,"Len":1},)" + token + "]}", true},
        {R"({"subitems":[)" + token + "]}", false},
        {R"({"opKey":"plus"})", false},
        {R"({"opKey":"sqrt","subitems":[]})", false},
        {R"({"opKey":"---","subitems":[]})", true},
        {R"({"opKey":"plus","subitems":[],"opKey":null})", false},
        {R"({"opKey":"plus","subitems":[{"Text":"a"},)" + token + "]}", false},
        {"[]", false},
        {"null", false},
    };
    // clang-format on
    // Lines as the writer spells them are read straight from the text; every variation goes to
    // the events and must come out the same.
    auto written = [](const std::string& hl, const std::string& len, const std::string& type,
                      const std::string& text, const std::string& value) {
        return "{\"Hl\":" + hl + ",\"Len\":" + len + ",\"SitType\":" + type + ",\"Text\":" + text +
               value + ",\"isActive\":true}";
    };
    const std::string w = written("false", "0", "0", "\"\"", ",\"Value\":\"3p2\"");
    const std::string line = R"({"opKey":"plus","subitems":[)";
    for (const auto& [l, decodes] : std::vector<std::pair<std::string, bool>>{
             {line + w + "]}", true},
             {line + w + "," + w + "]}", true},
             {R"({"opKey":"---","subitems":[]})", true},
             {R"({"opKey":"sqrt","subitems":[]})", false},
             {line + written("true", "1", "3", "\"(\"", ",\"Value\":\"-1p-1\"") + "," + w + "]}",
              true},
             {line + written("true", "1", "3", "\"(\"", "") + "]}", false},
             {line + written("false", "0", "5", "\"\"", "") + "]}", false},
             {line + written("false", "0", "0", "\"\"", ",\"Value\":\"01p0\"") + "]}", false},
             {line + written("false", "0", "0", "\"\"", ",\"Value\":null") + "]}", true},
             {line + written("false", "0", "0", "\"\"", ",\"Value\":\"nan\"") + "]}", true},
             {line + written("false", "0", "2", "\"\u00d7\"", "") + "]}", true},
             {line + written("false", "0", "2", "\"\\u00d7\"", "") + "]}", true},
             {line + written("false", "12345678901234567890", "0", "\"\"", "") + "]}", false},
             {line + written("false", "123456789012345678", "0", "\"\"", "") + "]}", false},
             {line + written("false", "0.0", "0", "\"\"", "") + "]}", false},
             {line + written("false", "-0", "0", "\"\"", "") + "]}", true},
             {line + written("null", "0", "0", "\"\"", "") + "]}", false},
             {line + written("false", "0", "0", "\"\"", ",\"x\":[1]") + "]}", true},
             {line + w + R"(],"opKey":"="})", true},
             {line + w + R"(] })", true},
         }) {
        cases.push_back({l, decodes});
    }
    Calculator source;
    Drive(source);
    const std::string good = Document(source)["history"]["history"].dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CalcHistoryCodec::DecodeLine(nlohmann::json::parse(c.line)) != nullptr,
                  c.decodes);
        const std::string text =
            R"({"history":{"history":[)" + good.substr(1, good.size() - 2) + "," + c.line + "]}}";
        std::optional<StateText> read = StateText::Parse(text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->Lines.has_value(), c.decodes);

        Calculator byDocument;
        byDocument.Restore(nlohmann::json::parse(text));
        Calculator byReader;
        byReader.Restore(*read);
        EXPECT_EQ(Document(byReader), Document(byDocument));
    }
}

// The fast reader and the library's parser read every text alike: the same verdict, the same keys
// of the same kinds, the same lines.
TEST(StateText, BothParsersReadTheSame) {
    Calculator source;
    Drive(source);
    const std::string file = source.SaveText({{"varCalc", "withScience"}, {"pos", 1.5}});
    using namespace std::string_literals;
    // clang-format off
    std::vector<std::string> texts = {
        file,
        "\t[1, 2 ,3]\r\n",
        R"({"a":1,"a":[2],"b":{"c":null,"c":true}})",
        R"({"a":-0})", R"([-0,0])", R"({"a":-0.0})", R"({"a":-0e1})", R"({"a":0})",
        R"({"a":18446744073709551615})", R"({"a":18446744073709551616})",
        R"({"a":-9223372036854775808})", R"({"a":-9223372036854775809})",
        R"({"a":1e400})", R"({"a":1e-400})", R"({"a":1E+2})", R"({"a":4.9e-324})",
        R"({"a":3.14159265358979323846264338327950288})",
        R"({"a":"\ud800"})", R"({"a":"\udc00"})", R"({"a":"\ud800\u0041"})",
        R"({"a":"\ud83d\ude00"})", R"({"a":"\u00e9\n\u0000\/"})",
        "{\"a\":\"x\x01y\"}", "{\"a\":\"x\0y\"}"s, "{\"a\":\"\xff\"}", "{\"a\":\"\xc0\xaf\"}",
        "{\"a\":\"\xed\xa0\x80\"}", "\xEF\xBB\xBF{}", "{}\0"s, "{}\0x"s, "{}{}", " {} ", "",
        "01", "[1.]", "[.5]", "{\"a\" 1}", "[\"\\x\"]",
        R"({"history":{"history":[{"opKey":"plus","subitems":[],"opKey":"---"}]}})",
        R"([0,-0,12,-12,1.5e3,-2E-2,0.25,12345678901234567890,-9223372036854775808])",
        R"(["a\"b","\u00e9"])", "[\"\u00d7\u221a\u2212 \x7f\"]", "[\"\xf4\x90\x80\x80\"]",
        "[\"\xe0\x9f\xbf\"]", "[\"\xf0\x9f\x98\x80\"]", "[\"\xc3\"]",
        " { \"a\" : [ true , false , null ] , \"b\" : { } , \"c\" : [ ] } ",
        "[truex]", "[nul]", "[1.e5]", "[1e]", "[-]", "[1,]", "{\"a\":1,}", "{\"a\"}", "[1}",
        std::string(300, '[') + std::string(300, ']'),
    };
    // clang-format on
    // Strings are scanned eight bytes at a time: a byte that needs care at every place of a word,
    // after a long plain run, and a string ending at every place.
    for (const char* special :
         {"\\n", "\\\"", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xff", "\xe2\x88"})
        for (int at = 0; at < 18; ++at)
            texts.push_back("[\"" + std::string(at, 'a') + special + "bcdefghijkl\"]");
    for (int at = 0; at < 18; ++at) {
        texts.push_back("[\"" + std::string(at, 'x') + "\"]");
        texts.push_back("[\"" + std::string(at, 'x'));  // the text ends inside the string
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        std::optional<StateText> fast = StateText::Parse(text);
        std::optional<StateText> library = StateText::ParseWithLibrary(text);
        ASSERT_EQ(fast.has_value(), library.has_value());
        if (!fast) continue;
        EXPECT_EQ(fast->Top, library->Top);
        EXPECT_EQ(fast->Top.dump(), library->Top.dump());
        const nlohmann::json f = fast->Top.flatten(), l = library->Top.flatten();
        for (auto it = f.begin(); it != f.end(); ++it)
            EXPECT_EQ(it->type(), l.at(it.key()).type()) << it.key();
        ASSERT_EQ(fast->Lines.has_value(), library->Lines.has_value());
        Calculator a, b;
        a.Restore(*fast);
        b.Restore(*library);
        EXPECT_EQ(Document(a), Document(b));
    }
}

// A file as this code wrote it: a tape of typed numbers, results and functions, and one line of
// numbers of every coding (words and big integers, long and short significands, precisions from
// 1 to 4000 bits, exponents at both ends, nan and infinities). It must load with every value and
// write back to the same bytes, whatever the reader and writer become.
std::filesystem::path FixtureFile() {
    const char* resources = std::getenv("TALLIVO_RESOURCES");
    return std::filesystem::path(resources ? resources : "").parent_path() /
           "tests/fixtures/state/calc_state.json";
}

std::string FixtureNumbersLine(Calculator& calc) {
    using num::BigFloat;
    const long precision = BigFloat::GlobalPrecision();
    // clang-format off
    std::vector<BigFloat> values = {
        BigFloat(12), BigFloat(-7), BigFloat(INT64_MAX), BigFloat(INT64_MIN),
        BigFloat(num::BigInt::Factorial(30)), BigFloat(num::BigInt::Factorial(60)),
        *BigFloat::Parse("0.1"), *BigFloat::Parse("-123456789012345678"),
        *BigFloat::Parse("1234567890123456789"), *BigFloat::Parse("-12345678901234567890.5"),
        BigFloat(2).Sqrt(), -BigFloat::Pi(), BigFloat(1) / BigFloat(3),
        *BigFloat::Parse("1e-300000"), *BigFloat::Parse("-3e315000"),
        BigFloat::NaN(), BigFloat::Infinity(false), BigFloat::Infinity(true), BigFloat(),
    };
    // clang-format on
    for (long bits : {1L, 64L, 65L, 1000L, 4000L}) {
        BigFloat::SetGlobalPrecision(bits);
        values.push_back(BigFloat(3).Sqrt());
        values.push_back(-BigFloat::E() / BigFloat(1000));
    }
    BigFloat::SetGlobalPrecision(precision);
    auto line = std::make_shared<CalcHistory::Item>("plus");
    for (const BigFloat& v : values)
        line->Subitems.push_back(std::make_shared<CalcHistory::Subitem>(v));
    calc.History.History.push_back(line);
    ++calc.History.ZeroLevelCount;
    return calc.SaveText({{"varCalc", "withScience"}, {"scribblePagPage", nullptr}});
}

TEST(StateText, TodaysFileLoadsAndWritesTheSame) {
    if (std::getenv("TALLIVO_WRITE_STATE_FIXTURE") != nullptr) {
        Calculator calc;
        calc.History.SetZeroLevelLimit(0);
        Drive(calc);
        calc.RunScript({"_5",    "=",  "_2", "divide", "_3", "=",    "_9", "_9", "_9",
                        "_9",    "_9", "_9", "_9",     "_9", "_9",   "_9", "_9", "_9",
                        "_9",    "_9", "_9", "_9",     "_9", "_9",   "_9", "_9", "_9",
                        "times", "_7", "=",  "_m+",    "_2", "sqrt", "_m+"});
        std::filesystem::create_directories(FixtureFile().parent_path());
        std::ofstream(FixtureFile(), std::ios::binary) << FixtureNumbersLine(calc);
    }
    std::ifstream in(FixtureFile(), std::ios::binary);
    ASSERT_TRUE(in) << FixtureFile();
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    ASSERT_GT(text.size(), 1000u);
    for (auto parse : {&StateText::Parse, &StateText::ParseWithLibrary}) {
        std::optional<StateText> read = parse(text);
        ASSERT_TRUE(read.has_value());
        ASSERT_TRUE(read->Lines.has_value());
        Calculator calc;
        calc.History.SetZeroLevelLimit(0);
        nlohmann::json others = {{"varCalc", read->Top["varCalc"]},
                                 {"scribblePagPage", read->Top["scribblePagPage"]}};
        calc.Restore(*read);
        EXPECT_EQ(calc.SaveText(others), text);
        // Each number holds exactly the bits of its significand, as it did when written.
        const auto& numbers = calc.History.History.back()->Subitems;
        ASSERT_EQ(numbers.size(), 29u);
        std::vector<long> precisions;
        for (const auto& n : numbers) precisions.push_back(n->Value->Precision());
        const std::vector<long> written = {2,   3,   63,  1,   82,  217,  256,  56,   61,  65,
                                           256, 255, 256, 256, 256, 1,    1,    1,    256, 1,
                                           1,   63,  64,  65,  65,  1000, 1000, 3999, 4000};
        EXPECT_EQ(precisions, written);
        EXPECT_EQ(numbers[10]->Value->Description(), num::BigFloat(2).Sqrt().Description());
    }
}

TEST(StateText, RefusesWhatIsNoJsonOrTooDeep) {
    for (std::string text : {"", "{", "{\"a\":1} x", "[1,]", "{\"history\":{\"history\":[{]}}"}) {
        EXPECT_FALSE(StateText::Parse(text).has_value()) << text;
    }
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') +
               std::string(static_cast<size_t>(depth), ']');
    };
    EXPECT_TRUE(StateText::Parse(nested(StateText::kMaxDepth)).has_value());
    EXPECT_FALSE(StateText::Parse(nested(StateText::kMaxDepth + 1)).has_value());
    const std::string deepLine =
        "{\"history\":{\"history\":[" + nested(StateText::kMaxDepth) + "]}}";
    EXPECT_FALSE(StateText::Parse(deepLine).has_value());
}

}  // namespace
}  // namespace engine
