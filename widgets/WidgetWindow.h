#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Size.h"
#include "platform/ui/ViewController.h"
#include "platform/widgetkit/ReloadWatcher.h"
#include "platform/widgetkit/TimelineHost.h"
#include "widgets/SimpleEntry.h"
#include "widgets/TileView.h"
#include "widgets/WidgetRequest.h"

namespace widgets {

// The window standing in for the home and lock screens: home tiles on the window's background,
// lock tiles on a dark panel below them. One timeline host feeds every tile from the provider,
// refreshed by the app group's reload stamp; a click opens the tile's widget URL in the app.
class WidgetWindow : public ui::ViewController {
  public:
    static constexpr double kGap = 16;
    using Open = std::function<void(const std::optional<std::string>& url)>;

    struct Options {
        std::vector<WidgetRequest> tiles;
        bool dark = false;
        double scale = 1;                   // device pixels per point of the pictures
        std::filesystem::path groupFolder;  // watched for the reload stamp
        bool useInotify = true;
        Open open;  // default: start the app
    };

    explicit WidgetWindow(Options options);

    // The window's size for its tiles.
    gfx::Size ContentSize() const { return size_; }
    const std::vector<std::shared_ptr<TileView>>& Tiles() const { return tileViews_; }
    std::vector<gfx::Rect> TileFrames() const { return frames_; }
    size_t Rebuilds() const { return host_ ? host_->Rebuilds() : 0; }
    // The entry every tile shows now; nullptr before the first timeline.
    const SimpleEntry* CurrentEntry() const { return host_ ? host_->Current() : nullptr; }

    void LoadView() override;
    void ViewDidLoad() override;

  private:
    void Redraw(size_t tile);

    Options options_;
    gfx::Size size_;
    std::vector<gfx::Rect> frames_;
    gfx::Rect panel_;
    std::vector<std::shared_ptr<TileView>> tileViews_;
    std::unique_ptr<wk::TimelineHost<SimpleEntry>> host_;
    std::unique_ptr<wk::ReloadWatcher> watcher_;
    std::vector<bool> drawn_;
};

}  // namespace widgets
