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

std::string Reason(const std::error_code& error) {
    return error ? error.message() : std::string("unknown error");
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

struct AppState::EarlyRead {
    std::string bytes;
    engine::StateText state;
};

AppState::AppState() = default;
AppState::~AppState() = default;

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
    nlohmann::json top = nlohmann::json::object();
    top[kPageKey] = pages_.CurrentPosition ? nlohmann::json(pages_.CurrentPosition()) : nullptr;
    if (layout_.Encode) layout_.Encode(top);
    return top;
}

std::string AppState::Encode(const engine::Calculator& calculator) const {
    return calculator.SaveText(OtherKeys());
}

void AppState::Save() {
    const engine::Calculator* calc = calculator_;
    if (calc == nullptr) return;
    // The page first, and whatever becomes of the state file: ink is never held back by it.
    if (pages_.SaveCurrentPage) pages_.SaveCurrentPage();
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
    engine::Calculator* calc = calculator_;
    auto file = Location();
    if (!file) return FirstStart();
    std::error_code error;
    std::optional<std::string> bytes = core::AtomicFile::Read(*file, &error);
    const bool exists = bytes || error != std::errc::no_such_file_or_directory;
    std::optional<engine::StateText> state;
    std::unique_ptr<EarlyRead> early = std::move(early_);
    if (bytes && calc != nullptr && early && early->bytes == *bytes) {
        state = std::move(early->state);
    } else if (bytes) {
        state = engine::StateText::Parse(*bytes);
    }

    if (calc == nullptr) {
        if (!state) return FirstStart();
        if (state->Top.is_object()) {
            scribble::PendingPagePosition = PagePosition(state->Top);
            early_ = std::make_unique<EarlyRead>(EarlyRead{std::move(*bytes), std::move(*state)});
        }
        return;
    }
    if (!state || !state->Top.is_object()) {
        if (!state) FirstStart();
        if (exists) KeepAside(*file);
        return;
    }
    calc->Restore(*state);
    if (layout_.Restore) layout_.Restore(state->Top);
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
    const std::vector<uint8_t> lines = shared::HistoryLinesPlist::Encode(
        calc->History.LastLines(calc->Display, calc->Display.DisplayText(), kWidgetLines));
    core::Value::Dictionary values;
    values[shared::kLastLines] = core::Value::FromBytes(std::string(lines.begin(), lines.end()));
    values[shared::kMemLines] = MemoryLines(*calc);
    if (theme_) values[shared::kTheme] = theme_();
    if (!suite->SetValues(values)) warnOnce("cannot be written");
    if (reload) shared::WidgetCenter::ReloadAllTimelines();
}

}  // namespace program
