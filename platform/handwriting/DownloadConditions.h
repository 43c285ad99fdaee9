#pragma once

namespace hw {

// Accepted for the platform's sake: models ship with the program, so there is nothing to act on.
struct DownloadConditions {
    bool allowsCellularAccess = false;
    bool allowsBackgroundDownloading = false;
};

}  // namespace hw
