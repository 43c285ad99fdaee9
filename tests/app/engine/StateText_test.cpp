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

// The tape's record as files written before its format had a number held it: each line an object
// under "history", its values in the decimal coded form.
nlohmann::json FirstForm(nlohmann::json top) {
    nlohmann::json& record = top["history"];
    nlohmann::json lines = nlohmann::json::array();
    for (const nlohmann::json& line : record["lines"]) {
        nlohmann::json tokens = nlohmann::json::array();
        for (size_t i = 1; i < line.size(); ++i) {
            const nlohmann::json& t = line[i];
            CalcHistoryCodec::TokenFlags f;
            EXPECT_TRUE(CalcHistoryCodec::UnpackFlags(t[0].get<int64_t>(), f));
            nlohmann::json token = {
                {"Hl", f.hl}, {"Len", f.len}, {"SitType", f.type}, {"isActive", f.active}};
            size_t at = 1;
            if (f.hasValue) {
                token["Value"] =
                    num::BigFloat::FromHexCodedText(t[at++].get<std::string>())->CodedText();
            }
            token["Text"] = at < t.size() ? t[at] : nlohmann::json("");
            tokens.push_back(std::move(token));
        }
        lines.push_back({{"opKey", line[0]}, {"subitems", std::move(tokens)}});
    }
    record.erase("lines");
    record.erase("format");
    record["history"] = std::move(lines);
    return top;
}

