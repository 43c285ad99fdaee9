#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace share {

// The user's pictures folder as a photo library that images are added to. Access is granted
// when this process can write into the folder; it is checked anew on every request, with no
// prompt and no stored decision. An image file is copied byte for byte under its own name
// (" (2)" … when taken), never decoded or re-encoded.
class PhotoLibrary {
  public:
    enum class AccessLevel { kAddOnly, kReadWrite };
    // Only kAuthorized and kDenied occur on the desktop.
    enum class AuthorizationStatus { kNotDetermined, kRestricted, kDenied, kAuthorized, kLimited };

    struct CreationRequest {
        std::filesystem::path file;
        static CreationRequest FromImageFile(std::filesystem::path path) {
            return {std::move(path)};
        }
    };

    struct Error {
        int code = 0;  // errno
        std::string domain = "posix";
        // The system's text for the code; none when the file is not a PNG.
        std::optional<std::string> failureReason;
        // "source" and "target" paths.
        std::map<std::string, std::string> info;
    };

    // The callback runs on the main queue.
    static void RequestAuthorization(AccessLevel level,
                                     std::function<void(AuthorizationStatus)> callback);
    // Copies on a worker; the completion runs on the main queue, which holds a background-work
    // token until it has been posted.
    static void PerformChanges(CreationRequest request,
                               std::function<void(bool success, std::optional<Error>)> completion);
    // Where access is changed: the nearest existing folder of the pictures location; none when
    // even that cannot be found.
    static std::optional<std::filesystem::path> SettingsLocation();
};

}  // namespace share
