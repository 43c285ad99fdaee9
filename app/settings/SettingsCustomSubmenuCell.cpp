#include "app/settings/SettingsCustomSubmenuCell.h"

#include "platform/ui/NavigationController.h"

namespace settings {

void SettingsCustomSubmenuCell::OnSelected(ui::ViewController& host) {
    if (!ctrlFactory) return;
    Page page = ctrlFactory();
    if (!page.controller) return;
    page.controller->SetTitle(desc);
    // Only the host's own navigation controller: nothing else is searched.
    if (auto nav = host.GetNavigationController()) nav->PushViewController(page.controller, true);
    if (page.colors) page.colors->ApplyColors();
}

}  // namespace settings
