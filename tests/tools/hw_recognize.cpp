// Recognises a strokes file by hand:
//   hw_recognize [--model FILE | --lang LOCALE] STROKES.json
// STROKES.json: {"strokes": [[[x, y, t_ms], ...], ...]}. Prints the model's tag (with --lang,
// chosen as the application chooses it), the candidates with their scores, and per character
// its box and its three best readings.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/recognition/HandwritingRecognizer.h"
#include "platform/core/Json.h"
#include "platform/handwriting/LoadedModel.h"
#include "platform/handwriting/ModelIndex.h"
#include "platform/handwriting/Recognizer.h"

// Loads strokes into an Ink, obtains a model, recognises in one direct call and prints the
// outcome. The model comes either from the file given with --model or, without it, from the
// application's own choice through HandwritingRecognizer and the shared index; both ways meet in
// one pointer that is checked once. Status 2 means no strokes file was named and 1 that the
// strokes or the model could not be used, while an error from the recogniser is printed and still
// ends with 0.
int main(int argc, char** argv) {
    std::string model, lang, file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--model" && i + 1 < argc)
            model = argv[++i];
        else if (a == "--lang" && i + 1 < argc)
            lang = argv[++i];
        else
            file = a;
    }
    if (file.empty()) {
        std::cerr << "usage: hw_recognize [--model FILE | --lang LOCALE] STROKES.json\n";
        return 2;
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    auto doc = core::Json::Parse(text.str());
    // The object test must come first, since indexing another JSON type by key throws. A missing
    // "strokes" reads as null and so fails the array test.
    if (!doc || !doc->is_object() || !(*doc)["strokes"].is_array()) {
        std::cerr << "hw_recognize: " << file << " is not a strokes file\n";
        return 1;
    }
    hw::Ink ink;
    // at and get throw on a short point or a wrong type, which rejects the whole file. Elements
    // after the third are ignored.
    try {
        for (const auto& s : (*doc)["strokes"]) {
            hw::InkStroke stroke;
            for (const auto& p : s)
                stroke.points.push_back(
                    {p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<std::int64_t>()});
            ink.strokes.push_back(std::move(stroke));
        }
    } catch (const std::exception&) {
        std::cerr << "hw_recognize: " << file << " has a malformed point\n";
        return 1;
    }

    std::shared_ptr<const hw::LoadedModel> loaded;
    if (!model.empty()) {
        // For "dir/x.model" this tries "dir/x.alphabet" first, then "dir/latin.alphabet".
        auto alphabet = std::filesystem::path(model).replace_extension(".alphabet");
        if (!std::filesystem::exists(alphabet))
            alphabet = std::filesystem::path(model).parent_path() / "latin.alphabet";
        loaded = hw::LoadedModel::FromFiles(model, alphabet);
    } else {
        recognition::HandwritingRecognizer wrapper;
        // Has to be set before ChooseModel to affect the choice.
        if (!lang.empty())
            wrapper.Locale = [&] { return recognition::HandwritingRecognizer::SplitLocale(lang); };
        wrapper.ChooseModel();
        std::cout << "tag: " << wrapper.langTag << "\n";
        const auto* index = hw::ModelIndex::Shared();
        // Any lookup that finds nothing leaves the pointer null, and the check below reports it.
        if (index && wrapper.langModelIdentifier)
            if (const auto* entry = index->ForId(wrapper.langModelIdentifier->modelId))
                loaded = hw::LoadedModel::ForEntry(*index, *entry);
    }
    if (!loaded) {
        std::cerr << "hw_recognize: the model could not be loaded\n";
        return 1;
    }
    auto outcome = hw::Recognizer::RecognizeNow(*loaded, ink);
    if (outcome.error) {
        std::cout << "error " << outcome.error->code << ": " << outcome.error->description << "\n";
        return 0;
    }
    std::cout << "candidates:\n";
    for (const auto& c : outcome.result->candidates)
        std::printf("  %8.3f  %s\n", c.score, c.text.c_str());
    std::cout << "characters:\n";
    for (const auto& r : outcome.readings) {
        std::printf("  [%.1f %.1f %.1f %.1f] %-4s", r.box.left, r.box.top, r.box.right,
                    r.box.bottom, r.chosen.c_str());
        for (std::size_t i = 0; i < r.best.size() && i < 3; ++i)
            std::printf("  %s %.3f", r.best[i].first.c_str(), r.best[i].second);
        std::printf("\n");
    }
    return 0;
}
