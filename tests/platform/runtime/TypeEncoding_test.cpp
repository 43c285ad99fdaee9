/*
 * Checks the runtime's textual type encodings and the calls that rest on them. An encoding gives a
 * size and alignment, and a signature is a return encoding plus argument encodings, from which an
 * Invocation is prepared. A call then sets its selector and arguments, is invoked on a target, and
 * only after that is asked for its result.
 */
#include "platform/runtime/TypeEncoding.h"

#include <gtest/gtest.h>

#include "platform/runtime/Bridged.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Invocation.h"

namespace {

// Fields are placed as in C. In {X=cd} the d moves up to offset 8 and ends at 16; {X=ic} ends at 5
// and is padded to 8, a multiple of its alignment. The whole string must be one type, so "qq"
// fails although q is valid, and v has a size alone but not as a field.
TEST(TypeEncoding, SizesFollowTheCompilersLayout) {
    struct Case {
        const char* encoding;
        std::optional<rt::SizeAndAlignment> expected;
    };
    const Case cases[] = {
        {"c", rt::SizeAndAlignment{1, 1}},
        {"B", rt::SizeAndAlignment{1, 1}},
        {"S", rt::SizeAndAlignment{2, 2}},
        {"i", rt::SizeAndAlignment{4, 4}},
        {"f", rt::SizeAndAlignment{4, 4}},
        {"q", rt::SizeAndAlignment{8, 8}},
        {"d", rt::SizeAndAlignment{8, 8}},
        {"@", rt::SizeAndAlignment{8, 8}},
        {":", rt::SizeAndAlignment{8, 8}},
        {"^v", rt::SizeAndAlignment{8, 8}},
        {"v", rt::SizeAndAlignment{0, 1}},
        {"[4s]", rt::SizeAndAlignment{8, 2}},
        {"{X=cd}", rt::SizeAndAlignment{16, 8}},
        {"{X=ci}", rt::SizeAndAlignment{8, 4}},
        {"{X=ic}", rt::SizeAndAlignment{8, 4}},
        {"{X={Y=cc}s}", rt::SizeAndAlignment{4, 2}},
        // Not one well-formed type.
        {"", std::nullopt},
        {"qq", std::nullopt},
        {"{X}", std::nullopt},
        {"{X=d", std::nullopt},
        {"^", std::nullopt},
        {"[s]", std::nullopt},
        {"x", std::nullopt},
        {"{X=v}", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::GetSizeAndAlignment(c.encoding), c.expected) << c.encoding;
}

template <class T>
void ExpectEncodingFits() {
    const auto size = rt::GetSizeAndAlignment(rt::TypeEncoding<T>::kText);
    // In a helper, ASSERT returns from the helper alone, so one bad type does not keep the caller
    // from checking the others.
    ASSERT_TRUE(size) << rt::TypeEncoding<T>::kText;
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(*size, (rt::SizeAndAlignment{sizeof(T), alignof(T)})) << rt::TypeEncoding<T>::kText;
}

// Catches a struct whose size or alignment has drifted from its kText. Swapping two fields of the
// same type would go unnoticed here.
TEST(TypeEncoding, EveryRawTypesEncodingSizesItExactly) {
    ExpectEncodingFits<int8_t>();
    ExpectEncodingFits<uint16_t>();
    ExpectEncodingFits<int32_t>();
    ExpectEncodingFits<uint64_t>();
    ExpectEncodingFits<float>();
    ExpectEncodingFits<double>();
    ExpectEncodingFits<bool>();
    ExpectEncodingFits<gfx::Point>();
    ExpectEncodingFits<gfx::Size>();
    ExpectEncodingFits<gfx::Rect>();
    ExpectEncodingFits<gfx::Insets>();
    ExpectEncodingFits<rt::Vector>();
    ExpectEncodingFits<rt::Offset>();
    ExpectEncodingFits<rt::AffineTransform>();
    ExpectEncodingFits<rt::Transform3D>();
}

TEST(Invocation, RunsAMemberWithArgumentsAndGivesItsResult) {
    rt::Class& cls = rt::Class::Define("Adder", &rt::Class::Root(), [](const rt::Class& c) {
        return std::make_shared<rt::Object>(c);
    });
    // Returns q and takes q and i. The handler gets the target separately, so args[0] is the first
    // declared argument, and each As must match its encoding.
    cls.AddMethod("add:to:", rt::Signature{"q", {"q", "i"}},
                  [](const rt::ObjectPtr&, const std::vector<rt::Slot>& args) {
                      return rt::Slot::Of(args[0].As<int64_t>() + args[1].As<int32_t>());
                  });
    auto adder = rt::ClassFromString("Adder");
    ASSERT_TRUE(adder);
    // The signature is asked of the class object itself, as alloc is sent to the class and not to
    // an instance.
    auto alloc =
        rt::Invocation::WithMethodSignature(*adder->MethodSignature(rt::Selector("alloc")));
    alloc->SetSelector(rt::Selector("alloc"));
    alloc->InvokeWithTarget(adder);
    rt::ObjectPtr object = alloc->ReturnedObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->ClassName(), "Adder");
    EXPECT_FALSE(adder->RespondsTo(rt::Selector("add:to:")));  // a member of instances only

    const rt::Selector add("add:to:");
    auto call = rt::Invocation::WithMethodSignature(*object->MethodSignature(add));
    // The target and the selector take places 0 and 1, so the two declared arguments sit at 2 and
    // 3.
    ASSERT_EQ(call->MethodSignature().NumberOfArguments(), 4u);
    call->SetSelector(add);
    const int64_t a = 40;
    const int32_t b = 2;
    call->SetArgument(&a, sizeof a, 2);
    call->SetArgument(&b, sizeof b, 3);
    call->SetArgument(&a, sizeof a, 4);  // past the last argument: ignored
    call->InvokeWithTarget(object);
    int64_t sum = 0;
    // No size is passed, so the variable must be as wide as the return type, here 8 bytes for q.
    call->GetReturnValue(&sum);
    EXPECT_EQ(sum, 42);

    // A value shorter than the argument is zero-filled, never read past its end.
    const int8_t small = 5;
    // Only argument 2 is replaced. The call still holds 2 in argument 3 from before, so the second
    // run gives 5 + 2 = 7.
    call->SetArgument(&small, sizeof small, 2);
    call->InvokeWithTarget(object);
    call->GetReturnValue(&sum);
    EXPECT_EQ(sum, 7);
}

// Covers both places a type can stand: an unsizable return type, then an unsizable argument.
// Either one yields no invocation at all.
TEST(Invocation, ASignatureWithAnUnknownTypeCannotBePrepared) {
    EXPECT_FALSE(rt::Invocation::WithMethodSignature(rt::Signature{"{Opaque}", {}}));
    EXPECT_FALSE(rt::Invocation::WithMethodSignature(rt::Signature{"v", {"?"}}));
}

TEST(Classes, TheRuntimesOwnClassesAreFoundByName) {
    for (const char* name : {"Object", "Value", "Error", "String", "Array", "Dictionary", "Data",
                             "Date", "DecimalNumber", "URL"}) {
        auto cls = rt::ClassFromString(name);
        ASSERT_TRUE(cls) << name;
        EXPECT_EQ(cls->Name(), name);
        // Asked of the class object, which answers to description itself, unlike add:to: above.
        EXPECT_TRUE(cls->RespondsTo(rt::Selector("description"))) << name;
    }
    EXPECT_FALSE(rt::ClassFromString("NoSuchClass"));
    // A wrapped std::string acts as a runtime object: it descends from the root class, and its
    // description is the same UTF-8 bytes.
    auto text = rt::Bridged<std::string>::Make("h\xC3\xA9");
    EXPECT_TRUE(text->IsKindOf(rt::Class::Root()));
    EXPECT_EQ(text->Description(), "h\xC3\xA9");
}

}  // namespace
