#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/export/ExportFormat.h"
#include "platform/ui/Menu.h"

namespace share {
class ActivityViewController;
}
namespace ui {
class AlertController;
class View;
class ViewController;
}  // namespace ui

namespace exports {

// Offers one exportable thing in a list of formats, as menu actions or an action sheet, and
// turns a choice into a file and a share sheet with the application's activities, or the alert
// "Data export failed". Always made with std::make_shared.
class ExportVisualizer : public std::enable_shared_from_this<ExportVisualizer> {
  public:
    using Format = ExportFormat;
    using Sheet = std::shared_ptr<share::ActivityViewController>;

    // One row of the format table.
    struct FormatInfo {
        Format format;
        std::string_view caseName;  // "plainText": the menu row is "export.plainText"
        std::string_view title;
        std::string_view image;                    // an asset ("Symbols/…") or a system symbol
        std::vector<std::string_view> activities;  // short types, in sheet order
        std::vector<std::string_view> excluded;
    };
    static const FormatInfo& Info(Format format);

    explicit ExportVisualizer(std::weak_ptr<ui::ViewController> presenter);
    virtual ~ExportVisualizer() = default;
    ExportVisualizer(const ExportVisualizer&) = delete;
    ExportVisualizer& operator=(const ExportVisualizer&) = delete;

    std::weak_ptr<ui::ViewController> Presenter;
    // When set, Share hands it the closure that presents the prepared sheet instead.
    std::function<void(std::function<void()>)> ShowRunner;
    std::vector<Format> FormatsAvailable;

    virtual void Share(Format format, const std::shared_ptr<ui::View>& source);
    virtual std::vector<ui::Menu::Child> MenuElements(const std::shared_ptr<ui::View>& source);
    virtual std::shared_ptr<ui::AlertController> ActionSheet(
        const std::shared_ptr<ui::View>& source);
    // The file of a format; none here.
    virtual std::optional<std::filesystem::path> Export(Format format);
    virtual Sheet SharePlainText();
    virtual Sheet ShareMonospacedText();
    virtual Sheet ShareCSV();
    virtual Sheet SharePDF();
    virtual Sheet ShareImage();

    Sheet ShareText(bool monospaced);
    static std::string FormatTitle(Format format);
    // ShowRunner becomes empty; the sheet is presented on Presenter.
    void PresentSheet(const Sheet& sheet);

  protected:
    // Export, then the share sheet of the format's row; null without a file.
    Sheet MakeSheet(Format format);
};

}  // namespace exports
