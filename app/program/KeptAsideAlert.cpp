#include "app/program/KeptAsideAlert.h"

#include <vector>

#include "app/controls/ShowAlert.h"
#include "app/engine/StateDamage.h"
#include "platform/core/Localization.h"
#include "platform/core/StringFormat.h"

namespace program {

std::string KeptAsideAlert::Message(const std::vector<core::KeptAside::Entry>& entries) {
    std::string text;
    for (const auto& e : entries) {
        if (!text.empty()) text += "\n\n";
        text += core::StringFormat::Apply(
            core::Localization::Tr(
                "“%1$@” could not be read. It was kept as %2$@ and a new one was started.",
                "start alert: a file kept aside"),
            {e.original.filename().string(), e.kept.string()});
        if (!e.detail.empty()) text += " " + e.detail;
    }
    return text;
}

void KeptAsideAlert::ShowPending(ui::ViewController& presenter) {
    auto entries = core::KeptAside::Take();
    if (entries.empty()) return;
    controls::ShowAlert(presenter,
                        core::Localization::Tr(entries.size() == 1 ? "A File Could Not Be Read"
                                                                   : "Some Files Could Not Be Read",
                                               "start alert title"),
                        Message(entries));
}

std::string KeptAsideAlert::RecoveredNotes(int64_t notes, int64_t named, int64_t inked,
                                           int64_t whole) {
    using core::Localization;
    auto apply = [](const char* text, int64_t n) {
        return core::StringFormat::Apply(Localization::Tr(text, "start alert"),
                                         {static_cast<long long>(n)});
    };
    if (notes <= 0) return Localization::Tr("No note could be recovered from it.", "start alert");
    // What came back of each note: its name and ink, one of them, or neither.
    const int64_t parts[] = {whole, named - whole, inked - whole, notes - named - inked + whole};
    const char* alone[][2] = {
        {"1 note was recovered from it, with its name and ink.",
         "%lld notes were recovered from it, with their names and ink."},
        {"1 note was recovered from it: its name only, no ink.",
         "%lld notes were recovered from it: their names only, no ink."},
        {"1 note was recovered from it: its ink only, no name.",
         "%lld notes were recovered from it: their ink only, no names."},
        {"1 note was recovered from it, without name or ink.",
         "%lld notes were recovered from it, without names or ink."},
    };
    const char* counted[] = {"%lld with name and ink", "%lld with the name only",
                             "%lld with the ink only", "%lld without name or ink"};
    for (size_t i = 0; i < 4; ++i) {
        if (parts[i] != notes) continue;
        return notes == 1 ? Localization::Tr(alone[i][0], "start alert")
                          : apply(alone[i][1], notes);
    }
    std::string text = apply("%lld notes were recovered from it:", notes);
    std::string separator = " ";
    for (size_t i = 0; i < 4; ++i) {
        if (parts[i] <= 0) continue;
        text += separator + apply(counted[i], parts[i]);
        separator = ", ";
    }
    return text + ".";
}

std::string KeptAsideAlert::PartlyRestored(const engine::StateDamage& damage) {
    std::vector<std::string> parts;
    if (damage.droppedLines == 1) {
        parts.push_back(core::Localization::Tr("1 line of the tape", "start alert: left out"));
    } else if (damage.droppedLines > 1) {
        parts.push_back(core::StringFormat::Apply(
            core::Localization::Tr("%lld lines of the tape", "start alert: left out"),
            {static_cast<long long>(damage.droppedLines)}));
    }
    if (damage.tape) parts.push_back(core::Localization::Tr("the tape", "start alert: left out"));
    if (damage.memory)
        parts.push_back(core::Localization::Tr("the memory", "start alert: left out"));
    if (damage.display)
        parts.push_back(core::Localization::Tr("the display", "start alert: left out"));
    if (damage.pending) {
        parts.push_back(
            core::Localization::Tr("the calculation under way", "start alert: left out"));
    }
    std::string list;
    for (const std::string& part : parts) list += (list.empty() ? "" : ", ") + part;
    const std::string carried =
        core::Localization::Tr("Everything that could be read was carried over.", "start alert");
    // Nothing of those lost: the tape's record did not name its form, or a setting was left out.
    if (list.empty()) return carried;
    return carried + " " +
           core::StringFormat::Apply(core::Localization::Tr("Left out: %@.", "start alert"),
                                     {list});
}

}  // namespace program