TEST(StateText, WritesWhatTheDocumentDumpsTo) {
    Calculator calc;
    Drive(calc);
    // Texts that need escaping go through the same rules. A token changes through its line, which
    // then writes it again.
    CalcHistory::Item& line0 = *calc.History.History.front();
    auto setText0 = [&](const std::string& text) {
        line0.UpdateSubitem(0, [&](CalcHistory::Subitem& token) { token.Text = text; });
    };
    setText0("a\"b\\c\n\x01 \xC3\xA9 \xFF");
    std::string record;
    engine::CalcHistoryCodec::AppendText(calc.History, record);
    EXPECT_EQ(record, Document(calc)["history"].dump(-1, ' ', false,
                                                     nlohmann::json::error_handler_t::replace));
    EXPECT_NE(record.find("a\\\"b\\\\c\\n\\u0001 \xC3\xA9 \xEF\xBF\xBD"), std::string::npos);
    // Texts copied as they are and texts escaped or mended, each as a dump writes them.
    for (const char* text : {"\u00d7\u221a\u2212\x7f", "\xF0\x9F\x98\x80", "\xC0\xAF",
                             "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x88", "x\ty", "\"", ""}) {
        setText0(text);
        record.clear();
        engine::CalcHistoryCodec::AppendText(calc.History, record);
        EXPECT_EQ(record, Document(calc)["history"].dump(-1, ' ', false,
                                                         nlohmann::json::error_handler_t::replace))
            << text;
    }

    setText0("\xC3\xA9");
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
    while (calc.History.ZeroLevelCount < 12000) {
        calc.RunScript({"_1", "_2", "times", "(", "_3", "sqrt", "minus", "_4", ")", "plus"});
    }
    const nlohmann::json others = {{"varCalc", "withScience"}};
    const std::string whole = calc.SaveText(others);
    ASSERT_GT(whole.size(), 2 * StateSnapshot::kPieceBytes);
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
        EXPECT_GT(pieces[i].size(), StateSnapshot::kPieceBytes / 2);
        EXPECT_LT(pieces[i].size(), StateSnapshot::kPieceBytes * 3 / 2);
        // At the end of a line: the next piece starts with the comma before the next one.
        EXPECT_TRUE(pieces[i].ends_with("]")) << i;
        EXPECT_TRUE(pieces[i + 1].starts_with(",[")) << i;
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

// Files written as one document load the same way through the reader, valid or not, in either
// form of the tape, and name the same damage: a line that does not decode is left out, the others
// kept.
TEST(StateText, ReadsAsTheDocumentRestores) {
    Calculator source;
    Drive(source);
    const nlohmann::json good = Document(source), old = FirstForm(good);
    ASSERT_GE(good["history"]["lines"].size(), 3u);
    auto with = [](nlohmann::json top, const char* pointer, nlohmann::json value) {
        top[nlohmann::json::json_pointer(pointer)] = std::move(value);
        return top;
    };
    const int64_t lines = static_cast<int64_t>(good["history"]["lines"].size());
    struct Case {
        nlohmann::json file;
        int64_t linesRead;  // -1: the tape as it was
        int64_t dropped;
        bool tape;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {good, lines, 0, false},
        {old, lines, 0, false},
        {with(good, "/history/lines/1/1/0", 5), lines - 1, 1, false},          // no such type
        {with(good, "/history/lines/1/1/0", 99 << 6), lines - 1, 1, false},    // does not fit
        {with(good, "/history/lines/2", 7), lines - 1, 1, false},              // no line
        {with(good, "/history/lines/0", nlohmann::json::object()), lines - 1, 1, false},
        {with(with(good, "/history/lines/0/0", "zz"), "/history/lines/2/1", "x"), lines - 2, 2,
         false},
        {with(good, "/history/lines", "lines"), -1, 0, true},
        {with(good, "/history/format", 3), -1, 0, true},                      // a later form
        {with(old, "/history/history/1/subitems/0/Len", 99), lines - 1, 1, false},
        {with(old, "/history/history/2", 7), lines - 1, 1, false},
        {with(old, "/history/history/0", nlohmann::json::array()), lines - 1, 1, false},
        {with(old, "/history/history", "lines"), -1, 0, true},
        {with(good, "/history/lastOp/OpKey", "sqrt"), lines, 0, false},
        {with(good, "/history/bracketHistory/Stack", {0}), lines, 0, false},
        {with(good, "/history", nlohmann::json::array()), -1, 0, true},
        {with(good, "/mode", "rad"), lines, 0, false},
        {nlohmann::json::object(), -1, 0, false},
        {nlohmann::json::array({good}), -1, 0, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string text = c.file.dump();
        SCOPED_TRACE(text.substr(0, 200));
        Calculator byDocument;
        Drive(byDocument);
        byDocument.RunScript({"_8", "=", "_CE"});
        const int64_t before = byDocument.History.ZeroLevelCount;
        Calculator byReader;
        Drive(byReader);
        byReader.RunScript({"_8", "=", "_CE"});

        const StateDamage documentDamage = byDocument.Restore(nlohmann::json::parse(text));
        std::optional<StateText> read = StateText::Parse(text);
        ASSERT_TRUE(read.has_value());
        const StateDamage readerDamage = byReader.Restore(*read);
        EXPECT_EQ(Document(byReader), Document(byDocument));
        EXPECT_EQ(byReader.History.ZeroLevelCount, c.linesRead < 0 ? before : c.linesRead);
        EXPECT_EQ(byDocument.History.ZeroLevelCount, byReader.History.ZeroLevelCount);
        EXPECT_EQ(readerDamage, documentDamage);
        EXPECT_EQ(readerDamage.droppedLines, c.dropped);
        EXPECT_EQ(readerDamage.tape, c.tape);
    }
    // Both forms hold the same tape.
    Calculator fromOld, fromNew;
    EXPECT_EQ(fromOld.Restore(old), fromNew.Restore(good));
    EXPECT_EQ(Document(fromOld), Document(fromNew));
}

// Each member of the compact record is written every time: one missing, or of another kind, is
// damage like a line that does not decode, and what decodes is kept: the lines above all, also
// when what is gone is the format. The first form's record was never written whole and needs none.
TEST(StateText, EveryMemberOfTheCompactRecordCounts) {
    Calculator source;
    Drive(source);
    // Brackets open on the last line, as a save after typing leaves them.
    source.RunScript({"_C", "_2", "plus", "(", "_3"});
    const nlohmann::json good = Document(source), old = FirstForm(good);
    const int64_t lines = static_cast<int64_t>(good["history"]["lines"].size());
    auto with = [](nlohmann::json top, const char* pointer, nlohmann::json value) {
        top[nlohmann::json::json_pointer(pointer)] = std::move(value);
        return top;
    };
    auto without = [](nlohmann::json top, std::initializer_list<const char*> keys) {
        for (const char* key : keys) top["history"].erase(key);
        return top;
    };
    struct Case {
        const char* name;
        nlohmann::json file;
        int64_t linesRead;  // -1: the tape as it was
        StateDamage damage;
    };
    const std::vector<Case> cases = {
        {"no format", without(good, {"format"}), lines, {.other = true}},
        {"the format as text", with(good, "/history/format", "2"), lines, {.other = true}},
        {"the format as a fraction", with(good, "/history/format", 2.0), lines, {.other = true}},
        {"the format null", with(good, "/history/format", nullptr), lines, {.other = true}},
        {"no format and a line that does not decode",
         with(without(good, {"format"}), "/history/lines/1/1/0", 5),
         lines - 1,
         {.droppedLines = 1, .other = true}},
        {"a first form with a format as text",
         with(old, "/history/format", "1"),
         lines,
         {.other = true}},
        {"no lines", without(good, {"lines"}), -1, {.tape = true}},
        {"no pending entry", without(good, {"lastOp"}), lines, {.pending = true}},
        {"no brackets", without(good, {"bracketHistory"}), lines, {.pending = true}},
        {"no lastWasFinal", without(good, {"lastWasFinal"}), lines, {.pending = true}},
        {"no lastWasEndbracket", without(good, {"lastWasEndbracket"}), lines, {.pending = true}},
        {"no justRepeated", without(good, {"justRepeated"}), lines, {.pending = true}},
        {"the first form without them",
         without(old,
                 {"lastOp", "bracketHistory", "lastWasFinal", "lastWasEndbracket", "justRepeated"}),
         lines,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.file.dump();
        Calculator byDocument;
        Drive(byDocument);
        byDocument.RunScript({"_8", "=", "_CE"});
        const int64_t before = byDocument.History.ZeroLevelCount;
        Calculator byReader;
        Drive(byReader);
        byReader.RunScript({"_8", "=", "_CE"});
        const StateDamage documentDamage = byDocument.Restore(nlohmann::json::parse(text));
        std::optional<StateText> read = StateText::Parse(text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(byReader.Restore(*read), c.damage);
        EXPECT_EQ(documentDamage, c.damage);
        EXPECT_EQ(Document(byReader), Document(byDocument));
        EXPECT_EQ(byReader.History.ZeroLevelCount, c.linesRead < 0 ? before : c.linesRead);
        if (c.linesRead == lines) {
            EXPECT_EQ(Document(byReader)["history"]["lines"], good["history"]["lines"]);
        }
    }
}

// The state file with `"@@"` spelled as `raw` wherever it occurs.
std::string Spelled(const nlohmann::json& file, const std::string& raw) {
    std::string text = file.dump();
    for (size_t at = text.find("\"@@\""); at != std::string::npos; at = text.find("\"@@\"", at))
        text.replace(at, 4, raw);
    return text;
}

// A number beyond the double range, or nesting deeper than kMaxDepth, makes the JSON library
// refuse the whole text. Such a value is left out with the smallest part of the file a restore
// drops whole, the tape's line above all, and everything else is read: the other lines, the
// memory, the display.
TEST(StateText, AValueNoReaderHoldsLeavesOutItsPartAlone) {
    Calculator source;
    Drive(source);
    source.RunScript({"_C", "_4", "_m+", "plus", "(", "_3"});
    const nlohmann::json good =
                             nlohmann::json::parse(source.SaveText({{"varCalc", "withScience"}})),
                         old = FirstForm(good);
    const int64_t lines = static_cast<int64_t>(good["history"]["lines"].size());
    auto with = [](nlohmann::json top, const char* pointer) {
        top[nlohmann::json::json_pointer(pointer)] = "@@";
        return top;
    };
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string digits = std::string(400, '9');
    struct Case {
        const char* name;
        std::string text;
        int64_t linesRead;
        StateDamage damage;
    };
    const StateDamage oneLine = {.droppedLines = 1, .other = true};
    const std::vector<Case> cases = {
        {"a token", Spelled(with(good, "/history/lines/1/1"), "[48,1e400]"), lines - 1, oneLine},
        {"a token's value", Spelled(with(good, "/history/lines/1/1/1"), "-1.8e308"), lines - 1,
         oneLine},
        {"an integer of 400 digits", Spelled(with(good, "/history/lines/2/1/0"), digits), lines - 1,
         oneLine},
        {"nesting inside a line", Spelled(with(good, "/history/lines/0/1"), deep), lines - 1,
         oneLine},
        {"two lines",
         Spelled(with(with(good, "/history/lines/0/1/1"), "/history/lines/2"), "1e999"),
         lines - 2,
         {.droppedLines = 2, .other = true}},
        // Not read as a missing value, which a token of the first form may have.
        {"a value of the first form",
         Spelled(with(old, "/history/history/1/subitems/0/Value"), "1e400"), lines - 1, oneLine},
        {"the memory",
         Spelled(with(good, "/memory/memData/0"), "1e400"),
         lines,
         {.memory = true, .other = true}},
        {"the display",
         Spelled(with(good, "/display/lastResultNumber"), deep),
         lines,
         {.display = true, .other = true}},
        {"the pending entry",
         Spelled(with(good, "/history/lastOp/Value"), "1e400"),
         lines,
         {.pending = true, .other = true}},
        {"a layout key", Spelled(with(good, "/varCalc"), "1e400"), lines, {.other = true}},
        // The largest double and the smallest are read as they are.
        {"in range",
         Spelled(with(with(good, "/varCalc"), "/varTape"), "-1.7976931348623157e308"),
         lines,
         {}},
        {"too small is zero", Spelled(with(good, "/varCalc"), "1e-400"), lines, {}},
    };
    Calculator whole;
    whole.History.SetZeroLevelLimit(0);
    whole.Restore(good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto parse : {&StateText::ParseWithLibrary,
                           +[](std::string_view t) { return StateText::Parse(t); }}) {
            std::optional<StateText> read = parse(c.text);
            ASSERT_TRUE(read.has_value());
            Calculator calc;
            calc.History.SetZeroLevelLimit(0);
            EXPECT_EQ(calc.Restore(*read), c.damage);
            EXPECT_EQ(calc.History.ZeroLevelCount, c.linesRead);
            const nlohmann::json restored = Document(calc), expected = Document(whole);
            if (!c.damage.memory) {
                EXPECT_EQ(restored["memory"], expected["memory"]);
            }
            if (!c.damage.display) {
                EXPECT_EQ(restored["display"], expected["display"]);
            }
            EXPECT_EQ(restored["stack"], expected["stack"]);
        }
    }
    // With nothing to leave it out with, the file is refused as before.
    for (const std::string& text : {std::string("1e400"), std::string("[1e400]"), "[" + deep + "]",
                                    std::string("{\"a\":1e400"), std::string("{\"a\":1e400,}"),
                                    std::string("{\"a\":\"\\ud800\",\"b\":1e400}")}) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_FALSE(StateText::Parse(text).has_value());
        EXPECT_FALSE(StateText::ParseWithLibrary(text).has_value());
    }
}

// What is left out for such a value, spelled as the file spelled the rest.
TEST(StateText, WithoutUnreadableValuesReplacesTheSmallestPart) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    struct Case {
        std::string text;
        std::optional<std::string> readable;
        int64_t leftOut;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {R"({"a":1e400,"b":2})", R"({"a":null,"b":2})", 1},
        {"\xEF\xBB\xBF { \"a\" : [ 1e400 ] ,\n\"b\" : 1 } ", "\xEF\xBB\xBF { \"a\" : null ,\n\"b\" : 1 } ", 1},
        {R"({"history":{"lines":[["",[48,1e400]],["",[48,"1p0"]]],"format":2}})",
         R"({"history":{"lines":[null,["",[48,"1p0"]]],"format":2}})", 1},
        {R"({"history":{"history":[{"opKey":"","subitems":[{"Value":1e999}]}]}})",
         R"({"history":{"history":[null]}})", 1},
        {R"({"history":{"lastOp":{"Value":-1e400},"lines":[[1E+400],[2]]}})",
         R"({"history":{"lastOp":null,"lines":[null,[2]]}})", 2},
        {R"({"hist\u006fry":{"lines":[[1e400],1]},"x":")" + deep + "\"}",
         R"({"hist\u006fry":{"lines":[null,1]},"x":")" + deep + "\"}", 1},
        {R"({"history":[[1e400]],"memory":{"a":[1e400],"b":)" + deep + "}}",
         R"({"history":null,"memory":null})", 2},
        {R"({"a":)" + deep + "}", R"({"a":null})", 1},
        {R"({"a":1.7976931348623157e308,"b":1e-400,"c":18446744073709551616})", std::nullopt, 0},
        {R"({"a":1e400)", std::nullopt, 0},
        {R"({"a":1e400 1})", std::nullopt, 0},
        {R"({"a":"\x",b":1e400})", std::nullopt, 0},
        {R"({"a":"\udc00","b":1e400})", std::nullopt, 0},
        {"{\"a\":\"\xc0\xaf\",\"b\":1e400}", std::nullopt, 0},
        {R"([1e400])", std::nullopt, 0},
        {R"(1e400)", std::nullopt, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        int64_t leftOut = -1;
        EXPECT_EQ(StateText::WithoutUnreadableValues(c.text, leftOut), c.readable);
        if (c.readable) {
            EXPECT_EQ(leftOut, c.leftOut);
        }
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
    EXPECT_FALSE(read->CompactLines.has_value());
    EXPECT_EQ(read->Top, nlohmann::json::parse(text));

    const std::string twice =
        "{\"history\":{\"history\":[1],\"history\":" +
        FirstForm(Document(source))["history"]["history"].dump() +
        ",\"lines\":[1],\"lines\":" + Document(source)["history"]["lines"].dump() + "}}";
    read = StateText::Parse(twice);
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(read->Lines.has_value());
    EXPECT_EQ(read->Lines->lines.size(), source.History.History.size());
    EXPECT_EQ(read->Lines->dropped, 0);
    ASSERT_TRUE(read->CompactLines.has_value());
    EXPECT_EQ(read->CompactLines->lines.size(), source.History.History.size());
    EXPECT_EQ(read->CompactLines->dropped, 0);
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
    const nlohmann::json goodLines = FirstForm(Document(source))["history"]["history"];
    const std::string good = goodLines.dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CalcHistoryCodec::DecodeFirstFormLine(nlohmann::json::parse(c.line)) != nullptr,
                  c.decodes);
        // The line between good ones: it alone is left out when it does not decode.
        const std::string inner = good.substr(1, good.size() - 2);
        const std::string text =
            R"({"history":{"history":[)" + inner + "," + c.line + "," + inner + "]}}";
        std::optional<StateText> read = StateText::Parse(text);
        ASSERT_TRUE(read.has_value());
        ASSERT_TRUE(read->Lines.has_value());
        EXPECT_EQ(read->Lines->lines.size(), 2 * goodLines.size() + (c.decodes ? 1 : 0));
        EXPECT_EQ(read->Lines->dropped, c.decodes ? 0 : 1);

        Calculator byDocument;
        const StateDamage documentDamage = byDocument.Restore(nlohmann::json::parse(text));
        Calculator byReader;
        EXPECT_EQ(byReader.Restore(*read), documentDamage);
        EXPECT_EQ(Document(byReader), Document(byDocument));
    }
}

