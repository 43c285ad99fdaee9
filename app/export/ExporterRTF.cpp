/*
 * Reuses the plain-text collection and changes only the last step: Finish completes the text,
 * AttributedText styles it, and the RTF writer turns it into bytes.
 */
#include "app/export/ExporterRTF.h"

#include "platform/render/RtfWriter.h"

namespace exports {

namespace {

gfx::AttributedString::Attributes In(const gfx::Font& font) {
    gfx::AttributedString::Attributes a;
    a.font = font;
    return a;
}

}  // namespace

gfx::Font ExporterRTF::Font() const {
    return gfx::Font::Monospaced(12);
}

gfx::AttributedString ExporterRTF::AttributedText() {
    gfx::AttributedString text(std::move(interData), In(Font()));
    interData.clear();
    if (headerPreRange) {
        // Bold is laid over the base font afterwards; the range is unset when Begin has not run.
        text.SetAttributes(headerPreRange->first, headerPreRange->second,
                           In(Font().WithWeight(gfx::Font::Weight::kBold)));
    }
    return text;
}

std::optional<std::filesystem::path> ExporterRTF::Finish(std::string_view extension) {
    std::optional<std::filesystem::path> url = FileURL(TapeName(), extension);
    if (!url) return std::nullopt;
    // The rule must be added before AttributedText, which takes the text out of interData.
    if (!lastWasLine) interData += RuleLine();
    return WriteFile(*url, gfx::RtfWriter::Write(AttributedText()));
}

}  // namespace exports
