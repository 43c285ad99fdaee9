#pragma once

// Usage: auto dir = core::Paths::Documents(); if (dir) WriteFile(*dir / "calc_state", ...);
// Every folder is created on first use. Without TALLIVO_HOME they follow the XDG base and user
// directories; with TALLIVO_HOME=H everything lives under H:
//   Config()        $XDG_CONFIG_HOME/tallivo          H/config/tallivo
//   Data()          $XDG_DATA_HOME/tallivo            H/data/tallivo
//   Documents()     $XDG_DATA_HOME/tallivo/Documents  H/data/tallivo/Documents
//   Group(id)       $XDG_DATA_HOME/<id>               H/data/<id>
//   Applications()  $XDG_DATA_HOME/applications       H/data/applications
//   UserDocuments() $XDG_DOCUMENTS_DIR (~/Documents)  H/Documents
//   UserPictures()  $XDG_PICTURES_DIR (~/Pictures)    H/Pictures
//   Runtime()       $XDG_RUNTIME_DIR (must exist)     H/run (made owner-only)
//   Cache()         $XDG_CACHE_HOME/tallivo           H/cache/tallivo

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace core {

class Paths {
  public:
    static constexpr std::string_view kAppFolder = "tallivo";

    // nullopt when the location cannot be determined (no home folder) or created; `error` then
    // says why when given.
    static std::optional<std::filesystem::path> Config(std::error_code* error = nullptr);
    static std::optional<std::filesystem::path> Data(std::error_code* error = nullptr);
    // The application's own documents folder (the state file lives here).
    static std::optional<std::filesystem::path> Documents(std::error_code* error = nullptr);
    // The shared folder of an app group. Only letters, digits, ".", "-" and "_" are accepted in
    // the id (never a path of its own).
    static std::optional<std::filesystem::path> Group(std::string_view groupId,
                                                      std::error_code* error = nullptr);
    // The user's desktop entries (an entry here overrides an installed one of the same name).
    static std::optional<std::filesystem::path> Applications(std::error_code* error = nullptr);
    // The user's documents and pictures folders (exports, saved images).
    static std::optional<std::filesystem::path> UserDocuments(std::error_code* error = nullptr);
    static std::optional<std::filesystem::path> UserPictures(std::error_code* error = nullptr);
    // Where the pictures folder is, without making it.
    static std::optional<std::filesystem::path> UserPicturesLocation();
    // Files that may be lost at any time (mail drafts, print jobs).
    static std::optional<std::filesystem::path> Cache(std::error_code* error = nullptr);
    // The user's private folder for sockets and other files that live as long as the session.
    static std::optional<std::filesystem::path> Runtime(std::error_code* error = nullptr);
};

}  // namespace core
