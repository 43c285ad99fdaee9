#include "app/export/ExportFile.h"

#include <system_error>

#include "platform/core/Log.h"

namespace exports {

namespace fs = std::filesystem;

std::optional<fs::path> ExportFile::Write(const fs::path& path, std::string_view bytes,
                                          bool replaceExisting) {
    std::error_code ec;
    if (replaceExisting) {
        if (core::AtomicFile::Write(path, bytes, &ec)) return path;
    } else if (auto written = core::AtomicFile::WriteNextFree(path, bytes, &ec)) {
        return written;
    }
    core::Log::Warning("export not written: " + ec.message());
    return std::nullopt;
}

}  // namespace exports
