#pragma once

#include <filesystem>
#include <optional>

#include "app/export/ExportActivity.h"

namespace share {
class PrintInteractionController;
}

namespace exports {

// "Print": the exported file through the print dialog. PDF and PNG files are printed as they
// are; an RTF file's text and any other file's text (in the monospaced face at 10 pt) are laid
// out on pages first. Every failure ends in one "Cannot Print" alert.
class ExportActivityPrint : public ExportActivity {
  public:
    ExportActivityPrint();

    std::optional<std::filesystem::path> FileToPrint;

    void Prepare(const std::vector<share::ActivityItem>& items) override;
    void Perform() override;

    // Gives the controller the file's content, by its extension (compared exactly); false when
    // the file cannot be read.
    static bool SetPrintContent(const std::filesystem::path& file,
                                share::PrintInteractionController& controller);
};

}  // namespace exports
