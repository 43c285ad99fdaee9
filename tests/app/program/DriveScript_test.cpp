/*
 * Checks the text side of the automation script: how one line becomes a command, and how the
 * clipboard is written back out as a line. The parser returns an optional command and fills an
 * error string through a pointer, so the tests read the two together: a command with no error is
 * success, neither is a line to skip, and an error without a command is a rejection. The list of
 * command names is also held against the command line's usage text, which ties parser and help
 * together. Each test builds its own input and shares no state with the others.
 */
#include "app/program/DriveScript.h"

#include <gtest/gtest.h>

#include "app/program/CommandLine.h"

namespace {

// The accepted rows pin how the rest of a line is split. Quotes keep a name with spaces as one
// argument, while type, text and paste take everything after the command as a single argument. For
// text and paste just one separating space is dropped, so "paste  3.5 " gives " 3.5 " with its
// outer spaces kept. A trailing carriage return is removed, so "quit\r" is plain quit.
TEST(DriveScript, ParsesEveryCommandShape) {
    struct Case {
        const char* line;
        const char* name;  // "" for a skipped line
        std::vector<std::string> args;
    };
    // clang-format off
    const Case ok[] = {
        {"", "", {}},
        {"   # a comment", "", {}},
        {"tap key.base._7", "tap", {"key.base._7"}},
        {"tap \"Display label\"", "tap", {"Display label"}},
        {"longpress \"Display label\"", "longpress", {"Display label"}},
        {"key ctrl+shift+KP_Enter", "key", {"ctrl+shift+KP_Enter"}},
        {"key *", "key", {"*"}},
        {"key numlock", "key", {"numlock"}},
        {"key shift+Home", "key", {"shift+Home"}},
        {"key End", "key", {"End"}},
        {"type 12+3=", "type", {"12+3="}},
        {"type a b", "type", {"a b"}},
        {"text Groceries ../../x \u2713", "text", {"Groceries ../../x \u2713"}},
        {"text  \u65e5\u672c ", "text", {" \u65e5\u672c "}},
        {"paste  3.5 ", "paste", {" 3.5 "}},
        {"drag display 0 300 0.25", "drag", {"display", "0", "300", "0.25"}},
        {"drag2 scribblepad.page -320 0 0.4", "drag2", {"scribblepad.page", "-320", "0", "0.4"}},
        {"swipe \"Display label\" right", "swipe", {"Display label", "right"}},
        {"scroll settings.table 300", "scroll", {"settings.table", "300"}},
        {"scroll settings.table -40.5", "scroll", {"settings.table", "-40.5"}},
        {"scroll scribblepad.page 320 0 0.3", "scroll", {"scribblepad.page", "320", "0", "0.3"}},
        {"pen connect", "pen", {"connect"}},
        {"pen connect Tess 42", "pen", {"connect", "Tess", "42"}},
        {"pen disconnect", "pen", {"disconnect"}},
        {"pen status 2", "pen", {"status", "2"}},
        {"pen button 2", "pen", {"button", "2"}},
        {"pencil doubletap", "pencil", {"doubletap"}},
        {"pencil action palette", "pencil", {"action", "palette"}},
        {"pencil action ignore", "pencil", {"action", "ignore"}},
        {"clipimage \"my sel.png\"", "clipimage", {"my sel.png"}},
        {"wait 0.5", "wait", {"0.5"}},
        {"stroke scribblepad.canvas 0.5 30,110 450,250", "stroke", {"scribblepad.canvas", "0.5", "30,110", "450,250"}},
        {"ink scribblepad.canvas 40 120 400 120 e.json", "ink",
         {"scribblepad.canvas", "40", "120", "400", "120", "e.json"}},
        {"default Theme", "default", {"Theme"}},
        {"default LAMYButton1Action  eraser tool", "default", {"LAMYButton1Action", "eraser tool"}},
        {"resize 800x600", "resize", {"800x600"}},
        {"url sumvio://ui.openmem", "url", {"sumvio://ui.openmem"}},
        {"shot \"my shot.png\"", "shot", {"my shot.png"}},
        {"dump tree.json", "dump", {"tree.json"}},
        {"clipboard", "clipboard", {}},
        {"quit\r", "quit", {}},
    };
    // clang-format on
    for (const Case& c : ok) {
        // A fresh string for each row, so a message from an earlier line cannot be mistaken for
        // this one's.
        std::string error;
        auto command = DriveScript::Parse(c.line, &error);
        EXPECT_TRUE(error.empty()) << c.line << ": " << error;
        // A blank or comment line also yields no command; only the empty error, checked just
        // above, tells it from a rejected line.
        if (std::string(c.name).empty()) {
            EXPECT_FALSE(command) << c.line;
            continue;
        }
        // Must be an ASSERT: the next lines dereference the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(command) << c.line;
        EXPECT_EQ(command->name, c.name);
        EXPECT_EQ(command->args, c.args) << c.line;
    }
    // clang-format off
    const char* bad[] = {
        "frobnicate",       "tap",           "tap a b",         "tap \"open",
        "key",              "key ctrl+",     "key F13",         "key é",
        "type",             "type 1€",       "drag d 1 2",      "drag d 1 x 0.1",
        "drag d 1 2 -1",    "swipe d sideways", "wait",         "wait -1",
        "wait 1,5",         "resize 800",    "resize 0x600",    "url",
        "shot",             "dump a b",      "clipboard now",   "quit please",
        "scroll",           "scroll t",      "scroll t x",      "scroll t 1 2",
        "scroll t 1 2 -1",  "scroll t 1 x 1", "scroll t 1 2 3 4", "text",
        "drag2 d 1 2",      "drag2 d 1 2 -1", "key Pos1",
        "pen",              "pen fly",       "pen connect T 101", "pen connect T -1",
        "pen connect T 5 x", "pen disconnect now", "pen status", "pen status -1",
        "pen status 4294967296", "pen button", "pen button 3", "pen button 0", "pen button 1 2",
        "pencil",           "pencil tap",    "pencil doubletap now", "pencil action", "pencil action pen",
        "pencil action 3",  "clipimage",     "clipimage a b",
        "stroke c 0.5 1,2",  "stroke c -1 1,2 3,4", "stroke c 0.5 1,2 3;4", "stroke c x 1,2 3,4",
        "ink c 1 2 3 f.json", "ink c 1 2 0 4 f.json", "ink c 1 2 a 4 f.json", "default",
    };
    // clang-format on
    for (const char* line : bad) {
        // The rejected rows sit close to accepted ones: "pen connect Tess 42" parses but a last
        // number of 101 or -1 does not, "wait 0.5" parses but "wait 1,5" does not, and 4294967296
        // is one more than 32 unsigned bits can hold.
        std::string error;
        EXPECT_FALSE(DriveScript::Parse(line, &error)) << line;
        // A rejection has to carry a message, since without one it would look just like a skipped
        // line.
        EXPECT_FALSE(error.empty()) << line;
    }
}

TEST(DriveScript, TheUsageDocumentsEveryCommandTheParserTakes) {
    const std::string usage = CommandLine::Usage();
    // Searches only from the script section on, so a match earlier in the usage text does not
    // count. If that phrase disappeared, find would return npos and substr would throw, failing
    // the test.
    const std::string script = usage.substr(usage.find("automation script"));
    for (const std::string& name : DriveScript::CommandNames()) {
        std::string error;
        // The returned command is ignored. A bare name such as "tap" fails for its missing
        // argument, which is fine here; what matters is that the name itself is recognised.
        DriveScript::Parse(name, &error);
        EXPECT_EQ(error.find("unknown command"), std::string::npos) << name;
        // At the start of a help line, or as an alternative on one.
        const bool documented = script.find("\n  " + name + " ") != std::string::npos ||
                                script.find("| " + name + " ") != std::string::npos;
        EXPECT_TRUE(documented) << name;
    }
}

TEST(DriveScript, StrokeDurationAndPointsAreBounded) {
    std::string many = "stroke c 1";
    // Each round adds the four characters " 1,2", giving 10001 points, one over the limit. Cutting
    // the last four characters in the table below leaves exactly 10000, which is accepted, so both
    // sides of the boundary are covered; 600 and 600.5 seconds do the same for the duration.
    for (int i = 0; i < 10001; ++i) many += " 1,2";
    struct Case {
        std::string line;
        std::string error;  // empty: accepted
    } cases[] = {
        {"stroke c 600 1,2 3,4", ""},
        {"stroke c 600.5 1,2 3,4", "stroke: at most 600 seconds"},
        {"stroke scribblepad.canvas 100000000 10,10 20,20", "stroke: at most 600 seconds"},
        {many, "stroke: at most 10000 points"},
        {many.substr(0, many.size() - 4), ""},
    };
    for (const Case& c : cases) {
        std::string error;
        // A command must come back exactly when no error is expected, so one comparison covers
        // accepted and rejected rows.
        EXPECT_EQ(DriveScript::Parse(c.line, &error).has_value(), c.error.empty())
            << c.line.substr(0, 40);
        EXPECT_EQ(error, c.error);
    }
}

// An absent clipboard is the bare word null while text is always quoted, so a clipboard holding
// the word "null" stays distinguishable. Quotes and newlines are escaped, which keeps the output
// on one line: a"b followed by a newline is written as "a\"b\n".
TEST(DriveScript, ClipboardLineIsJson) {
    EXPECT_EQ(DriveScript::ClipboardLine(std::nullopt), "clipboard: null");
    EXPECT_EQ(DriveScript::ClipboardLine("1 234,5"), "clipboard: \"1 234,5\"");
    EXPECT_EQ(DriveScript::ClipboardLine("a\"b\n"), "clipboard: \"a\\\"b\\n\"");
}

}  // namespace
