#include "widgets/ShowCommand.h"

namespace widgets {

std::vector<WidgetRequest> ShowCommand::DefaultTiles() {
    using wk::Family;
    auto tile = [](const char* kind, Family f) {
        return WidgetRequest{kind, f, WidgetRequest::DefaultMode(f)};
    };
    return {tile("LastCalculationWidget", Family::kSystemSmall),
            tile("MemoryWidget", Family::kSystemSmall),
            tile("LastCalculationWidget", Family::kAccessoryRectangular),
            tile("LastCalculationWidget", Family::kAccessoryCircular),
            tile("OpenCalcWidget", Family::kAccessoryCircular),
            tile("ClearCalculatorWidget", Family::kAccessoryCircular)};
}

int ShowCommand::Run(std::vector<WidgetRequest>, double, std::optional<bool>, std::string* error) {
    *error = "show: the widget window is not available yet";
    return 1;
}

}  // namespace widgets
