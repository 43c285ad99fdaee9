#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/export/ExportFormat.h"
#include "app/export/ExportOptions.h"

namespace engine {
class Calculator;
}

namespace exports {

class Exporter;

// The export step of the tape's export menu: one file of the tape in a format.
class TapeExport {
  public:
    // The file's path, or nullopt when no file was made (the menu then reports the failure).
    static std::optional<std::filesystem::path> Export(ExportFormat format,
                                                       const engine::Calculator& calculator,
                                                       const ExportOptions& options = {});
    // A fresh exporter of the format.
    static std::unique_ptr<Exporter> MakeExporter(ExportFormat format,
                                                  const ExportOptions& options = {});
};

}  // namespace exports
