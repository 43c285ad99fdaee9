#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {
class Calculator;
}

namespace program {

// The working state kept across runs in one file ("calc_state" in the documents folder): the
// five engine records, the scribble pad's current page and the layout choices. Also publishes
// what the widgets show to the app group.
//
// The application's context owns one: the main screen registers its calculator once it has
// built it, the scribble pad its page hooks, the app delegate the layout's codec.
class AppState {
  public:
    static constexpr const char* kFileName = "calc_state";
    static constexpr const char* kPageKey = "scribblePagPage";

    // The layout half of the file: writes and reads its keys of the top-level object, and sets
    // the first-start choices when there is no usable file.
    struct LayoutCodec {
        std::function<void(nlohmann::json& top)> Encode;
        std::function<void(const nlohmann::json& top)> Restore;
        std::function<void()> FirstStart;
    };
    struct PageHooks {
        std::function<int64_t()> CurrentPosition;  // the current page's position
        std::function<void()> SaveCurrentPage;
    };

    AppState();
    ~AppState();

    // The live calculator, owned by the main screen (nullptr: none yet). A save without one does
    // nothing, so a quit during start-up never replaces the saved state with an empty one.
    void RegisterCalculator(engine::Calculator* calculator) { calculator_ = calculator; }
    engine::Calculator* Calculator() const { return calculator_; }
    void SetPageHooks(PageHooks hooks) { pages_ = std::move(hooks); }
    void SetLayoutCodec(LayoutCodec codec) { layout_ = std::move(codec); }
    // The current theme's name for the widgets; without one the key is not published.
    void SetThemeName(std::function<std::string()> name) { theme_ = std::move(name); }

    // The file's path; nullopt when the documents folder cannot be determined.
    static std::optional<std::filesystem::path> Location();
    // The file's text for this calculator.
    std::string Encode(const engine::Calculator& calculator) const;
    // Writes the file atomically (the old one stays whole on any failure), encoding it in pieces
    // straight into the file, then saves the current page and publishes the widget data.
    // Failures are logged, never shown.
    void Save();
    // Without a calculator (at launch) reads only the page to open (scribble::PendingPagePosition,
    // a 32-bit position; anything else opens the first page); with one restores
    // the engine and the layout. A file that exists but does not load is kept aside by the
    // latter (the launch-time read leaves it where it is, so both see the same file).
    void Load();

    // Publishes the last tape lines, the memory lines and the theme to the app group; asks the
    // widgets to reload when `reload`.
    void UpdateWidgetData(bool reload);

  private:
    struct EarlyRead;
    nlohmann::json OtherKeys() const;
    void FirstStart() const;

    engine::Calculator* calculator_ = nullptr;
    PageHooks pages_;
    LayoutCodec layout_;
    std::function<std::string()> theme_;
    bool suiteWarned_ = false;
    // The launch reads the file before the calculator exists (for the page to open); the view's
    // load reuses that parse while the file's bytes are unchanged, so a long tape is read once.
    std::unique_ptr<EarlyRead> early_;
};

}  // namespace program
