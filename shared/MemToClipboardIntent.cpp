/*
 * Picks one line of the shared memory text by its position and puts it on the clipboard. Perform
 * reads the text before placing the marker, and checks the position only after splitting.
 */
#include "shared/MemToClipboardIntent.h"

#include <vector>

#include "platform/core/Pasteboard.h"
#include "platform/core/UserDefaults.h"
#include "shared/AppGroup.h"
#include "shared/ClipboardMarker.h"

namespace shared {

const wk::IntentDescription& MemToClipboardIntent::Description() {
    static const wk::IntentDescription d{
        "Copy memory item to clipboard",
        {{"memPos", "Memory position", wk::IntentParameter::Type::kInteger,
          wk::IntentParameter::Control::kStepper, false}},
        "Copy memory item at position ${memPos} to clipboard."};
    return d;
}

std::string MemToClipboardIntent::Perform() const {
    auto suite = core::UserDefaults::Suite(kAppGroup);
    if (!suite) return "";
    // A missing key counts as "", so position 0 then names one empty line, which is copied.
    const std::string text = suite->String(kMemLines).value_or("");
    // The marker goes out even for a position that names no line.
    ClipboardMarker::Place(kCopiedMemToClipboard, memPos);

    // Empty pieces are kept so that positions stay aligned: "5\n\n7" gives "5", "" and "7", and
    // position 2 names "7".
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    lines.push_back(text.substr(start));  // "" is one empty line

    if (!memPos || *memPos < 0 || static_cast<std::uint64_t>(*memPos) >= lines.size()) return "";
    const std::string& line = lines[static_cast<size_t>(*memPos)];
    core::Pasteboard::General().SetString(line);
    return line;
}

}  // namespace shared
