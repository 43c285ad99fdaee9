#pragma once

#include "app/export/ExporterPlaintext.h"
#include "platform/render/AttributedString.h"
#include "platform/render/Font.h"

namespace exports {

// The plain-text layout as a Rich Text Format document in a monospaced face, header A in bold.
class ExporterRTF : public ExporterPlaintext {
  public:
    using ExporterPlaintext::ExporterPlaintext;

    std::optional<std::filesystem::path> Finish(std::string_view extension) override;

    // The document's face: DejaVu Sans Mono 12 pt.
    virtual gfx::Font Font() const;
    // The collected text in Font(), header A in its bold face; empties interData.
    gfx::AttributedString AttributedText();
};

}  // namespace exports
