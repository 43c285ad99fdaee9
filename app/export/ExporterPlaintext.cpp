/*
 * Builds the text document directly in interData, starting with the headers and rules from Begin.
 * Each tape line is held back in thisItemOp and sitLines until EndItem pads it into rows, whereas
 * a separator is written at once by BeginItem. Finish adds the closing rule unless the tape ended
 * on a separator, then writes the file.
 */
#include "app/export/ExporterPlaintext.h"

#include "app/engine/Utf8.h"

namespace exports {

namespace {

constexpr const char* kSeparatorKey = "---";
// A value line takes a further token while it stays below this many characters.
constexpr int64_t kLineLimit = 48;

}  // namespace

bool ExporterPlaintext::Begin() {
    auto [a, b] = HeaderTexts();
    interData = a + RuleLine() + b + RuleLine();
    // Counted in characters rather than bytes, as a title or date may hold multibyte UTF-8. The
    // start is 0 because header A opens the document.
    headerPreRange = std::pair<size_t, size_t>(0, engine::Utf8::Length(a));
    return true;
}

void ExporterPlaintext::BeginItem(const std::string& opText,
                                  const engine::CalcHistory::Item* line) {
    if (line && line->OpKey == kSeparatorKey) {
        interData += RuleLine();
        thisItemOp.clear();
        lastWasLine = true;
        return;
    }
    thisItemOp = opText;
    lastWasLine = false;
}

void ExporterPlaintext::AddText(const std::string& text,
                                const engine::CalcHistory::Subitem* token) {
    AddToLines(sitLines, text, token, kLineLimit);
}

void ExporterPlaintext::EndItem() {
    if (thisItemOp.empty() && sitLines.empty()) return;
    if (sitLines.empty()) sitLines.emplace_back();
    // 3 + 47 columns make the 50: "+" and "12" give "+", two blanks, 45 blanks and "12".
    AppendPadRight(interData, thisItemOp, 3);
    AppendPadLeft(interData, sitLines[0], 47);
    interData += '\n';
    for (size_t i = 1; i < sitLines.size(); ++i) {
        AppendPadLeft(interData, sitLines[i], 50);
        interData += '\n';
    }
    sitLines.clear();
    thisItemOp.clear();
}

std::optional<std::filesystem::path> ExporterPlaintext::Finish(std::string_view extension) {
    std::optional<std::filesystem::path> url = FileURL(TapeName(), extension);
    if (!url) return std::nullopt;
    if (!lastWasLine) interData += RuleLine();
    std::optional<std::filesystem::path> written = WriteFile(*url, interData);
    if (written) interData.clear();
    return written;
}

}  // namespace exports
