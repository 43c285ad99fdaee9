#pragma once

#include <string>

namespace hw {

struct RecognitionError {
    static constexpr int kNotYetDownloaded = 9;   // kept for callers; nothing here downloads
    static constexpr int kNoContent = 13;         // an empty ink, or one with no character
    static constexpr int kModelUnavailable = 20;  // missing, damaged or failing model
    static constexpr int kTooLarge = 21;          // more points or strokes than allowed

    int code = 0;
    std::string description;  // localized

    static RecognitionError FromCode(int code);
};

}  // namespace hw
