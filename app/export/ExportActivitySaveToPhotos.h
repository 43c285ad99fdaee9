#pragma once

#include <filesystem>
#include <optional>

#include "app/export/ExportActivity.h"
#include "platform/share/PhotoLibrary.h"

namespace exports {

// "Save Image": the exported PNG copied into the pictures folder. Without access, an alert that
// explains it and offers to open the folder where access is changed.
class ExportActivitySaveToPhotos : public ExportActivity {
  public:
    ExportActivitySaveToPhotos();

    std::optional<std::filesystem::path> File;

    void Prepare(const std::vector<share::ActivityItem>& items) override;
    void Perform() override;

    void SaveImage();
    static void ShowSaveError(const std::optional<share::PhotoLibrary::Error>& error);
    static void ShowAccessAlert();
};

}  // namespace exports
