/*
 * Turns the calculator's tape into one file of the requested format. A new exporter is made for
 * each call, opened, filled by the calculator's history and then finished, and what the finishing
 * step returns is the result. Nothing is kept between calls.
 */
#include "app/export/TapeExport.h"

#include "app/engine/Calculator.h"
#include "app/export/ExporterCSV.h"
#include "app/export/ExporterImage.h"
#include "app/export/ExporterPDF.h"

namespace exports {

std::unique_ptr<Exporter> TapeExport::MakeExporter(ExportFormat format,
                                                   const ExportOptions& options) {
    switch (format) {
        case ExportFormat::kPlainText:
            return std::make_unique<ExporterPlaintext>(options);
        case ExportFormat::kMonospacedText:
            return std::make_unique<ExporterRTF>(options);
        case ExportFormat::kPdf:
            return std::make_unique<ExporterPDF>(options);
        case ExportFormat::kCsv:
            return std::make_unique<ExporterCSV>(options);
        case ExportFormat::kImage:
            return std::make_unique<ExporterImage>(options);
    }
    return nullptr;
}

std::optional<std::filesystem::path> TapeExport::Export(ExportFormat format,
                                                        const engine::Calculator& calculator,
                                                        const ExportOptions& options) {
    std::unique_ptr<Exporter> exporter = MakeExporter(format, options);
    // The exporter's type, not the format value, picks the opening step, so a class derived from
    // ExporterPDF would take this branch too.
    if (auto* pdf = dynamic_cast<ExporterPDF*>(exporter.get())) {
        // The PDF starts with its header lines and the opening rule instead of Begin.
        pdf->BuildHeaderLines();
        pdf->WriteLine(ExporterPDF::RuleRow(), false);
    } else if (!exporter->Begin()) {
        return std::nullopt;
    }
    // The opening lines must be out by now: the history writes into the same exporter, with the
    // calculator's Display passed along.
    calculator.History.ExportTo(*exporter, calculator.Display);
    return exporter->Finish(Extension(format));
}

}  // namespace exports
