#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/export/ExportActivity.h"

namespace exports {

// "Send In Mail": the exported text as the HTML body of a mail draft, in a preformatted block of
// a monospaced font so its columns stay; an RTF file gives its characters only. The draft opens
// in the desktop's mail program.
class ExportActivityMailtext : public ExportActivity {
  public:
    static constexpr std::string_view kBodyStart = "<pre style=\"font-family: Menlo, monospace;\">";
    static constexpr std::string_view kBodyEnd = "</pre>";

    ExportActivityMailtext();

    std::vector<std::filesystem::path> FilesToMail;

    void Prepare(const std::vector<share::ActivityItem>& items) override;
    void Perform() override;

    // The body for a text: "&", "<" and ">" escaped, line breaks as they are.
    static std::string Body(const std::string& text);
};

}  // namespace exports
