/*
 * Shows home tiles in a row above a panel of lock tiles, keeps their pictures current and opens a
 * link on a click. The constructor computes the frames from the tile families, LoadView builds the
 * views from those frames, and ViewDidLoad starts the timeline host and the folder watcher, so
 * they must run in that order. A change in the folder reloads the host, which calls Redraw for a
 * tile. One tile index serves options_.tiles, frames_, tileViews_ and drawn_.
 */
#include "widgets/WidgetWindow.h"

#include <algorithm>

#include "platform/ui/Color.h"
#include "platform/widgetkit/Renderer.h"
#include "widgets/AppLauncher.h"
#include "widgets/CalcWidgetTimelineProvider.h"
#include "widgets/SumfieldWidgetsBundle.h"

namespace widgets {
namespace {

// What the lock tiles sit on, so their white and grey read in either style.
const gfx::Color kLockPanel = gfx::Color::Rgb(28, 28, 30);

}  // namespace

WidgetWindow::WidgetWindow(Options options) : options_(std::move(options)) {
    if (!options_.open)
        options_.open = [](const std::optional<std::string>& url) { AppLauncher::Open(url); };
    // Home tiles in one row, lock tiles in a row on a panel below.
    double y = kGap, width = 0;
    std::vector<size_t> home, lock;
    for (size_t i = 0; i < options_.tiles.size(); ++i)
        (wk::IsAccessory(options_.tiles[i].family) ? lock : home).push_back(i);
    frames_.resize(options_.tiles.size());
    // Places the tiles left to right and returns the last one's right edge and the tallest height.
    // It needs at least one tile, as the gap after the last is taken off again.
    auto row = [&](const std::vector<size_t>& tiles, double x0, double top) {
        double x = x0, h = 0;
        for (size_t i : tiles) {
            gfx::Size s = wk::FamilySize(options_.tiles[i].family);
            frames_[i] = {x, top, s.width, s.height};
            x += s.width + kGap;
            h = std::max(h, s.height);
        }
        return std::pair{x - kGap, h};
    };
    if (!home.empty()) {
        auto [right, h] = row(home, kGap, y);
        width = std::max(width, right + kGap);
        y += h + kGap;
    }
    if (!lock.empty()) {
        auto [right, h] = row(lock, 2 * kGap, y + kGap);
        // The panel reaches one gap beyond its tiles on every side.
        panel_ = {kGap, y, right + kGap - kGap, h + 2 * kGap};
        width = std::max(width, right + 2 * kGap);
        y += panel_.Height() + kGap;
    }
    size_ = {std::max(width, 2 * kGap), y};
    // With both rows present, the panel is widened to the window's width less a gap at each side.
    if (!home.empty() && !lock.empty()) panel_.size.width = width - 2 * kGap;
}

void WidgetWindow::LoadView() {
    auto root = ui::View::Make<ui::View>(gfx::Rect{{0, 0}, size_});
    root->SetBackgroundColor(ui::Color::SystemBackground());
    if (!panel_.IsEmpty()) {
        auto panel = ui::View::Make<ui::View>(panel_);
        panel->SetBackgroundColor(ui::Color(kLockPanel));
        root->AddSubview(panel);
    }
    const auto bundle = SumfieldWidgetsBundle::Make();
    for (size_t i = 0; i < options_.tiles.size(); ++i) {
        auto tile = ui::View::Make<TileView>();
        tile->SetFrame(frames_[i]);
        const auto* config = bundle.Find(options_.tiles[i].kind);
        std::optional<std::string> url;
        {
            // A dump of a sample entry is made only to learn the widget's link, so a scale of 1
            // will do. An empty link is passed on as nullopt.
            wk::Environment env{options_.tiles[i].family, options_.tiles[i].mode, options_.dark, 1};
            std::string u =
                wk::Renderer(env, frames_[i].size)
                    .Dump(config->content(CalcWidgetTimelineProvider::SampleEntry("default"), env))
                    .url;
            if (!u.empty()) url = u;
        }
        Open open = options_.open;
        tile->SetOnTap([open, url] { open(url); });
        root->AddSubview(tile);
        tileViews_.push_back(tile);
    }
    SetView(root);
}

void WidgetWindow::ViewDidLoad() {
    // Sized before the host starts, because Redraw reads and sets these flags by tile index.
    drawn_.assign(tileViews_.size(), false);
    // The window owns the host and the watcher, so their callbacks hold it weakly to avoid a
    // cycle.
    std::weak_ptr<WidgetWindow> weak = std::static_pointer_cast<WidgetWindow>(shared_from_this());
    auto self = [weak] { return weak.lock(); };
    host_ = std::make_unique<wk::TimelineHost<SimpleEntry>>(
        tileViews_.size(), [] { return CalcWidgetTimelineProvider().GetTimeline({}); },
        [self](size_t tile) {
            if (auto w = self()) w->Redraw(tile);
        });
    host_->Reload();
    watcher_ = std::make_unique<wk::ReloadWatcher>(
        options_.groupFolder,
        [self] {
            if (auto w = self()) w->host_->Reload();
        },
        options_.useInotify);
}

void WidgetWindow::Redraw(size_t tile) {
    const SimpleEntry* entry = host_->Current();
    if (!entry || tile >= tileViews_.size()) return;
    static const auto bundle = SumfieldWidgetsBundle::Make();
    const WidgetRequest& r = options_.tiles[tile];
    const auto* config = bundle.Find(r.kind);
    const wk::Environment env{r.family, r.mode, options_.dark, options_.scale};
    wk::Renderer renderer(env, frames_[tile].size, !config->contentMarginsDisabled);
    std::shared_ptr<gfx::Bitmap> picture = renderer.Render(config->content(*entry, env));
    // A tile's first picture appears at once; later ones fade in.
    tileViews_[tile]->SetPicture(std::move(picture), drawn_[tile]);
    drawn_[tile] = true;
}

}  // namespace widgets
