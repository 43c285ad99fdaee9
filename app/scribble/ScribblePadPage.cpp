#include "app/scribble/ScribblePadPage.h"

#include "platform/core/Utf8.h"
#include "platform/store/Value.h"

namespace scribble {

namespace {

std::optional<std::string> Text(const store::Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}

store::Value FromText(std::optional<std::string> s) {
    if (!s) return store::Value{};
    return store::Value{std::move(*s)};
}

}  // namespace

std::optional<std::string> ScribblePadPage::Name() {
    auto name = Text(Get(kName));
    if (!name) return name;
    // A hand-edited or damaged file: bytes that are no UTF-8 read as U+FFFD, and so does a NUL,
    // which would end the name wherever it is shown.
    std::string repaired = core::Utf8::Repaired(*name);
    for (size_t at = 0; (at = repaired.find('\0', at)) != std::string::npos;)
        repaired.replace(at, 1, "\xEF\xBF\xBD");
    return repaired;
}

void ScribblePadPage::SetName(std::optional<std::string> name) {
    if (name) std::erase(*name, '\0');
    Set(kName, FromText(std::move(name)));
}

std::optional<std::string> ScribblePadPage::Drawing() {
    return Text(Get(kDrawing));
}

void ScribblePadPage::SetDrawing(std::optional<std::string> bytes) {
    Set(kDrawing, FromText(std::move(bytes)));
}

int32_t ScribblePadPage::Position() {
    const store::Value& v = Get(kPosition);
    return std::holds_alternative<int32_t>(v) ? std::get<int32_t>(v) : 0;
}

void ScribblePadPage::SetPosition(int32_t position) {
    Set(kPosition, store::Value{position});
}

}  // namespace scribble
