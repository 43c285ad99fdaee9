/*
 * Builds and shows one alert about notes that could not be opened. Message puts the reason into
 * the translated sentence at its %@ mark, and Show hands that text with a translated title to the
 * shared alert helper on the given presenter.
 */
#include "app/program/PageStoreAlert.h"

#include "app/controls/ShowAlert.h"
#include "platform/core/Localization.h"
#include "platform/core/StringFormat.h"

namespace program {

std::string PageStoreAlert::Message(const std::string& reason) {
    return core::StringFormat::Apply(
        core::Localization::Tr("Your notes could not be opened (%@). They are left as they are, "
                               "and the pad tries again the next time you open it.",
                               "scribble pad unavailable alert"),
        {reason});
}

void PageStoreAlert::Show(ui::ViewController& presenter, const std::string& reason) {
    controls::ShowAlert(
        presenter,
        core::Localization::Tr("The Scribble Pad Is Unavailable", "scribble pad unavailable alert"),
        Message(reason));
}

}  // namespace program
