#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine/CalcDisplay.h"
#include "app/engine/Calculator.h"
#include "app/export/ExportOptions.h"
#include "platform/core/Localization.h"
#include "platform/core/ScopedLocale.h"
#include "tests/platform/core/TempDir.h"

namespace exports::testing {

using Type = engine::CalcHistory::SubitemType;

// Every export test: files under a fresh TALLIVO_HOME, UTC, English texts, the C locale and the
// moment pinned to 2024-03-05 14:07:09.
class ExportTest : public ::testing::Test {
  protected:
    core::testing::TempDir home;
    core::testing::ScopedEnv homeEnv{"TALLIVO_HOME", home.path().string()};
    core::testing::ScopedEnv tz{"TZ", std::string("UTC")};
    core::ScopedLocale locale{"C"};
    std::unique_ptr<engine::Calculator> calc = MakeCalculator();

    static constexpr std::time_t kMoment = 1709647629;  // 2024-03-05 14:07:09 UTC

    ExportTest() {
        ::tzset();
        core::Localization::OverrideLanguage("en");
    }
    ~ExportTest() override {
        core::Localization::OverrideLanguage(std::nullopt);
        ::tzset();
    }

    std::filesystem::path Documents() const { return home.path() / "Documents"; }

    static ExportOptions Pinned() {
        ExportOptions o;
        o.moment = std::chrono::system_clock::from_time_t(kMoment);
        return o;
    }
    ExportOptions To(const std::string& name) const {
        ExportOptions o = Pinned();
        o.outputPath = home.path() / name;
        return o;
    }

    // As the main screen and the tools set it up.
    static std::unique_ptr<engine::Calculator> MakeCalculator() {
        auto c = std::make_unique<engine::Calculator>();
        c->History.DispAddVisualizer = [](const engine::CalcHistory::LastOpItem&) {};
        c->RunScript({"_CE"});
        c->History.SetZeroLevelLimit(0);
        return c;
    }

    // Space-separated operation strings, as the key-script tools read them.
    void Keys(const std::string& script) {
        std::istringstream in(script);
        std::string key;
        while (in >> key) calc->RunScript({key});
    }

    // A recorded line built directly: operation key and (text, kind) tokens.
    void AddLine(const std::string& opKey,
                 const std::vector<std::pair<std::string, Type>>& tokens) {
        auto line = std::make_shared<engine::CalcHistory::Item>(opKey);
        for (const auto& [text, type] : tokens) {
            // Number tokens carry a value, which the walk formats; the others their text.
            std::optional<num::BigFloat> value;
            if (type == Type::kNumber) value = num::BigFloat::Parse(text);
            line->Subitems.push_back(std::make_shared<engine::CalcHistory::Subitem>(
                type == Type::kNumber ? "" : text, type, 0, false, value));
        }
        calc->History.History.push_back(line);
        calc->History.ZeroLevelCount = static_cast<int64_t>(calc->History.History.size());
    }

    static std::string Read(const std::filesystem::path& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

    // Byte for byte; TALLIVO_WRITE_GOLDEN=1 writes the actual bytes instead (for review).
    static void CheckGolden(const std::string& actual, const std::string& name) {
        const std::filesystem::path golden = std::filesystem::path(TALLIVO_EXPORT_GOLDEN) / name;
        if (std::getenv("TALLIVO_WRITE_GOLDEN")) {
            std::ofstream(golden, std::ios::binary) << actual;
            return;
        }
        EXPECT_EQ(actual, Read(golden)) << name;
    }
};

}  // namespace exports::testing
