#pragma once

#include <string>

namespace hw {

struct RecognitionCandidate {
    std::string text;  // lines joined with "\n", words with " "
    double score = 0;  // higher is better
};

}  // namespace hw
