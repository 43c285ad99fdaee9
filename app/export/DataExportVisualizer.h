#pragma once

#include "app/export/ExportVisualizer.h"

namespace exports {

// The calculation tape's visualizer: its five formats, each file made by the tape export.
class DataExportVisualizer : public ExportVisualizer {
  public:
    // An image export holds at most this many recorded lines.
    static constexpr size_t kImageLineLimit = 100;

    explicit DataExportVisualizer(std::weak_ptr<ui::ViewController> presenter);

    // The tape of the main screen's calculator; none without a calculator.
    std::optional<std::filesystem::path> Export(Format format) override;
    // A longer tape's image is made at once; its sheet waits for the truncation warning's "OK".
    Sheet ShareImage() override;
};

}  // namespace exports
