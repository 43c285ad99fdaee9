#pragma once

#include <vector>

#include "platform/handwriting/RecognitionCandidate.h"

namespace hw {

// Candidates in rank order; the first is the best reading.
struct RecognitionResult {
    std::vector<RecognitionCandidate> candidates;
};

}  // namespace hw
