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

std::filesystem::path Folder() {
    static const std::filesystem::path home = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tallivo-fuzz-XXXXXX").string();
        std::filesystem::path dir = ::mkdtemp(pattern.data());
        ::setenv("TALLIVO_HOME", dir.c_str(), 1);
        core::Log::SetSink([](core::Log::Level, std::string_view) {});
        return dir;
    }();
    return home;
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
// reader must agree with a whole-document parse on what is JSON and on what it restores, and the
// fast reader with the library's parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path home = Folder();
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::optional<engine::StateText> read = engine::StateText::Parse(text);
    // The fast reader reads exactly what the library's parser reads.
    std::optional<engine::StateText> library = engine::StateText::ParseWithLibrary(text);
    if (read.has_value() != library.has_value()) std::abort();
    if (read && (read->Top != library->Top || read->Top.dump() != library->Top.dump() ||
                 read->Lines.has_value() != library->Lines.has_value())) {
        std::abort();
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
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

    program::AppState::ResetForTests();
    program::AppState::SetLayoutCodec(Layout());
    std::filesystem::remove_all(home / "data");
    if (!core::AtomicFile::Write(*program::AppState::Location(), text)) return 0;
    program::AppState::Load();

    engine::Calculator calc;
    calc.RunScript({"_CE"});
    program::AppState::RegisterCalculator(&calc);
    program::AppState::Load();
    calc.RunScript({"_7", "plus", "(", "_2", ")", "="});
    (void)program::AppState::Encode(calc);
    program::AppState::ResetForTests();
    return 0;
}
