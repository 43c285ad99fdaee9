#pragma once

#include <memory>
#include <string>

#include "platform/render/Image.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ViewController;
}

namespace settings {

class SettingsCellDelegate;

// A row of a settings table, bound to one user-defaults key: it shows its title and the stored
// value, stores a new value when the user changes it and then tells its delegate (the screen).
// Rows are made once by their screen (View::Make), kept in its sections and handed to the table
// on every request; they have no reuse identifier. The delegate is held weakly: the screen
// holds its rows.
class SettingsCell : public ui::TableViewCell {
  public:
    // What a row shows, made afresh at every refresh.
    struct Contents {
        std::string Text;
        std::string SecText;
        std::string ImageName;              // an image resource; empty: none
        std::shared_ptr<gfx::Image> Image;  // used when ImageName is empty

        void Apply(ui::TableViewCell& cell) const;
    };

    SettingsCell(std::string title, std::string key,
                 std::weak_ptr<SettingsCellDelegate> cellDelegate);
    ~SettingsCell() override;

    std::string desc;       // the row's title
    std::string optionKey;  // the key it reads and writes (rows that store nothing still carry one)
    std::weak_ptr<SettingsCellDelegate> delegate;

    // Rebuilds what the row shows from the stored value.
    virtual void Refresh();
    virtual void FillContents(Contents& contents);
    virtual void ApplyColors() {}
    // The row was tapped; `host` is the controller of the table.
    virtual void OnSelected(ui::ViewController& /*host*/) {}

  protected:
    // Tells the delegate, when there is one.
    void NotifyDelegate();
};

}  // namespace settings
