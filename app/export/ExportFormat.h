#pragma once

#include <string_view>

namespace exports {

// The tape's export formats, in the order the export menu offers them.
enum class ExportFormat { kPlainText, kMonospacedText, kPdf, kCsv, kImage };

inline constexpr ExportFormat kExportFormats[] = {ExportFormat::kPlainText,
                                                  ExportFormat::kMonospacedText, ExportFormat::kPdf,
                                                  ExportFormat::kCsv, ExportFormat::kImage};

// "txt", "rtf", "pdf", "csv" or "png".
constexpr std::string_view Extension(ExportFormat format) {
    switch (format) {
        case ExportFormat::kPlainText:
            return "txt";
        case ExportFormat::kMonospacedText:
            return "rtf";
        case ExportFormat::kPdf:
            return "pdf";
        case ExportFormat::kCsv:
            return "csv";
        case ExportFormat::kImage:
            return "png";
    }
    return "txt";
}

}  // namespace exports