// The same for the compact form: lines as the writer spells them are read straight from the
// text (and keep it), every variation goes to the events, and both decode as the line's document.
TEST(StateText, CompactLinesDecodeAsTheirDocumentsDo) {
    struct Case {
        std::string line;
        bool decodes;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {R"(["plus",[48,"3p2"]])", true},
        {R"(["plus",[48,"3p2"],[10,"\u00d7"]])", true},
        {R"j(["plus",[48,"3p2"],[10,"×"],[243,"-1224c28bd3d9aac6p-61","("],[48,"3p0"],[3,")"],[3,")"]])j", false},
        {R"j(["plus",[48,"3p2"],[10,"×"],[243,"-1224c28bd3d9aac7p-61","("],[48,"3p0"],[3,")"],[3,")"]])j", true},
        {R"j(["plus",[48,"3p2"],[10,"×"],[371,"-1224c28bd3d9aac7p-61","("],[48,"3p0"],[3,")"],[3,")"]])j", false},
        {R"(["---"])", true},
        {R"([""])", true},
        {R"(["sqrt"])", false},
        {R"(["zz",[48,"3p2"]])", false},
        {R"([7,[48,"3p2"]])", false},
        {R"([])", false},
        {R"({"opKey":"plus","subitems":[]})", false},
        {R"("plus")", false},
        {R"(null)", false},
        {R"(["plus",[16]])", true},                 // active without a value
        {R"(["plus",[32,"3p2"]])", true},           // a value, not active
        {R"(["plus",[48]])", false},                // the value is missing
        {R"(["plus",[48,3]])", false},
        {R"(["plus",[48,"12p3"]])", false},         // an even significand
        {R"(["plus",[48,"3P2"]])", false},
        {R"(["plus",[48,"03p2"]])", false},
        {R"(["plus",[48,"3p2","x","y"]])", false},
        {R"(["plus",[2,"x",5]])", false},
        {R"(["plus",[2,""]])", true},               // an empty text written out
        {R"(["plus",[5]])", false},                 // no such type
        {R"(["plus",[-2]])", false},
        {R"(["plus",[2.0]])", false},
        {R"(["plus",[18446744073709551615]])", false},
        {R"(["plus",[64],[4]])", true},             // Len 1
        {R"(["plus",[64]])", false},                // Len past the end
        {R"(["plus",[48,"3p2"] ])", true},          // spelled with a blank
        {R"(["plus" ,[48,"3p2"]])", true},
        {R"(["plus",[048,"3p2"]])", false},
        {R"(["plus",[48,"3p2"],])", false},         // no JSON: the whole text is refused
        {R"(["plus",["48","3p2"]])", false},
        {R"(["plus",[48,null]])", false},
        {R"(["plus",[]])", false},
        {R"(["plus",{"a":1}])", false},
        {R"(["plus",[[48,"3p2"]]])", false},
        {R"(["plus",[1,"\u0041\n"]])", true},
    };
    // clang-format on
    Calculator source;
    Drive(source);
    const nlohmann::json goodLines = Document(source)["history"]["lines"];
    const std::string inner = goodLines.dump().substr(1, goodLines.dump().size() - 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const nlohmann::json line = nlohmann::json::parse(c.line, nullptr, false);
        if (line.is_discarded()) {
            EXPECT_FALSE(c.decodes);
            EXPECT_FALSE(StateText::Parse("[" + c.line + "]").has_value());
            continue;
        }
        EXPECT_EQ(CalcHistoryCodec::DecodeLine(line) != nullptr, c.decodes);
        const std::string text =
            R"({"history":{"format":2,"lines":[)" + inner + "," + c.line + "," + inner + "]}}";
        for (auto parse : {&StateText::ParseWithLibrary,
                           +[](std::string_view t) { return StateText::Parse(t); }}) {
            std::optional<StateText> read = parse(text);
            ASSERT_TRUE(read.has_value());
            ASSERT_TRUE(read->CompactLines.has_value());
            EXPECT_EQ(read->CompactLines->lines.size(), 2 * goodLines.size() + (c.decodes ? 1 : 0));
            EXPECT_EQ(read->CompactLines->dropped, c.decodes ? 0 : 1);
            Calculator byDocument;
            const StateDamage documentDamage = byDocument.Restore(nlohmann::json::parse(text));
            Calculator byReader;
            EXPECT_EQ(byReader.Restore(*read), documentDamage);
            EXPECT_EQ(Document(byReader), Document(byDocument));
            // Whatever was read writes out as its document dumps.
            std::string record;
            CalcHistoryCodec::AppendText(byReader.History, record);
            EXPECT_EQ(record, Document(byReader)["history"].dump());
        }
    }
}

