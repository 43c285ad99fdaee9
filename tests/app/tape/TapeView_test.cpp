#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tape/ExpressionLabelHist.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "tests/app/tape/TapeTestSupport.h"

namespace tape {
namespace {

using testing::TapeTest;

class TapeViewTest : public TapeTest {};

TEST_F(TapeViewTest, EveryEngineEventShowsOnTheTape) {
    const std::string times = engine::Operations::Symbol("times");
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> rows;  // bottom-up, numbers as "#"
    } cases[] = {
        {"a new line", {"1", "2", "plus"}, {" | #"}},
        {"a token appended", {"1", "2", "plus", "3", "times"}, {" | # + #"}},
        {"a unary prefix inserted at the front", {"9", "sqrt"}, {" | √ #"}},
        {"a bracket group", {"2", "times", "(", "3", "plus", "4", ")"}, {" | # × ( # + # )"}},
        {"the result line", {"2", "plus", "3", "=", "5", "plus"}, {"= | #", " | # + #"}},
        {"the separator after C", {"1", "plus", "1", "=", "_C"}, {" | " + engine::Operations::Symbol("---"), "= | #", " | # + #"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calc().History.ClearTape();
        Calc().RunScript({"_C"});
        Settle();
        Calc().History.ClearTape();
        Settle();
        Press(c.keys);
        Settle();
        ExpectRowsFollowTheHistory();
        std::vector<std::string> rows;
        for (int r = 0; r < tape->NumberOfRows(0) && r < static_cast<int>(c.rows.size()); ++r) {
            rows.push_back(RowShape(r));
        }
        EXPECT_EQ(rows, c.rows);
    }
    (void)times;
}

}  // namespace
}  // namespace tape
