#pragma once

#include <string_view>

namespace exports {

// The tape's export formats, in the order the export menu offers them.
enum class ExportFormat { plainText, monospacedText, pdf, csv, image };

inline constexpr ExportFormat kExportFormats[] = {ExportFormat::plainText,
                                                  ExportFormat::monospacedText, ExportFormat::pdf,
                                                  ExportFormat::csv, ExportFormat::image};

// "txt", "rtf", "pdf", "csv" or "png".
constexpr std::string_view Extension(ExportFormat format) {
    switch (format) {
        case ExportFormat::plainText:
            return "txt";
        case ExportFormat::monospacedText:
            return "rtf";
        case ExportFormat::pdf:
            return "pdf";
        case ExportFormat::csv:
            return "csv";
        case ExportFormat::image:
            return "png";
    }
    return "txt";
}

}  // namespace exports
