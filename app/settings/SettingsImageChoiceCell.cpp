/*
 * Shows a stored text choice as a small picture in the row and opens a list of options with
 * pictures. Setup makes the preview and its constraints once; each refresh then picks the picture
 * for the stored value and places the preview anew. PreviewImage is shared with the list, so the
 * row and its options resolve a value to the same picture.
 */
#include "app/settings/SettingsImageChoiceCell.h"

#include "app/settings/SettingsImageListViewController.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace settings {

std::shared_ptr<gfx::Image> SettingsImageChoiceCell::PreviewImage(const std::string& value,
                                                                  SourceType source) {
    // The value is a resource name or part of a path: with kThemes, "Dark" gives
    // "Themes/Dark/Icon".
    switch (source) {
        case SourceType::kNamed:
            return ui::ImageCatalog::Named(value);
        case SourceType::kAppIcons:
            return ui::ImageCatalog::Named("AlternateIconsThumb/" + value);
        case SourceType::kThemes:
            return ui::ImageCatalog::Named("Themes/" + value + "/Icon");
    }
    return nullptr;
}

void SettingsImageChoiceCell::Setup() {
    SettingsChoiceCell::Setup();
    Preview = std::make_shared<ui::ImageView>();
    Preview->SetTranslatesAutoresizingMaskIntoConstraints(false);
    Preview->SetClipsToBounds(true);
    Preview->SetContentMode(ui::ContentMode::kScaleAspectFit);
    AddSubview(Preview);
    // Kept in a field because Refresh has to switch this constraint off before it can set another
    // inset.
    PreviewRight =
        Preview->TrailingAnchor().ConstraintEqualTo(ContentView()->TrailingAnchor(), -20);
    ui::LayoutConstraint::Activate({Preview->CenterYAnchor().ConstraintEqualTo(CenterYAnchor()),
                                    Preview->HeightAnchor().ConstraintEqualToConstant(30),
                                    Preview->WidthAnchor().ConstraintEqualToConstant(30),
                                    PreviewRight});
}

// Needs Setup to have run, since Preview and PreviewRight are used unchecked.
void SettingsImageChoiceCell::Refresh() {
    Contents contents;
    FillContents(contents);
    contents.Apply(*this);
    // The old constraint goes first: two active ones would ask for different insets, -20 and -10,
    // at the same edge.
    PreviewRight->SetActive(false);
    PreviewRight =
        Preview->TrailingAnchor().ConstraintEqualTo(ContentView()->TrailingAnchor(), -10);
    PreviewRight->SetActive(true);
}

void SettingsImageChoiceCell::FillContents(Contents& contents) {
    SettingsChoiceCell::FillContents(contents);
    if (!PreviewAsImage) return;
    // The base class has put the option's title here; the picture takes its place.
    contents.SecText.clear();
    auto current = CurrentValue();
    if (current && !current->empty()) {
        Preview->SetImage(PreviewImage(*current, Source));
    } else {
        // Clears the picture of an earlier choice, which would otherwise stay.
        Preview->SetImage(nullptr);
    }
}

void SettingsImageChoiceCell::OnSelected(ui::ViewController& host) {
    auto list = std::make_shared<SettingsImageListViewController>(Source, Sections, CurrentValue(),
                                                                  StoreChoiceHandler());
    list->SetTitle(desc);
    if (RowHeight > 0) list->GetTableView()->SetRowHeight(RowHeight);
    // The host's own navigation controller only.
    if (auto nav = host.GetNavigationController()) nav->PushViewController(list, true);
    // Comes after the push, because the list tints the bar of the navigation controller it sits
    // in.
    list->ApplyColors();
}

}  // namespace settings
