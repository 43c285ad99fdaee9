/*
 * Wraps views, a hand-made runtime class and plain values in the dynamic wrapper and checks what
 * comes back, which selectors are sent and what is logged. A test starts from an object or a class
 * name, steps along with Member, SetMember and Call, and then forces a result with Resolved or a
 * typed read. The log sink and the trace switch are process-wide, so tests that look at output
 * install a capturing sink, and the fixture switches the trace off and resets the logger
 * afterwards. The closing test leaves the wrapper out and checks the argument conversion by
 * itself.
 */
#include "app/dynamic/Dynamic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dynamic/Logger.h"
#include "app/dynamic/TypeMapping.h"
#include "app/dynamic/ViewObject.h"
#include "platform/core/Log.h"
#include "platform/runtime/Bridged.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Error.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace dynamic {
namespace {

// Every line written to standard output while alive.
class CapturedOutput {
  public:
    // The sink holds `this`, so the object must stay where it was built until the destructor takes
    // the sink out again. Lines of other levels are dropped; the unknown-member warning still ends
    // up in `lines`, so it too arrives at kTrace.
    CapturedOutput() {
        previous_ = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kTrace) lines.emplace_back(line);
        });
    }
    // Puts back whatever sink was active before, so captures may nest as long as they end in
    // reverse order.
    ~CapturedOutput() { core::Log::SetSink(previous_); }
    std::vector<std::string> lines;

  private:
    core::Log::Sink previous_;
};

// Runs the teardown even when an ASSERT leaves a test early, so a test that switched the trace on
// can't pass it on to the next one.
class DynamicTest : public ::testing::Test {
  protected:
    void TearDown() override {
        Dynamic::SetLoggingEnabled(false);
        Logger::ResetForTests();
    }
};

// A class that records the selectors it is sent, for the naming rules.
std::vector<std::string>& Sent() {
    // One list shared by the method handlers and the tests. It outlives a test, so users clear it
    // before counting.
    static std::vector<std::string> sent;
    return sent;
}

// Defines the class on the first call and returns the same one afterwards. Tests call this before
// FromClassName("Recorder"), because the name isn't registered until the static's initialiser has
// run.
rt::Class& Recorder() {
    static rt::Class& cls = []() -> rt::Class& {
        rt::Class& c = rt::Class::Define("Recorder", &rt::Class::Root(), [](const rt::Class& k) {
            return std::make_shared<rt::Object>(k);
        });
        for (const char* selector : {"init", "initWithFrame:", "initWithFrame:style:", "setHidden:",
                                     "setTitle:", "setIs:", "setIsland:"}) {
            // An owned copy, since the handler below captures it and runs long after the loop has
            // ended.
            const std::string name = selector;
            // A selector takes one argument per colon: "init" has none, "initWithFrame:style:" has
            // two.
            const size_t colons = std::count(name.begin(), name.end(), ':');
            std::vector<std::string> args(colons, "@");
            // The frame argument is declared as a struct of four doubles so that a gfx::Rect can
            // be passed by value; the other arguments stay objects.
            if (name.starts_with("initWithFrame")) args[0] = "{Rect={Point=dd}{Size=dd}}";
            c.AddMethod(name, rt::Signature{name.starts_with("init") ? "@" : "v", args},
                        [name](const rt::ObjectPtr& self, const std::vector<rt::Slot>&) {
                            Sent().push_back(name);
                            // Initialisers must hand back the receiver, because that becomes the
                            // result of the construction; setters are declared "v" and return an
                            // empty slot.
                            return name.starts_with("init") ? rt::Slot::Of(self) : rt::Slot{};
                        });
        }
        return c;
    }();
    return cls;
}

// Writes go through the wrapper and are checked on the label itself, then read back through the
// wrapper, so both directions are held against the same state.
TEST_F(DynamicTest, ReadsAndSetsALabelsTextAndHiddenFlagByName) {
    auto label = ui::View::Make<ui::Label>();
    auto dynamic = Dynamic::Make(label);
    dynamic->SetMember("text", std::string("12 + 3"));
    dynamic->SetMember("isHidden", true);
    EXPECT_EQ(label->Text(), "12 + 3");
    EXPECT_TRUE(label->IsHidden());
    EXPECT_EQ(dynamic->Member("text")->AsText(), "12 + 3");
    EXPECT_EQ(dynamic->Member<bool>("isHidden"), true);

    dynamic->SetMember("isHidden", false);
    dynamic->SetMember("text", std::any());  // an absent text empties the label
    EXPECT_FALSE(label->IsHidden());
    EXPECT_EQ(label->Text(), "");
}

