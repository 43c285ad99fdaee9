/*
 * Reads the state file at start-up and writes it back as the calculator changes. Load may run
 * first without a calculator, taking only the page position and keeping the parsed text for the
 * Load that has one. Save writes on the calling thread; SaveSoon sets a timer that leads to
 * StartBackgroundWrite, whose thread writes a snapshot and queues AdoptJob on the main queue. At
 * most one job and one timer exist at a time, and written_ remembers the last recorded write so
 * that equal text is not written again. Failures set the timer again and are told once per reason.
 */
#include "app/program/AppState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "app/controls/MainScreen.h"
#include "app/controls/ShowAlert.h"
#include "app/engine/CalcDispNumber.h"
#include "app/engine/CalcHistoryCodec.h"
#include "app/engine/Calculator.h"
#include "app/engine/StateDamage.h"
#include "app/engine/StateRecord.h"
#include "app/engine/StateSnapshot.h"
#include "app/engine/StateText.h"
#include "app/program/KeptAsideAlert.h"
#include "app/scribble/PendingPagePosition.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/KeptAside.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "shared/AppGroup.h"
#include "shared/HistoryLinesPlist.h"
#include "shared/WidgetCenter.h"

namespace program {

namespace {

// The widgets show this many tape lines before the line under way.
constexpr int64_t kWidgetLines = 15;

// An error code of zero still gives a text, so a failure is never reported with an empty reason.
std::string Reason(const std::error_code& error) {
    return error ? error.message() : std::string("unknown error");
}

// Positions are kept as 32-bit integers; anything else opens the first page.
int32_t PagePosition(const nlohmann::json& top) {
    auto it = top.find(AppState::kPageKey);
    if (it == top.end() || !it->is_number_integer()) return 0;
    // The unsigned case comes first because a value above the int64_t range would wrap when read
    // as signed: 18446744073709551615 would become -1 and pass the range check below. Here it
    // gives 0, as does 2147483648, one past the int32_t maximum.
    if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                   ? static_cast<int32_t>(u)
                   : 0;
    }
    const auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(v);
}

void KeepAside(const std::filesystem::path& file) {
    if (auto kept = core::AtomicFile::KeepAside(file)) {
        core::Log::Warning("state file could not be read; kept aside as " + kept->string() +
                           "; starting fresh");
    } else {
        core::Log::Warning("state file could not be read and could not be kept aside: " +
                           file.string() + "; starting fresh");
    }
}

// Which file is at a path: a save leaves one that it wrote alone while it holds the same text.
struct FileId {
    // All four must match. A file renamed into place normally has another inode, and an edit in
    // place shows in the size or the modification time.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    // Empty when stat fails, as for a missing file; Unchanged then answers false and the file is
    // written again.
    static std::optional<FileId> Of(const std::filesystem::path& file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) return std::nullopt;
        return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }
    bool operator==(const FileId& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// Writes the text atomically, piece by piece as the snapshot hands them on; any thread.
bool WriteText(const std::filesystem::path& file, const engine::StateSnapshot& text,
               std::error_code& error) {
    core::AtomicFile::Stream out(file);
    // Commit runs only when every piece was taken, so a text cut short does not replace the file
    // that is there.
    const bool written =
        text.Write([&](std::string_view piece) { return out.Append(piece); }) && out.Commit();
    error = out.Error();
    return written;
}

// An alert over the main screen, when it shows; the log has its own line already.
void Tell(const std::string& title, const std::string& message) {
    // Without a main screen whose view is in a window the message is dropped, not kept for later.
    controls::MainScreen* screen = controls::MainScreen::Shared();
    ui::ViewController* presenter = screen ? screen->GetViewController() : nullptr;
    if (!presenter || !presenter->IsViewLoaded() || !presenter->GetView()->GetWindow()) return;
    controls::ShowAlert(*presenter, title, message);
}

// Each register as the display would show it, one per line.
std::string MemoryLines(const engine::Calculator& calc) {
    const engine::CalcDisplay& display = calc.Display;
    std::string text;
    bool first = true;
    for (const num::BigFloat& value : calc.Memory.memData) {
        if (!first) text += '\n';
        first = false;
        engine::CalcDispNumber number(value, display.RoundDecimals, display.RoundType,
                                      display.FixedDecimals);
        text += number.Text(display.DisplayLimit);
    }
    return text;
}

}  // namespace

// What a Load without a calculator leaves for the next one. The bytes are kept beside the parsed
// state so that Load can tell whether the file still holds the same text.
struct AppState::EarlyRead {
    std::shared_ptr<const std::string> bytes;
    engine::StateText state;
};

// A file whose history Load found in the first form, with its identity at that reading;
// KeepOlderForm acts only while the path still leads to that very file.
struct AppState::OlderFile {
    std::filesystem::path file;
    FileId id;
};

// The last write that succeeded and whose file could be identified; Unchanged compares both the
// text and the file against it.
struct AppState::Written {
    std::filesystem::path file;
    engine::StateSnapshot text;
    FileId id;
};

// A write on another thread: what it writes, where, and how it went.
struct AppState::Job {
    // Lets the completion queued by a thread recognise its own job: Save or FinishSaves may have
    // adopted that one already, and a later job may be in its place.
    uint64_t number = 0;
    std::filesystem::path file;
    engine::StateSnapshot text;
    std::thread thread;
    bool written = false;
    std::error_code error;
    std::optional<FileId> id;
};

AppState::AppState() = default;

// Clearing self_ first turns timer and queue blocks that still come into no-ops. The thread works
// on *job_ by reference, so it has to be joined before the members go; its result is not adopted.
AppState::~AppState() {
    *self_ = nullptr;
    if (due_) core::MainQueue::Main().Cancel(*due_);
    if (job_) job_->thread.join();
}

void AppState::FirstStart() const {
    if (layout_.FirstStart) layout_.FirstStart();
}

std::optional<std::filesystem::path> AppState::Location() {
    auto dir = core::Paths::Documents();
    if (!dir) return std::nullopt;
    return *dir / kFileName;
}

// The keys other than the engine's.
nlohmann::json AppState::OtherKeys() const {
    // Without the pad's hook the page is written as null, which PagePosition reads back as 0
    // because it is not an integer.
    nlohmann::json top = nlohmann::json::object();
    top[kPageKey] = pages_.CurrentPosition ? nlohmann::json(pages_.CurrentPosition()) : nullptr;
    if (layout_.Encode) layout_.Encode(top);
    return top;
}

std::string AppState::Encode(const engine::Calculator& calculator) const {
    return calculator.SaveText(OtherKeys());
}

// Reports a missing folder through SaveFailed itself, which also sets the next try; callers just
// return on an empty result.
std::optional<std::filesystem::path> AppState::SavePath() {
    std::error_code error;
    auto dir = core::Paths::Documents(&error);
    if (!dir) {
        SaveFailed("no documents folder (" + Reason(error) + ")", Reason(error));
        return std::nullopt;
    }
    return *dir / kFileName;
}

void AppState::SaveFailed(const std::string& what, const std::string& reason) {
    // Tried again at the pace of a calculation's save, for as long as it fails.
    SaveSoon();
    // Repeated tries that fail for the same reason stay quiet; a different reason is logged and
    // shown again.
    if (failing_ == reason) return;
    failing_ = reason;
    core::Log::Warning("state file not saved: " + what);
    Tell(core::Localization::Tr("Your calculations could not be saved:", "state file save alert") +
             " " + reason,
         core::Localization::Tr(
             "They stay here while the program runs, and saving is tried again every few seconds.",
             "state file save alert"));
}

// Silent unless a failure was reported before. It is also called when nothing needed writing,
// since the file then holds the current text.
void AppState::SaveWorked() {
    if (!failing_) return;
    failing_.reset();
    core::Log::Warning("state file saved again");
    Tell(core::Localization::Tr("Your calculations were saved", "state file save alert"),
         core::Localization::Tr("What could not be saved before is saved now.",
                                "state file save alert"));
}

void AppState::WriteFailed(const std::filesystem::path& file, const std::error_code& error) {
    SaveFailed("writing " + file.string() + " failed (" + Reason(error) + ")", Reason(error));
}

// The comparisons in memory come first and stat last. A file that was removed or replaced since
// our write fails the identity check, so it is written again even when the text is equal.
bool AppState::Unchanged(const std::filesystem::path& file,
                         const engine::StateSnapshot& text) const {
    if (!written_ || written_->file != file || !written_->text.SameText(text)) return false;
    const std::optional<FileId> id = FileId::Of(file);
    return id && *id == written_->id;
}

// Returns with the file written or the failure reported. Without a calculator nothing is saved,
// the page included.
void AppState::Save() {
    const engine::Calculator* calc = calculator_;
    if (calc == nullptr) return;
    // The page first, and whatever becomes of the state file: ink is never held back by it.
    if (pages_.SaveCurrentPage) pages_.SaveCurrentPage();
    // Writes land in the order their texts were taken.
    if (job_) {
        job_->thread.join();
        // Adopted here rather than by the queued completion, so that Unchanged below compares with
        // the text just written. The completion later finds the job gone.
        AdoptJob();
    }
    // This write is the next one (a write that failed just now asked for another).
    if (due_) core::MainQueue::Main().Cancel(*due_);
    due_.reset();
    const std::optional<std::filesystem::path> file = SavePath();
    if (!file) return;
    engine::StateSnapshot text = calc->Snapshot(OtherKeys());
    if (!Unchanged(*file, text)) {
        // Has to come before the write, which puts the new file in the older one's place.
        KeepOlderForm(*file);
        std::error_code error;
        if (!WriteText(*file, text, error)) return WriteFailed(*file, error);
        const std::optional<FileId> id = FileId::Of(*file);
        // When the new file cannot be identified this write is not recorded, so a later save
        // cannot skip on the strength of it.
        if (id) written_ = std::make_unique<Written>(Written{*file, std::move(text), *id});
    }
    SaveWorked();
    UpdateWidgetData(false);
}

void AppState::SaveSoon() {
    // A timer already running is left as it is, not restarted: changes made meanwhile share one
    // write, and steady typing cannot push it back forever.
    if (calculator_ == nullptr || due_) return;
    // self_ holds a pointer to this object that the destructor sets to null, so the block can
    // check that the object is still there before touching it.
    std::weak_ptr<AppState*> self = self_;
    due_ = core::MainQueue::Main().AsyncAfter(kSaveDelay, [self] {
        if (auto alive = self.lock(); alive && *alive) {
            (*alive)->due_.reset();
            (*alive)->StartBackgroundWrite();
        }
    });
}

void AppState::FinishSaves() {
    if (due_) {
        core::MainQueue::Main().Cancel(*due_);
        due_.reset();
        // Brings a waiting write forward instead of sitting out its delay; the block below then
        // waits for the thread.
        StartBackgroundWrite();
    }
    if (job_) {
        job_->thread.join();
        AdoptJob();
    }
}

// Runs on the main thread up to the thread's start: the snapshot is taken here, so the thread
// never reads the calculator.
void AppState::StartBackgroundWrite() {
    const engine::Calculator* calc = calculator_;
    if (calc == nullptr) return;
    // One at a time: a write still under way is followed by another once it ends.
    if (job_) return SaveSoon();
    const std::optional<std::filesystem::path> file = SavePath();
    if (!file) return;
    engine::StateSnapshot text = calc->Snapshot(OtherKeys());
    if (Unchanged(*file, text)) return SaveWorked();
    KeepOlderForm(*file);
    job_ = std::make_unique<Job>();
    Job& job = *job_;
    job.number = ++jobs_;
    job.file = *file;
    job.text = std::move(text);
    // The headless host waits for the write, so scripts see it done.
    auto token = core::MainQueue::Main().BeginBackgroundWork();
    std::weak_ptr<AppState*> self = self_;
    try {
        // The thread uses the job by reference, so job_ must stay in place, and its results
        // unread, until the join. The captured token lasts until the completion is queued.
        job.thread = std::thread([&job, self, token] {
            job.written = WriteText(job.file, job.text, job.error);
            if (job.written) job.id = FileId::Of(job.file);
            // Copied out because the job may be destroyed before the queued block runs.
            const uint64_t number = job.number;
            core::MainQueue::Main().Async([self, number] {
                auto alive = self.lock();
                AppState* state = alive ? *alive : nullptr;
                if (state == nullptr || !state->job_ || state->job_->number != number) return;
                state->job_->thread.join();
                state->AdoptJob();
            });
        });
    } catch (const std::system_error&) {
        // No thread to be had: written here.
        job.written = WriteText(job.file, job.text, job.error);
        // No thread was started here, so AdoptJob follows without a join.
        if (job.written) job.id = FileId::Of(job.file);
        AdoptJob();
    }
}

// Needs job_ set and its thread joined or never started: destroying a std::thread that is still
// joinable ends the program.
void AppState::AdoptJob() {
    std::unique_ptr<Job> job = std::move(job_);
    if (!job->written) return WriteFailed(job->file, job->error);
    if (job->id)
        written_ = std::make_unique<Written>(Written{job->file, std::move(job->text), *job->id});
    SaveWorked();
}

// Called before the calculator exists and again once it is registered. With no file to read,
// FirstStart sets up the layout, in either call.
void AppState::Load() {
    engine::Calculator* calc = calculator_;
    auto file = Location();
    if (!file) return FirstStart();
    std::error_code error;
    std::shared_ptr<const std::string> bytes;
    struct stat info {};
    if (std::optional<std::string> read =
            core::AtomicFile::Read(*file, &error, core::AtomicFile::kMaxReadBytes, &info))
        bytes = std::make_shared<const std::string>(std::move(*read));
    // Only a missing file counts as absent; one that fails to read for another reason exists and
    // is set aside below.
    const bool exists = bytes || error != std::errc::no_such_file_or_directory;
    std::optional<engine::StateText> state;
    std::unique_ptr<EarlyRead> early = std::move(early_);
    // The early parse is used only if the bytes are equal; a file changed between the two calls is
    // parsed afresh. Either way early_ has been given up by now.
    if (bytes && calc != nullptr && early && *early->bytes == *bytes) {
        state = std::move(early->state);
    } else if (bytes) {
        // The tape's lines keep views into the bytes: the first save writes them from there.
        state = engine::StateText::Parse(bytes);
    }

    if (calc == nullptr) {
        if (!state) return FirstStart();
        // A text whose top is not an object is left for the Load with a calculator, which sets the
        // file aside.
        if (state->Top.is_object()) {
            scribble::PendingPagePosition = PagePosition(state->Top);
            early_ = std::make_unique<EarlyRead>(EarlyRead{std::move(bytes), std::move(*state)});
        }
        return;
    }
    older_.reset();
    // A missing file only calls FirstStart, an unreadable one is also set aside, and a parsed text
    // without an object at the top is set aside without FirstStart.
    if (!state || !state->Top.is_object()) {
        if (!state) FirstStart();
        if (exists) KeepAside(*file);
        return;
    }
    const engine::StateDamage damage = calc->Restore(*state);
    if (layout_.Restore) layout_.Restore(state->Top);
    // Returns before the check for the older form, since a damaged file is already set aside by
    // this call.
    if (damage.Any()) return KeepAsidePartly(*file, damage);
    const nlohmann::json* record =
        engine::StateRecord::Object(state->Top, engine::StateText::kHistoryKey);
    // The identity comes from the stat that the read itself filled in, so it belongs to the bytes
    // parsed here.
    if (record != nullptr && engine::CalcHistoryCodec::IsFirstForm(*record)) {
        older_ = std::make_unique<OlderFile>(
            OlderFile{*file, {info.st_dev, info.st_ino, info.st_size, info.st_mtim}});
    }
}

// Taking older_ out first means one attempt per Load, whether it succeeds or not.
void AppState::KeepOlderForm(const std::filesystem::path& file) {
    const std::unique_ptr<OlderFile> older = std::move(older_);
    if (!older || older->file != file) return;
    if (const std::optional<FileId> now = FileId::Of(file); !now || !(*now == older->id)) return;
    std::error_code error;
    std::optional<std::string> copy;  // read when the file system makes no links
    // Tries the plain name, then "-1", "-2" and so on up to "-999", going on only while a name is
    // taken, so earlier kept files are not overwritten.
    for (int i = 0; i < 1000; ++i) {
        const std::filesystem::path kept =
            file.parent_path() /
            (std::string(kOlderFormName) + (i == 0 ? "" : "-" + std::to_string(i)));
        bool taken = false;
        if (!copy) {
            // The same bytes under a second name: the write renames the new file over the first.
            if (::link(file.c_str(), kept.c_str()) == 0) {
                core::Log::Trace("state file of the older form kept as " + kept.string());
                return;
            }
            taken = errno == EEXIST;
            // Any failure other than a taken name switches to copying: the file is read once, and
            // this name and the later ones are tried with WriteNew.
            if (!taken && !(copy = core::AtomicFile::Read(file, &error))) break;
        }
        if (copy) {
            if (core::AtomicFile::WriteNew(kept, *copy, &error)) {
                core::Log::Trace("state file of the older form copied to " + kept.string());
                return;
            }
            taken = error == std::errc::file_exists;
        }
        if (!taken) break;
    }
    core::Log::Warning("state file of the older form not kept beside the new one (" +
                       Reason(error) + "); an earlier version reads no tape from the new one");
}

// What did not decode is gone from the calculator: the file as it was goes aside for whoever
// wants it back, and the user hears what was left out.
void AppState::KeepAsidePartly(const std::filesystem::path& file,
                               const engine::StateDamage& damage) {
    const std::string what = KeptAsideAlert::PartlyRestored(damage);
    if (auto kept = core::AtomicFile::KeepAside(file)) {
        core::KeptAside::Describe(*kept, what);
        core::Log::Warning("state file partly unreadable; kept aside as " + kept->string() +
                           "; restored what could be read");
    } else {
        core::Log::Warning("state file partly unreadable and could not be kept aside: " +
                           file.string() + "; restored what could be read");
    }
}

void AppState::UpdateWidgetData(bool reload) {
    const engine::Calculator* calc = calculator_;
    if (calc == nullptr) return;
    // This runs after every key: one line is enough.
    auto warnOnce = [this](const char* what) {
        if (suiteWarned_) return;
        suiteWarned_ = true;
        core::Log::Warning(std::string("widget data not published: the app group's defaults ") +
                           what);
    };
    std::shared_ptr<core::UserDefaults> suite = core::UserDefaults::Suite(shared::kAppGroup);
    if (!suite) return warnOnce("cannot be opened");
    // The text on the display goes in as the line under way, after up to kWidgetLines lines of the
    // tape.
    const std::vector<uint8_t> lines = shared::HistoryLinesPlist::Encode(
        calc->History.LastLines(calc->Display, calc->Display.DisplayText(), kWidgetLines));
    core::Value::Dictionary values;
    values[shared::kLastLines] = core::Value::FromBytes(std::string(lines.begin(), lines.end()));
    values[shared::kMemLines] = MemoryLines(*calc);
    if (theme_) values[shared::kTheme] = theme_();
    // A failed write is noted once for this object and does not stop the reload below.
    if (!suite->SetValues(values)) warnOnce("cannot be written");
    if (reload) shared::WidgetCenter::ReloadAllTimelines();
}

}  // namespace program
