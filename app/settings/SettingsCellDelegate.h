#pragma once

namespace settings {

// Told by a settings row right after it stored a new value under its key.
class SettingsCellDelegate {
  public:
    virtual ~SettingsCellDelegate() = default;
    virtual void OnCellChanged() = 0;
};

}  // namespace settings
