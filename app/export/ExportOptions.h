#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace exports {

// What one export is made with beside the tape.
struct ExportOptions {
    // The moment of the export: the header's date and the file name.
    std::chrono::system_clock::time_point moment = std::chrono::system_clock::now();
    // Tools and tests: write exactly here, replacing a file that is there. Unset: a new file in
    // the user's documents folder that never replaces one.
    std::optional<std::filesystem::path> outputPath;
};

}  // namespace exports
