#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>

#include "platform/core/MainQueue.h"

namespace engine {
class Calculator;
class StateSnapshot;
struct StateDamage;
}  // namespace engine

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
    // A file of the older form (the tape's lines as objects, before the compact form) that the
    // first save replaces is kept once beside it under this name (with "-1", "-2"… when taken):
    // an earlier build reads no tape from the compact form.
    static constexpr const char* kOlderFormName = "calc_state.before-format-2";
    // Seconds from a calculation to the save that keeps it (SaveSoon).
    static constexpr double kSaveDelay = 2;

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
    // Finishes a write under way; a save that was due is not made.
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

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
    // Saves the current page, then writes the file atomically (the old one stays whole on any
    // failure) unless it holds this text already, and publishes the widget data. A write under
    // way on another thread ends first, and one that was due is made now. A save that fails is
    // tried again kSaveDelay seconds later, for as long as it fails; the user is told on the
    // main screen when saves start failing, again only when the reason changes, and once when
    // one works again.
    void Save();
    // Writes the file kSaveDelay seconds from now, unless a write is due already, on another
    // thread: the text's parts are gathered on this one (each line keeps its text from the last
    // save unless it changed) and written there through the same code as Save. The page is not
    // saved. Nothing is written when the file holds this text already.
    void SaveSoon();
    // Makes a write that is due now and returns once none is under way (tests and benchmarks).
    void FinishSaves();
    // Without a calculator (at launch) reads only the page to open (scribble::PendingPagePosition,
    // a 32-bit position; anything else opens the first page); with one restores the engine and
    // the layout. A file that exists but does not load is kept aside by the latter (the
    // launch-time read leaves it where it is, so both see the same file); so is one of which a
    // part did not decode, after everything that did was restored (a tape line that does not
    // decode is left out, the others kept). A file of the older form that loads whole is kept as
    // kOlderFormName by the first write that replaces it.
    void Load();

    // Publishes the last tape lines, the memory lines and the theme to the app group; asks the
    // widgets to reload when `reload`.
    void UpdateWidgetData(bool reload);

  private:
    struct EarlyRead;
    struct OlderFile;
    struct Written;
    struct Job;
    nlohmann::json OtherKeys() const;
    void FirstStart() const;
    // The file's place; nullopt (a failed save) when there is none.
    std::optional<std::filesystem::path> SavePath();
    // A save that did not happen (`what` for the log, `reason` for the user), and one that did.
    void SaveFailed(const std::string& what, const std::string& reason);
    void WriteFailed(const std::filesystem::path& file, const std::error_code& error);
    void SaveWorked();
    // Whether the file at `file` is the one the last save wrote, and with this text.
    bool Unchanged(const std::filesystem::path& file, const engine::StateSnapshot& text) const;
    void StartBackgroundWrite();
    // Takes in the background write's result once it has ended.
    void AdoptJob();
    void KeepAsidePartly(const std::filesystem::path& file, const engine::StateDamage& damage);
    // Before a write to `file`: keeps the file of the older form that Load read, while it is
    // still the one there, as kOlderFormName (once).
    void KeepOlderForm(const std::filesystem::path& file);

    engine::Calculator* calculator_ = nullptr;
    PageHooks pages_;
    LayoutCodec layout_;
    std::function<std::string()> theme_;
    bool suiteWarned_ = false;
    // Why saves fail, while they do: the user has been told this reason.
    std::optional<std::string> failing_;
    // The launch reads the file before the calculator exists (for the page to open); the view's
    // load reuses that parse while the file's bytes are unchanged, so a long tape is read once.
    std::unique_ptr<EarlyRead> early_;
    // The file of the older form that Load read whole, until the first write replaces it.
    std::unique_ptr<OlderFile> older_;
    // What the last save wrote, for the next one to leave an unchanged file alone.
    std::unique_ptr<Written> written_;
    // The write due after a calculation, and the one under way on another thread.
    std::optional<core::MainQueue::TimerId> due_;
    std::unique_ptr<Job> job_;
    uint64_t jobs_ = 0;
    // Completions posted by a write's thread check that this is still alive.
    std::shared_ptr<AppState*> self_ = std::make_shared<AppState*>(this);
};

}  // namespace program