// A line read as it was written keeps the text it was read from, a view into the file's bytes:
// the first save after a start encodes nothing and writes the same bytes.
TEST(StateText, LinesReadAsWrittenKeepTheirText) {
    Calculator source;
    Drive(source);
    source.RunScript({"_1", "divide", "_3", "="});
    const std::string written = source.SaveText({{"varCalc", "withScience"}});
    auto bytes = std::make_shared<const std::string>(written);
    std::optional<StateText> read = StateText::Parse(bytes);
    ASSERT_TRUE(read.has_value());
    Calculator calc;
    calc.History.SetZeroLevelLimit(0);
    EXPECT_FALSE(calc.Restore(*read).Any());
    ASSERT_EQ(calc.History.History.size(), source.History.History.size());
    for (const auto& line : calc.History.History) {
        const std::string_view kept = line->Saved().text;
        ASSERT_FALSE(kept.empty());
        EXPECT_GE(kept.data(), bytes->data());
        EXPECT_LE(kept.data() + kept.size(), bytes->data() + bytes->size());
    }
    EXPECT_EQ(calc.SaveText({{"varCalc", "withScience"}}), written);
    // A change writes its line again; the others keep their text.
    const char* second = calc.History.History[1]->Saved().text.data();
    calc.RunScript({"plus", "_2", "="});
    EXPECT_EQ(nlohmann::json::parse(calc.SaveText({})), Document(calc));
    EXPECT_EQ(calc.History.History[1]->Saved().text.data(), second);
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
    // Long tapes are read in parts on a few threads: parts that do not meet (a line spelled
    // otherwise, one that does not decode, a text that looks like the start of a line) are read
    // line by line instead.
    Calculator longTape;
    longTape.History.SetZeroLevelLimit(0);
    while (longTape.History.ZeroLevelCount < 3000)
        longTape.RunScript({"_1", "_2", "times", "(", "_3", "sqrt", "minus", "_4", ")", "plus"});
    const std::string longFile = longTape.SaveText({});
    ASSERT_GT(longFile.size(), size_t{512} << 10);
    texts.push_back(longFile);
    for (size_t at : {longFile.size() / 3, longFile.size() / 2, longFile.size() - 300}) {
        const size_t line = longFile.find(",[\"", at) + 1;
        std::string blank = longFile, bad = longFile;
        texts.push_back(blank.insert(line + 1, " "));
        texts.push_back(bad.replace(line + 2, 4, "zzzz"));
    }
    for (size_t k : {size_t{1}, size_t{1500}, size_t{2999}}) {
        longTape.History.History[k]->UpdateSubitem(
            1, [](CalcHistory::Subitem& token) { token.Text = "a,["; });
    }
    texts.push_back(longTape.SaveText({}));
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
        for (auto lines : {&StateText::Lines, &StateText::CompactLines}) {
            ASSERT_EQ(((*fast).*lines).has_value(), ((*library).*lines).has_value());
            if (!((*fast).*lines)) continue;
            EXPECT_EQ(((*fast).*lines)->lines.size(), ((*library).*lines)->lines.size());
            EXPECT_EQ(((*fast).*lines)->dropped, ((*library).*lines)->dropped);
        }
        Calculator a, b;
        a.History.SetZeroLevelLimit(0);
        b.History.SetZeroLevelLimit(0);
        EXPECT_EQ(a.Restore(*fast), b.Restore(*library));
        EXPECT_EQ(Document(a), Document(b));
    }
}

