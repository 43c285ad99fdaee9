#pragma once

#include <string>

namespace share {

// What a print job is called and what it holds. The output type is recorded only: lp prints
// every job as general output.
struct PrintInfo {
    enum class OutputType { kGeneral, kPhoto, kGrayscale };

    std::string jobName;
    OutputType outputType = OutputType::kGeneral;
};

}  // namespace share
