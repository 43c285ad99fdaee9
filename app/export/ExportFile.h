#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/core/AtomicFile.h"

namespace exports {

// The one write step of every export.
class ExportFile {
  public:
    // Writes `bytes` whole (temporary file, flush, rename) to `path`. Unless `replaceExisting`,
    // an existing file is never replaced: the name then gets " (2)", " (3)" … before its
    // extension, shortened on a character boundary to stay within 255 bytes. The path written,
    // or nullopt when nothing was written; no partial file is left behind.
    static std::optional<std::filesystem::path> Write(const std::filesystem::path& path,
                                                      std::string_view bytes,
                                                      bool replaceExisting = false);

    static constexpr size_t kMaxNameBytes = core::AtomicFile::kMaxNameBytes;
};

}  // namespace exports