// The selector is built from the labels: the first is joined to "initWith" with a capital, later
// ones follow unchanged. So {frame} gives initWithFrame:, {frame, style} gives
// initWithFrame:style:, and no arguments give init.
TEST_F(DynamicTest, AClassCalledWithLabelledArgumentsIsAllocatedAndInitialised) {
    CapturedOutput out;
    Dynamic::SetLoggingEnabled(true);
    auto made = Dynamic::FromClassName("View")->Call({{"frame", gfx::Rect{1, 2, 30, 40}}});
    // The trace is off again before Resolved is called, so the lines expected below show that the
    // construction ran inside Call and wasn't put off until the result was read.
    Dynamic::SetLoggingEnabled(false);
    // A view appears in the runtime inside a ViewObject, so the result has to be cast before the
    // view's own frame can be compared.
    auto object = std::dynamic_pointer_cast<dynamic::ViewObject>(made->Resolved());
    ASSERT_TRUE(object && object->GetView());
    EXPECT_EQ(object->GetView()->Frame(), (gfx::Rect{1, 2, 30, 40}));
    EXPECT_EQ(made->Member<gfx::Rect>("frame"), (gfx::Rect{1, 2, 30, 40}));
    auto sent = [&](const std::string& text) {
        return std::find(out.lines.begin(), out.lines.end(), text) != out.lines.end();
    };
    EXPECT_TRUE(sent(" \u2577\u2023 Call: [View initWithFrame:]"));
    // The extra bar marks nesting: the allocation happens inside the call traced on the line
    // before.
    EXPECT_TRUE(sent(" \u2577   \u2577\u2023 [View alloc]"));

    Recorder();
    Sent().clear();
    Dynamic::FromClassName("Recorder")->Call({});
    // An absent value still counts as an argument: its label "style" shapes the selector.
    Dynamic::FromClassName("Recorder")->Call({{"frame", gfx::Rect{}}, {"style", std::any()}});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"init", "initWithFrame:style:"}));
}

// "isHidden" loses its prefix and becomes setHidden:, while "is" alone and "island" keep theirs
// and give setIs: and setIsland:. The prefix counts only where a new capitalised word follows it.
TEST_F(DynamicTest, SetterNamesFollowTheIsRule) {
    Recorder();
    auto recorder = Dynamic::FromClassName("Recorder")->Call({});
    // Creating the recorder has already sent "init", which would otherwise head the list.
    Sent().clear();
    for (const char* member : {"isHidden", "title", "is", "island"})
        recorder->SetMember(member, true);
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"setHidden:", "setTitle:", "setIs:", "setIsland:"}));
}

TEST_F(DynamicTest, AnUnknownMemberWarnsAndLeavesTheError) {
    CapturedOutput out;
    auto label = Dynamic::Make(ui::View::Make<ui::Label>());
    auto missing = label->Member("noSuchThing");
    EXPECT_FALSE(missing->IsError());  // looked up only when first used
    // Resolving does the lookup. A failure comes back as an error object, not as null, and the
    // wrapper keeps it.
    rt::ObjectPtr resolved = missing->Resolved();
    // The trace is off here, so the warning doesn't depend on that switch. Comparing the whole
    // list also proves it is written once.
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{
                  "WARNING: Trying to access an unrecognized member: Label.noSuchThing"}));
    EXPECT_TRUE(missing->IsError());
    ASSERT_TRUE(missing->Error());
    auto error = std::dynamic_pointer_cast<rt::Error>(resolved);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Domain(), "Invocation");
    EXPECT_EQ(error->Code(), 404);
    EXPECT_EQ(error->LocalizedDescription(), "'Label' doesn't recognize selector 'noSuchThing'");
    // Once failed, later steps do nothing and lookups stay on the error.
    EXPECT_EQ(missing->Member("text"), missing);
    missing->Call({{"", 1}});
    EXPECT_EQ(out.lines.size(), 1u);
    EXPECT_FALSE(missing->Member<int64_t>("tag"));
}