// A file as this code writes it, and the same state as written before the tape's format had a
// number: a tape of typed numbers, results and functions, and one line of numbers of every coding
// (words and big integers, long and short significands, precisions from 1 to 4000 bits,
// exponents at both ends, nan and infinities). Both must load with every value and write the
// first file's bytes, whatever the reader and writer become.
std::filesystem::path FixtureFile(const char* name) {
    const char* resources = std::getenv("TALLIVO_RESOURCES");
    return std::filesystem::path(resources ? resources : "").parent_path() /
           "tests/fixtures/state" / name;
}
constexpr const char* kTodaysFile = "calc_state-format2.json";
constexpr const char* kFirstFormFile = "calc_state.json";

std::string ReadFixture(const char* name) {
    std::ifstream in(FixtureFile(name), std::ios::binary);
    EXPECT_TRUE(in) << FixtureFile(name);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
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
        std::filesystem::create_directories(FixtureFile(kTodaysFile).parent_path());
        std::ofstream(FixtureFile(kTodaysFile), std::ios::binary) << FixtureNumbersLine(calc);
    }
    const std::string today = ReadFixture(kTodaysFile), earlier = ReadFixture(kFirstFormFile);
    ASSERT_GT(today.size(), 1000u);
    ASSERT_GT(earlier.size(), today.size());
    for (const std::string* text : {&today, &earlier}) {
        SCOPED_TRACE(text == &today ? kTodaysFile : kFirstFormFile);
        for (auto parse : {&StateText::ParseWithLibrary,
                           +[](std::string_view t) { return StateText::Parse(t); }}) {
            std::optional<StateText> read = parse(*text);
            ASSERT_TRUE(read.has_value());
            ASSERT_TRUE((text == &today ? read->CompactLines : read->Lines).has_value());
            Calculator calc;
            calc.History.SetZeroLevelLimit(0);
            nlohmann::json others = {{"varCalc", read->Top["varCalc"]},
                                     {"scribblePagPage", read->Top["scribblePagPage"]}};
            EXPECT_FALSE(calc.Restore(*read).Any());
            EXPECT_EQ(calc.SaveText(others), today);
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
    // Nesting that deep inside a line leaves out that line alone.
    const std::string deepLine =
        "{\"history\":{\"history\":[" + nested(StateText::kMaxDepth) + "]}}";
    const std::optional<StateText> read = StateText::Parse(deepLine);
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(read->Lines.has_value());
    EXPECT_EQ(read->Lines->dropped, 1);
    EXPECT_EQ(read->LeftOut, 1);
}

}  // namespace
}  // namespace engine
