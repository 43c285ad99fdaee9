#include "platform/core/ChildEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/platform/core/TempDir.h"

namespace {

bool Has(const core::ChildEnvironment& environment, const std::string& entry) {
    const auto& entries = environment.Entries();
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

bool Names(const core::ChildEnvironment& environment, const std::string& name) {
    return std::any_of(environment.Entries().begin(), environment.Entries().end(),
                       [&](const std::string& entry) { return entry.starts_with(name + "="); });
}

// A variable set for this process alone stays in ours and reaches no program we start, unless
// an override names it; once it holds another value (set since), that value is passed on.
TEST(ChildEnvironment, AVariableSetForThisProcessAloneIsNotPassedOn) {
    core::testing::ScopedEnv own("TALLIVO_CHILD_ENV_TEST_OWN", std::nullopt);
    core::ChildEnvironment::SetForThisProcess("TALLIVO_CHILD_ENV_TEST_OWN", "ours");
    ASSERT_STREQ(std::getenv("TALLIVO_CHILD_ENV_TEST_OWN"), "ours");
    EXPECT_FALSE(Names(core::ChildEnvironment(), "TALLIVO_CHILD_ENV_TEST_OWN"));
    const core::ChildEnvironment::Overrides asked{{"TALLIVO_CHILD_ENV_TEST_OWN", "asked for"}};
    EXPECT_TRUE(Has(core::ChildEnvironment(asked), "TALLIVO_CHILD_ENV_TEST_OWN=asked for"));
    ::setenv("TALLIVO_CHILD_ENV_TEST_OWN", "theirs", 1);
    EXPECT_TRUE(Has(core::ChildEnvironment(), "TALLIVO_CHILD_ENV_TEST_OWN=theirs"));
}

}  // namespace