// Nil is a state of its own, apart from a failed lookup: steps on it return the shared empty
// wrapper, reads are absent, and IsError stays false.
TEST_F(DynamicTest, WithoutAnObjectEverythingIsAbsent) {
    EXPECT_EQ(Dynamic::Empty()->Member("text"), Dynamic::Empty());
    // An unknown class still gives a usable wrapper, not a null pointer, so chains need no check
    // in between.
    auto none = Dynamic::FromClassName("NoSuchClass");
    EXPECT_FALSE(none->Object());
    EXPECT_EQ(none->Member("text"), Dynamic::Empty());
    EXPECT_FALSE(none->Call({})->Resolved());
    EXPECT_FALSE(none->AsValue());
    EXPECT_FALSE(none->IsError());
    EXPECT_EQ(none->DebugDescription(), "<nil>");
}

// Which plain types a result can be read as: only those of its exact size and alignment.
TEST_F(DynamicTest, TypedReadsTakeOnlyResultsOfTheirSizeAndAlignment) {
    auto view = ui::View::Make<ui::View>(gfx::Rect{5, 6, 70, 80});
    view->SetTag(7);
    view->SetHidden(true);
    auto d = Dynamic::Make(view);
    // One row per member, one flag per C++ type telling whether a read as that type yields a
    // value.
    struct Row {
        const char* member;
        bool int8, int32, int64, uint64, dbl, flt, boolean, point, rect;
    };
    const Row rows[] = {
        // "q": 8 bytes, 8-aligned; a double or an unsigned has that too.
        {"tag", false, false, true, true, true, false, false, false, false},
        // "{Rect=…}": 32 bytes.
        {"frame", false, false, false, false, false, false, false, false, true},
        // "B": one byte, as a signed char or a bool.
        {"isHidden", true, false, false, false, false, false, true, false, false},
        // "@": an object (the text) is no plain value.
        {"accessibilityIdentifier", false, false, false, false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.member);
        // Having a value means just that the bytes fit. Member<double>("tag") succeeds although
        // the tag is an integer, so callers must pick the type that matches the member.
        EXPECT_EQ(d->Member<int8_t>(r.member).has_value(), r.int8);
        EXPECT_EQ(d->Member<int32_t>(r.member).has_value(), r.int32);
        EXPECT_EQ(d->Member<int64_t>(r.member).has_value(), r.int64);
        EXPECT_EQ(d->Member<uint64_t>(r.member).has_value(), r.uint64);
        EXPECT_EQ(d->Member<double>(r.member).has_value(), r.dbl);
        EXPECT_EQ(d->Member<float>(r.member).has_value(), r.flt);
        EXPECT_EQ(d->Member<bool>(r.member).has_value(), r.boolean);
        EXPECT_EQ(d->Member<gfx::Point>(r.member).has_value(), r.point);
        EXPECT_EQ(d->Member<gfx::Rect>(r.member).has_value(), r.rect);
    }
    EXPECT_EQ(d->Member<int64_t>("tag"), 7);
    EXPECT_EQ(d->Member<gfx::Rect>("frame"), (gfx::Rect{5, 6, 70, 80}));
    EXPECT_EQ(d->Member<bool>("isHidden"), true);

    // Object reads accept only their class; a plain result is no object.
    EXPECT_FALSE(d->Member("tag")->AsObject());
    EXPECT_FALSE(d->Member("tag")->AsText());
    // An identifier that was never set reads as an empty text, not as absent; the array read below
    // fails because the object is of another class.
    EXPECT_EQ(d->Member("accessibilityIdentifier")->AsText(), "");
    EXPECT_FALSE(d->Member("accessibilityIdentifier")->AsArray());

    // The raw result in a value box, with its encoding.
    auto box = d->Member("tag")->AsValue();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->ObjCType(), "q");
    int64_t tag = 0;
    // GetValue writes raw bytes to the pointer, so the target must have the type named by the
    // encoding, here a 64-bit integer for "q".
    box->GetValue(&tag);
    EXPECT_EQ(tag, 7);
    // A box passed as an argument gives its bytes.
    d->Call({});  // no member: nothing happens
    Dynamic::Make(view, "setTag")->Call({{"", box}});
    EXPECT_EQ(view->Tag(), 7);
    // An unnamed argument adds just a colon, so "setTag" with one value is sent as setTag:.
    Dynamic::Make(view, "setTag")->Call({{"", int64_t{9}}});
    EXPECT_EQ(view->Tag(), 9);
}

// The child goes in as a wrapper, yet the parent ends up holding the very same view, so the
// wrapper is unwrapped before the call.
TEST_F(DynamicTest, WrappersPassedAsArgumentsGiveTheirObjects) {
    auto parent = ui::View::Make<ui::View>();
    auto child = ui::View::Make<ui::Label>();
    Dynamic::Make(parent, "addSubview")->Call({{"", Dynamic::Make(child)}});
    ASSERT_EQ(parent->Subviews().size(), 1u);
    EXPECT_EQ(parent->Subviews()[0], child);
    auto superview = Dynamic::Make(child)->Member("superview")->AsObject();
    auto object = std::dynamic_pointer_cast<dynamic::ViewObject>(superview);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetView(), parent);
}

