/*
 * Tests the values that layout decisions are made of: properties with their allowed strings,
 * states that map properties to values, and conditions that are matched against a state.
 * Conditions collect accepted values per property and can be nested through a stack of scopes. The
 * last tests go through Layout, which holds a target, an applied and a saved state; Apply moves
 * the target into the applied state, while saving and restoring carry the user's choices between
 * target and saved.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "app/layout/LG.h"
#include "app/layout/LProp.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/PropState.h"

namespace {

using layout::Layout;
using layout::LG;
using layout::LProp;
using layout::PropState;

class LayoutState : public ::testing::Test {
  protected:
    layout::LayoutMachine machine;
};

TEST_F(LayoutState, PropertiesGoByTheirStringValues) {
    // A property is looked up by its string, which may differ from the enumerator: kScribblePad is
    // "closed" and kScribblePadPos is "right". The lookup is case-sensitive, so "Size" finds
    // nothing.
    EXPECT_EQ(layout::LPropFromString("closed"), LProp::kScribblePad);
    EXPECT_EQ(layout::LPropFromString("right"), LProp::kScribblePadPos);
    EXPECT_EQ(layout::LPropFromString("scribblePad"), std::nullopt);
    EXPECT_EQ(layout::LPropFromString("scribblePadPos"), std::nullopt);
    EXPECT_EQ(layout::LPropFromString("Size"), std::nullopt);
    for (LProp p : layout::kAllProps) {
        EXPECT_EQ(layout::LPropFromString(layout::ToString(p)), p);
        // The hash has to equal that of the string, not of the enumerator's number.
        EXPECT_EQ(std::hash<LProp>{}(p), std::hash<std::string>{}(layout::ToString(p)));
        EXPECT_FALSE(layout::AllowedValues(p).empty());
    }
    EXPECT_EQ(layout::AllowedValues().size(), 9u);
    EXPECT_EQ(layout::AllowedValues(LProp::kVarTape),
              (std::vector<std::string>{"above", "aside", "window"}));
}

TEST_F(LayoutState, DescriptionListsPresentPropertiesInSortedOrder) {
    EXPECT_EQ(PropState::Create(false)->Description(),
              "&cboxState:&closed:&dragState:&platform:&posTape:&right:&size:&varCalc:&varTape:");
    // Create(true) makes a state without properties, while Create(false) gives each property an
    // empty string. Set adds a property that is not there yet.
    auto empty = PropState::Create(true);
    EXPECT_EQ(empty->Description(), "");
    empty->Set(LProp::kSize, "ipad");
    empty->Set(LProp::kScribblePad, "open");
    EXPECT_EQ(empty->Description(), "&closed:open&size:ipad");
}

TEST_F(LayoutState, SetIfAllowedTestsTheProperty) {
    auto s = PropState::Create(false);
    s->SetIfAllowed(LProp::kSize, "phone");  // allowed for platform, not size
    EXPECT_EQ(s->Get(LProp::kSize), "");
    s->SetIfAllowed(LProp::kSize, "Ipad");
    EXPECT_EQ(s->Get(LProp::kSize), "");
    // Set does no check against the allowed values, so it takes what SetIfAllowed has just
    // refused.
    s->Set(LProp::kSize, "phone");
    EXPECT_EQ(s->Get(LProp::kSize), "phone");
    // Get returns "" for an absent property as well as for a blank one; Has tells the two apart.
    EXPECT_EQ(PropState::Create(true)->Get(LProp::kSize), "");
}

TEST_F(LayoutState, CopiesAreIndependent) {
    auto a = PropState::Create(false);
    a->Set(LProp::kVarCalc, "noScience");
    auto b = PropState::CreateCopy(*a);
    a->Set(LProp::kVarCalc, "withScience");
    b->Set(LProp::kVarTape, "aside");
    EXPECT_EQ(b->Get(LProp::kVarCalc), "noScience");
    EXPECT_EQ(a->Get(LProp::kVarTape), "");
}

TEST_F(LayoutState, Keys) {
    using P = LProp;
    // A second With on the same property widens its set of accepted values instead of replacing
    // it. Properties and values are both sorted in the key, so the order of the calls does not
    // show.
    EXPECT_EQ(LG::Create(true)
                  .With(P::kVarTape, "window")
                  .With(P::kVarTape, "above")
                  .With(P::kSize, "ipad")
                  .Key(),
              "&size:ipad,&varTape:above,window,");
    EXPECT_EQ(LG::Create(true).With(P::kScribblePad, "open").Key(), "&closed:open,");
    EXPECT_EQ(LG::Create(true).With(P::kVarCalc, "noScience").With(P::kCboxState, "static").Key(),
              "&cboxState:static,&varCalc:noScience,");
    EXPECT_EQ(LG::Create(true).With(P::kVarTape, "aside").Without(P::kVarTape, "aside").Key(),
              "&varTape:");
    EXPECT_EQ(LG::Create(true).Key(), "");
    // Taking a value from a property that has no rule creates no rule. Taking away the last value
    // of an existing rule, as above, leaves an empty set, which is a different condition.
    EXPECT_EQ(LG::Create(true).Without(P::kSize, "ipad").Key(), "");
}

TEST_F(LayoutState, ConditionsBuiltInAnyOrderAreEqual) {
    using P = LProp;
    LG a = LG::Create(true).With(P::kVarCalc, "noScience").With(P::kSize, "ipad");
    LG b = LG::Create(true).With(P::kSize, "ipad").With(P::kVarCalc, "noScience");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<LG>{}(a), std::hash<LG>{}(b));
}

TEST_F(LayoutState, AllExceptAndRemoveAll) {
    using P = LProp;
    EXPECT_EQ(LG::Create(true).AllExcept(P::kVarTape, {"aside"}).Key(), "&varTape:above,window,");
    // Earlier values stay unless listed.
    EXPECT_EQ(LG::Create(true).With(P::kVarTape, "bogus").AllExcept(P::kVarTape, {"aside"}).Key(),
              "&varTape:above,bogus,window,");
    EXPECT_EQ(LG::Create(true).RemoveAll(P::kSize, {"ipad"}).Key(), "");
}

TEST_F(LayoutState, MatchesTable) {
    using P = LProp;
    auto none = PropState::Create(true);
    auto blank = PropState::Create(false);
    auto phone = PropState::Create(false);
    phone->Set(P::kSize, "iphone");
    phone->Set(P::kVarTape, "above");
    auto tablet = PropState::CreateCopy(*phone);
    tablet->Set(P::kSize, "ipad");
    auto sizeOnly = PropState::Create(true);
    sizeOnly->Set(P::kSize, "ipad");

    struct Case {
        const char* name;
        LG condition;
        // One entry per state, in the order of the states vector below.
        std::vector<bool> expected;  // none, blank, phone, tablet, sizeOnly
    };
    // Each property with a rule must be present in the state and hold one of the accepted values.
    // Hence "two properties" fails for sizeOnly, which has no varTape, and an emptied set matches
    // no state here. The empty string counts as a value: it matches blank, where size is "", but
    // not none, where size is absent.
    std::vector<Case> cases = {
        {"no rules", LG::Create(true), {true, true, true, true, true}},
        {"ipad", LG::Create(true).With(P::kSize, "ipad"), {false, false, false, true, true}},
        {"both sizes",
         LG::Create(true).With(P::kSize, "ipad").With(P::kSize, "iphone"),
         {false, false, true, true, true}},
        {"emptied set",
         LG::Create(true).With(P::kSize, "ipad").Without(P::kSize, "ipad"),
         {false, false, false, false, false}},
        {"two properties",
         LG::Create(true).With(P::kSize, "ipad").With(P::kVarTape, "above"),
         {false, false, false, true, false}},
        {"empty string value",
         LG::Create(true).With(P::kSize, ""),
         {false, true, false, false, false}},
    };
    std::vector<std::shared_ptr<PropState>> states = {none, blank, phone, tablet, sizeOnly};
    for (const Case& c : cases) {
        for (size_t i = 0; i < states.size(); ++i) {
            EXPECT_EQ(c.condition.Matches(*states[i]), c.expected[i]) << c.name << " state " << i;
        }
    }
}

TEST_F(LayoutState, NestedScopesInheritAndUnwind) {
    using P = LProp;
    std::string inner, widened;
    // Create(false) starts from the condition on top of the scope stack, so the inner keys contain
    // varCalc although only the outer scope names it.
    LG::Create(false).With(P::kVarCalc, "noScience").Scope([&] {
        LG::Create(false).With(P::kSize, "ipad").Scope([&] { inner = LG::Create(false).Key(); });
        LG::Create(false).With(P::kVarTape, "above").Scope([&] {
            widened = LG::Create(false).With(P::kVarTape, "window").Key();
        });
    });
    EXPECT_EQ(inner, "&size:ipad,&varCalc:noScience,");
    EXPECT_EQ(widened, "&varCalc:noScience,&varTape:above,window,");
    EXPECT_EQ(LG::Stack().size(), 1u);
    EXPECT_EQ(LG::Create(false).Key(), "");

    // An exception leaves the stack at its base too; Pop never goes below it.
    EXPECT_THROW(LG::Create(true).With(P::kSize, "ipad").Scope([] { throw 1; }), int);
    EXPECT_EQ(LG::Stack().size(), 1u);
    LG::Pop();
    EXPECT_EQ(LG::Stack().size(), 1u);
    // Push without Scope stays in force until a matching Pop, so the key is checked on both sides
    // of it.
    LG::Create(true).With(P::kSize, "ipad").Push();
    EXPECT_EQ(LG::Create(false).Key(), "&size:ipad,");
    LG::Pop();
    EXPECT_EQ(LG::Create(false).Key(), "");
}

TEST_F(LayoutState, SaveAndRestoreUserChoices) {
    using P = LProp;
    // The test reads both states through references, so saving and restoring have to change these
    // objects in place.
    auto& target = *Layout::Target();
    auto& saved = *Layout::Saved();

    // Two saves: only the second set stays.
    target.Set(P::kVarCalc, "noScience");
    Layout::SaveUserProps();
    target.Set(P::kVarCalc, "withScience");
    target.Set(P::kScribblePad, "open");
    Layout::SaveUserProps();
    EXPECT_EQ(saved.Description(), "&closed:open&varCalc:withScience&varTape:");

    // A saved "" or a value outside the list leaves the target as it is; Saved empties anyway.
    target.Set(P::kVarCalc, "noScience");
    target.Set(P::kVarTape, "aside");
    target.Set(P::kScribblePad, "closed");
    saved.Set(P::kScribblePad, "ajar");
    // Only varCalc comes back: varTape was saved as "" and "ajar" is not an allowed value for the
    // pad.
    Layout::RestoreUserProps();
    EXPECT_EQ(target.Get(P::kVarCalc), "withScience");
    EXPECT_EQ(target.Get(P::kVarTape), "aside");
    EXPECT_EQ(target.Get(P::kScribblePad), "closed");
    EXPECT_TRUE(saved.IsEmpty());

    // A target without varTape saves "" for it.
    auto missing = PropState::Create(true);
    missing->Set(P::kVarCalc, "noScience");
    *Layout::Target() = *missing;
    Layout::SaveUserProps();
    EXPECT_TRUE(saved.Has(P::kVarTape));
    EXPECT_EQ(saved.Get(P::kVarTape), "");
    Layout::RestoreUserProps();
    // Restoring the saved "" does not add the missing property to the target.
    EXPECT_FALSE(Layout::Target()->Has(P::kVarTape));
    EXPECT_TRUE(saved.IsEmpty());
}

TEST_F(LayoutState, StatesAreMadeOnFirstUseAndAppliedIsReplaced) {
    auto target = Layout::Target();
    auto applied = Layout::Applied();
    EXPECT_EQ(target->Description(), PropState::Create(false)->Description());
    target->Set(LProp::kSize, "ipad");
    Layout::Apply();
    // Apply keeps the target object but puts a new one in place of the applied state. A handle
    // taken earlier still shows the old values, here a blank size.
    EXPECT_EQ(Layout::Target(), target);
    EXPECT_NE(Layout::Applied(), applied);
    EXPECT_EQ(Layout::Applied()->Get(LProp::kSize), "ipad");
    EXPECT_EQ(applied->Get(LProp::kSize), "");
}

}  // namespace
