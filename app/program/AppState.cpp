#include "app/program/AppState.h"

#include <limits>
#include <system_error>
#include <utility>

#include "app/engine/CalcDispNumber.h"
#include "app/engine/Calculator.h"
#include "app/engine/StateText.h"
#include "app/scribble/PendingPagePosition.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "shared/AppGroup.h"
#include "shared/HistoryLinesPlist.h"
#include "shared/WidgetCenter.h"

namespace program {

namespace {

// The widgets show this many tape lines before the line under way.
constexpr int64_t kWidgetLines = 15;

struct Registry {
    engine::Calculator* calculator = nullptr;
    AppState::PageHooks pages;
    AppState::LayoutCodec layout;
    std::function<std::string()> theme;
    bool suiteWarned = false;
    // The launch reads the file before the calculator exists (for the page to open); the view's
    // load reuses that parse while the file's bytes are unchanged, so a long tape is read once.
    struct EarlyRead {
        std::string bytes;
        engine::StateText state;
    };
    std::optional<EarlyRead> early;
};

Registry& Live() {
    static Registry registry;
    return registry;
}

std::string Reason(const std::error_code& error) {
    return error ? error.message() : std::string("unknown error");
}

void FirstStart() {
    if (Live().layout.FirstStart) Live().layout.FirstStart();
}

// Positions are kept as 32-bit integers; anything else opens the first page.
int32_t PagePosition(const nlohmann::json& top) {
    auto it = top.find(AppState::kPageKey);
    if (it == top.end() || !it->is_number_integer()) return 0;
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

void AppState::RegisterCalculator(engine::Calculator* calculator) {
    Live().calculator = calculator;
}

engine::Calculator* AppState::Calculator() {
    return Live().calculator;
}

void AppState::SetPageHooks(PageHooks hooks) {
    Live().pages = std::move(hooks);
}

void AppState::SetLayoutCodec(LayoutCodec codec) {
    Live().layout = std::move(codec);
}

void AppState::SetThemeName(std::function<std::string()> name) {
    Live().theme = std::move(name);
}

void AppState::ResetForTests() {
    Live() = Registry{};
    scribble::PendingPagePosition = 0;
}

std::optional<std::filesystem::path> AppState::Location() {
    auto dir = core::Paths::Documents();
    if (!dir) return std::nullopt;
    return *dir / kFileName;
}

namespace {

// The keys other than the engine's.
nlohmann::json OtherKeys() {
    nlohmann::json top = nlohmann::json::object();
    const AppState::PageHooks& pages = Live().pages;
    top[AppState::kPageKey] =
        pages.CurrentPosition ? nlohmann::json(pages.CurrentPosition()) : nullptr;
    if (Live().layout.Encode) Live().layout.Encode(top);
    return top;
}

}  // namespace

std::string AppState::Encode(const engine::Calculator& calculator) {
    return calculator.SaveText(OtherKeys());
}

void AppState::Save() {
    const engine::Calculator* calc = Live().calculator;
    if (calc == nullptr) return;
    // The page first, and whatever becomes of the state file: ink is never held back by it.
    if (Live().pages.SaveCurrentPage) Live().pages.SaveCurrentPage();
    std::error_code error;
    auto dir = core::Paths::Documents(&error);
    if (!dir) {
        core::Log::Warning("state file not saved: no documents folder (" + Reason(error) + ")");
        return;
    }
    // Encoded straight into the file: the disk writes each piece while the next one is made.
    const std::filesystem::path file = *dir / kFileName;
    core::AtomicFile::Stream out(file);
    const bool written =
        calc->SaveText(OtherKeys(), [&](std::string_view piece) { return out.Append(piece); });
    if (!written || !out.Commit()) {
        core::Log::Warning("state file not saved: writing " + file.string() + " failed (" +
                           Reason(out.Error()) + ")");
        return;
    }
    UpdateWidgetData(false);
}

void AppState::Load() {
    engine::Calculator* calc = Live().calculator;
    auto file = Location();
    if (!file) return FirstStart();
    std::error_code error;
    std::optional<std::string> bytes = core::AtomicFile::Read(*file, &error);
    const bool exists = bytes || error != std::errc::no_such_file_or_directory;
    std::optional<engine::StateText> state;
    std::optional<Registry::EarlyRead> early = std::move(Live().early);
    Live().early.reset();
    if (bytes && calc != nullptr && early && early->bytes == *bytes) {
        state = std::move(early->state);
    } else if (bytes) {
        state = engine::StateText::Parse(*bytes);
    }

    if (calc == nullptr) {
        if (!state) return FirstStart();
        if (state->Top.is_object()) {
            scribble::PendingPagePosition = PagePosition(state->Top);
            Live().early = Registry::EarlyRead{std::move(*bytes), std::move(*state)};
        }
        return;
    }
    if (!state || !state->Top.is_object()) {
        if (!state) FirstStart();
        if (exists) KeepAside(*file);
        return;
    }
    calc->Restore(*state);
    if (Live().layout.Restore) Live().layout.Restore(state->Top);
}

void AppState::UpdateWidgetData(bool reload) {
    const engine::Calculator* calc = Live().calculator;
    if (calc == nullptr) return;
    // This runs after every key: one line is enough.
    auto warnOnce = [](const char* what) {
        if (Live().suiteWarned) return;
        Live().suiteWarned = true;
        core::Log::Warning(std::string("widget data not published: the app group's defaults ") +
                           what);
    };
    std::shared_ptr<core::UserDefaults> suite = core::UserDefaults::Suite(shared::kAppGroup);
    if (!suite) return warnOnce("cannot be opened");
    const std::vector<uint8_t> lines = shared::HistoryLinesPlist::Encode(
        calc->History.LastLines(calc->Display, calc->Display.DisplayText(), kWidgetLines));
    core::Value::Dictionary values;
    values[shared::kLastLines] = core::Value::FromBytes(std::string(lines.begin(), lines.end()));
    values[shared::kMemLines] = MemoryLines(*calc);
    if (Live().theme) values[shared::kTheme] = Live().theme();
    if (!suite->SetValues(values)) warnOnce("cannot be written");
    if (reload) shared::WidgetCenter::ReloadAllTimelines();
}

}  // namespace program
