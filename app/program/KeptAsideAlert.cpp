#include "app/program/KeptAsideAlert.h"

#include "app/controls/ShowAlert.h"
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

std::string KeptAsideAlert::RecoveredNotes(int64_t notes) {
    if (notes == 0)
        return core::Localization::Tr("No note could be recovered from it.", "start alert");
    if (notes == 1) return core::Localization::Tr("1 note was recovered from it.", "start alert");
    return core::StringFormat::Apply(
        core::Localization::Tr("%lld notes were recovered from it.", "start alert"),
        {static_cast<long long>(notes)});
}

}  // namespace program
