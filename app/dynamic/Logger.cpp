/*
 * Writes an indented trace in which nested calls appear as boxes drawn with line characters. One
 * static depth sets the indent for every logger, so lines from different objects nest together,
 * and each Open needs its Close or later lines stay indented.
 */
#include "app/dynamic/Logger.h"

#include <map>
#include <memory>

#include "app/dynamic/DummyLogger.h"
#include "platform/core/Log.h"

namespace dynamic {

namespace {

// Must end in two one-byte blanks, since Log overwrites the last two bytes of the indent.
constexpr const char* kLevel = " \u2577  ";  // " ╷  "
constexpr const char* kBullet = "\u2023 ";   // "‣ "
constexpr int kRuleLength = 44;

std::map<const void*, std::unique_ptr<Logger>>& Loggers() {
    static std::map<const void*, std::unique_ptr<Logger>> loggers;
    return loggers;
}

std::string Rule(const char* corner) {
    std::string line = std::string(" ") + corner;
    for (int i = 0; i < kRuleLength; ++i) line += "\u2574";  // "╴"
    return line;
}

}  // namespace

Logger& Logger::ForObject(const void* identity) {
    auto& logger = Loggers()[identity];
    if (!logger) logger = std::make_unique<Logger>();
    return *logger;
}

void Logger::ResetForTests() {
    depth_ = 0;
    // Destroys the loggers, so references from ForObject end here.
    Loggers().clear();
}

std::string Logger::Indent() {
    std::string indent;
    for (int i = 0; i < depth_; ++i) indent += kLevel;
    return indent;
}

void Logger::Log(const std::vector<std::string>& items) {
    std::string line = Indent();
    // The last level's two blanks become the bullet.
    if (!line.empty()) line.replace(line.size() - 2, 2, kBullet);
    for (size_t i = 0; i < items.size(); ++i) line += (i ? " " : "") + items[i];
    core::Log::Trace(line);
}

void Logger::Open() {
    // Drawn before the depth grows, while Close shrinks it first, so both edges of a block line
    // up.
    core::Log::Trace(Indent() + Rule("\u256D"));  // "╭"
    ++depth_;
}

void Logger::Close() {
    if (depth_ <= 0) return;
    --depth_;
    core::Log::Trace(Indent() + Rule("\u2570"));  // "╰"
}

DummyLogger& DummyLogger::Shared() {
    static DummyLogger logger;
    return logger;
}

}  // namespace dynamic
