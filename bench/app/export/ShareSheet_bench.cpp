// Opening the share sheet: from the visualizer's Share, through presenting, the layout pass and the
// first frame, at 1024×1366 and scale 2. The export returns a file that exists, so only the
// sheet is timed. The first opening (symbols and fonts not cached) is reported apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/export/ExportVisualizer.h"
#include "platform/core/AtomicFile.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

namespace fs = std::filesystem;

class FixedFile : public exports::ExportVisualizer {
  public:
    FixedFile(std::weak_ptr<ui::ViewController> presenter, fs::path file)
        : ExportVisualizer(std::move(presenter)), file_(std::move(file)) {
        FormatsAvailable = {Format::kPlainText};
    }
    std::optional<fs::path> Export(Format) override { return file_; }

  private:
    fs::path file_;
};

struct Scene {
    Scene()
        : host([] {
              auto o = host::HostOptions::Sized({1024, 1366}, 2);
              o.idiom = ui::Idiom::kTablet;
              return o;
          }()) {
        file = fs::temp_directory_path() / "Tape 2024-03-05 14-07-09.txt";
        core::AtomicFile::Write(file, "12 + 3 = 15\n");
        root = std::make_shared<ui::ViewController>();
        host.SetRootViewController(root);
        host.RunTurn();
        host.RenderFrame();
        source = ui::View::Make<ui::View>(gfx::Rect{900, 100, 44, 44});
        root->GetView()->AddSubview(source);
        visualizer = std::make_shared<FixedFile>(root, file);
    }
    ~Scene() { fs::remove(file); }
    // Shares, lays out and draws the first frame.
    void Open() {
        visualizer->Share(exports::ExportFormat::kPlainText, source);
        host.RunTurn();
        host.RenderFrame();
    }
    void Close() {
        root->Dismiss(false);
        host.Advance(0.5);
        host.RenderFrame();
    }
    host::HeadlessHost host;
    fs::path file;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::View> source;
    std::shared_ptr<FixedFile> visualizer;
};

void BM_OpenShareSheet(benchmark::State& state) {
    Scene scene;
    scene.Open();
    scene.Close();
    for (auto _ : state) {
        scene.Open();
        state.PauseTiming();
        scene.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenShareSheet)->Unit(benchmark::kMillisecond);

void BM_OpenShareSheetCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ui::ImageCatalog::ClearCache();
        Scene scene;
        state.ResumeTiming();
        scene.Open();
        state.PauseTiming();
        scene.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenShareSheetCold)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
