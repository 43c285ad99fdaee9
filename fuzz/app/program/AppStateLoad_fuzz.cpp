#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/engine/Calculator.h"
#include "app/engine/StateText.h"
#include "app/program/AppState.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"

namespace {

// One home for the whole run, removed at exit.
const std::filesystem::path& Folder() {
    static const struct Made {
        std::filesystem::path path;
        Made() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "tallivo-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) std::abort();
            path = pattern;
            ::setenv("TALLIVO_HOME", path.c_str(), 1);
            core::Log::SetSink([](core::Log::Level, std::string_view) {});
        }
        ~Made() { std::filesystem::remove_all(path); }
    } made;
    return made.path;
}

// The layout's half as a stand-in that reads what the real one reads.
program::AppState::LayoutCodec Layout() {
    return {[](nlohmann::json&) {},
            [](const nlohmann::json& top) {
                for (const char* key : {"varCalc", "varTape", "scribblePad", "scribblePadPos"}) {
                    auto it = top.find(key);
                    if (it != top.end() && it->is_string()) (void)it->get_ref<const std::string&>();
                }
            },
            [] {}};
}

}  // namespace

// A state file of arbitrary bytes, loaded at launch and then fully with a fresh calculator; the
// reader must agree with a whole-document parse on what is JSON and on what it restores (less the
// parts left out for a value no reader holds), and the fast reader with the library's parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& home = Folder();
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::optional<engine::StateText> read = engine::StateText::Parse(text);
    // The fast reader reads exactly what the library's parser reads.
    std::optional<engine::StateText> library = engine::StateText::ParseWithLibrary(text);
    if (read.has_value() != library.has_value()) std::abort();
    if (read && (read->Top != library->Top || read->Top.dump() != library->Top.dump() ||
                 read->Lines.has_value() != library->Lines.has_value() ||
                 read->LeftOut != library->LeftOut)) {
        std::abort();
    }
    // A value no reader holds was left out with its part: the document is that of the text
    // without it.
    std::string readable = text;
    if (read && read->LeftOut > 0) {
        int64_t leftOut = 0;
        std::optional<std::string> without =
            engine::StateText::WithoutUnreadableValues(text, leftOut);
        if (!without || leftOut != read->LeftOut) std::abort();
        readable = std::move(*without);
    }
    nlohmann::json doc = nlohmann::json::parse(readable, nullptr, false);
    if (!read && !doc.is_discarded() && text.find_first_of("[{") == std::string::npos) std::abort();
    if (read && doc.is_discarded()) std::abort();
    // The tape read from the parse events must be the tape the document restores.
    if (read && !doc.is_discarded()) {
        engine::Calculator byDocument;
        byDocument.RunScript({"_CE", "_3", "plus", "(", "_2"});
        byDocument.Restore(doc);
        engine::Calculator byReader;
        byReader.RunScript({"_CE", "_3", "plus", "(", "_2"});
        byReader.Restore(*read);
        nlohmann::json a = nlohmann::json::object(), b = nlohmann::json::object();
        byDocument.Save(a);
        byReader.Save(b);
        if (a != b) std::abort();
    }

    std::filesystem::remove_all(home / "data");
    if (!core::AtomicFile::Write(*program::AppState::Location(), text)) return 0;
    // A new run's state: the launch-time read, then the full one once the calculator exists.
    program::AppState state;
    state.SetLayoutCodec(Layout());
    state.Load();

    engine::Calculator calc;
    calc.RunScript({"_CE"});
    state.RegisterCalculator(&calc);
    state.Load();
    calc.RunScript({"_7", "plus", "(", "_2", ")", "="});
    (void)state.Encode(calc);
    return 0;
}
