#include "app/export/ExportFile.h"

#include <string>
#include <system_error>

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"

namespace exports {

namespace fs = std::filesystem;

namespace {

// Bounded: a folder holding this many exports of one name and second is not one to fill further.
constexpr int kMaxAttempts = 1000;

}  // namespace

std::string_view ExportFile::CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::optional<fs::path> ExportFile::Write(const fs::path& path, std::string_view bytes,
                                          bool replaceExisting) {
    std::error_code ec;
    if (replaceExisting) {
        if (core::AtomicFile::Write(path, bytes, &ec)) return path;
        core::Log::Warning("export not written: " + ec.message());
        return std::nullopt;
    }
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    for (int n = 1; n <= kMaxAttempts; ++n) {
        fs::path target = path;
        if (n > 1) {
            const std::string counter = " (" + std::to_string(n) + ")";
            const size_t room = kMaxNameBytes - std::min(kMaxNameBytes, counter.size() +
                                                                          extension.size());
            target.replace_filename(std::string(CutUtf8(stem, room)) + counter + extension);
        }
        if (core::AtomicFile::WriteNew(target, bytes, &ec)) return target;
        if (ec != std::errc::file_exists) break;
    }
    core::Log::Warning("export not written: " + ec.message());
    return std::nullopt;
}

}  // namespace exports
