#include "app/export/ExportFile.h"

#include <system_error>

#include "platform/core/Log.h"

namespace exports {

namespace fs = std::filesystem;

std::optional<fs::path> ExportFile::Write(const fs::path& path, std::string_view bytes,
                                          bool replaceExisting) {
    std::error_code ec;
    // Created as any file the user makes: the user's to share, unlike the program's own data.
    constexpr auto kUser = core::AtomicFile::NewFile::kUser;
    if (replaceExisting) {
        if (core::AtomicFile::Write(path, bytes, &ec, kUser)) return path;
    } else if (auto written = core::AtomicFile::WriteNextFree(path, bytes, &ec, kUser)) {
        return written;
    }
    core::Log::Warning("export not written: " + ec.message());
    return std::nullopt;
}

}  // namespace exports
