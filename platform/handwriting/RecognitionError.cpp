/*
 * Pairs an error code with a localized message, passing the English text to Tr as the string to
 * translate.
 */
#include "platform/handwriting/RecognitionError.h"

#include "platform/core/Localization.h"

namespace hw {

RecognitionError RecognitionError::FromCode(int code) {
    const char* text = "The handwriting could not be recognized.";
    switch (code) {
        case kNotYetDownloaded:
            text = "Language model not yet downloaded. Please wait.";
            break;
        case kNoContent:
            text = "It looks like you have selected an empty area.";
            break;
        case kModelUnavailable:
            text = "The handwriting model could not be loaded.";
            break;
        case kTooLarge:
            text = "The selection is too large to recognize.";
            break;
        // An unknown code keeps the general text set at the start and is stored unchanged.
        default:
            break;
    }
    return RecognitionError{code, core::Localization::Tr(text, "Handwriting recognition error")};
}

}  // namespace hw