TEST_F(DynamicTest, TheTraceIsWrittenOnlyWhenSwitchedOn) {
    auto label = ui::View::Make<ui::Label>();
    label->SetHidden(true);
    {
        // The inner block ends this capture, and puts the old sink back, before the second one
        // starts.
        CapturedOutput out;
        Dynamic::Make(label)->Member<bool>("isHidden");
        EXPECT_TRUE(out.lines.empty());
    }
    CapturedOutput out;
    Dynamic::SetLoggingEnabled(true);
    EXPECT_TRUE(Invocation::LoggingEnabled());
    auto d = Dynamic::Make(label);
    d->Member<bool>("isHidden");
    std::string top = " \u256D", bottom = " \u2570";
    for (int i = 0; i < 44; ++i) {
        top += "\u2574";
        bottom += "\u2574";
    }
    // `l1` indents by one nesting level and `b1` starts a bulleted line, so `l1 + b1` is a line
    // inside a nested block.
    const std::string l1 = " \u2577  ", b1 = " \u2577\u2023 ";
    const std::string desc = "<Label: frame = (0 0; 0 0)>";
    // Two wrappers take part. The first block is the root, which has no member and creates the
    // child; the second is the child, whose call encloses the indented invocation block.
    // NumberOfArguments is 2 for a getter because the receiver and the selector count, and
    // ReturnLength is 1 because "B" is one byte.
    const std::vector<std::string> expected = {
        top,
        b1 + "# Dynamic",
        b1 + "Object: " + desc,
        b1 + "Member: <nil>",
        b1 + "Get: " + desc + " . isHidden",
        bottom,
        top,
        b1 + "# Dynamic",
        b1 + "Object: " + desc,
        b1 + "Member: isHidden",
        b1 + "Call: [Label isHidden]",
        l1 + top,
        l1 + b1 + "# Invocation",
        l1 + b1 + "[Label isHidden]",
        l1 + b1 + "Selector: isHidden",
        l1 + b1 + "NumberOfArguments: 2",
        l1 + b1 + "ReturnLength: 1",
        l1 + b1 + "ReturnType: B",
        l1 + b1 + "Invoking...",
        l1 + bottom,
    };
    EXPECT_EQ(out.lines, expected);
}

TEST(TypeMapping, EachBridgedKindBecomesItsClass) {
    struct Case {
        std::any value;
        const char* className;  // nullptr: no mapping
        std::string description;
    };
    // Descriptions are the runtime's own: true inside a dictionary reads 1, and 86400 seconds
    // after the epoch is the second of January. A number on its own has no mapping, though the 2
    // inside the array is accepted.
    const std::vector<Case> cases = {
        {std::string("12 + 3"), "String", "12 + 3"},
        {"x", "String", "x"},
        {core::Value::Array{core::Value("a"), core::Value(int64_t{2})}, "Array", "(a, 2)"},
        {core::Value::Dictionary{{"k", core::Value(true)}}, "Dictionary", "{k = 1}"},
        {core::Value::Data{"\x01\xff"}, "Data", "<01ff>"},
        {core::Value("in a value"), "String", "in a value"},
        {rt::Date{std::chrono::seconds(86400)}, "Date", "1970-01-02 00:00:00 +0000"},
        {*num::BigFloat::Parse("2.5"), "DecimalNumber", "2.5"},
        {*core::Url::Parse("tallivo://command.typed?type=C"), "URL",
         "tallivo://command.typed?type=C"},
        {42, nullptr, ""},
        {2.5, nullptr, ""},
        {core::Value(int64_t{3}), nullptr, ""},
        {gfx::Rect{}, nullptr, ""},
        {std::any(), nullptr, ""},
    };
    for (const Case& c : cases) {
        rt::ObjectPtr object = TypeMapping::Convert(c.value);
        if (!c.className) {
            EXPECT_FALSE(object) << c.value.type().name();
            continue;
        }
        // Stops before the null object would be dereferenced below.
        ASSERT_TRUE(object) << c.className;
        EXPECT_EQ(object->ClassName(), c.className);
        EXPECT_EQ(object->Description(), c.description);
    }
}

}  // namespace
}  // namespace dynamic
