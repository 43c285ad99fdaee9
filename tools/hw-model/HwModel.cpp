// The handwriting model's tool:
//   hw-model train --seed S --out FILE [--per-symbol N] [--per-calculator N] [--writers SHARE]
//                  [--svg-fonts DIR] [--manifest FILE] [--index models.json]
//                  also writes the context model, FILE.ngram; --index updates the model's entry;
//                  the SVG fonts are those tools/install-deps keeps unless --svg-fonts is given
//   hw-model evaluate --model FILE [--seed S] [--per-symbol N] [--lines N] [--independent FILE]
//                     [--diag 1]   each misread independent row's characters and their alternatives
//   hw-model render --text T --seed S [--writer 1 | --forms SHARE] (--json FILE | --png FILE)
//   hw-model sheet --font NAME --png FILE
//   hw-model independent [--seed S] --out FILE [--png FILE]   the independent evaluation set
//   hw-model validate --model FILE [--seeds S,S,...] [--diag pen|mouse [--png FILE [--rows N]
//                     [--zoom Z]]]   the independent set's kind of rows drawn with other seeds,
//                     for choosing settings (the committed set is measured once, on the chosen
//                     model); --diag lists that device's misread rows, --png draws them
// The shipped model is `train` with the seed of resources/handwriting/latin.manifest.json.

#include <cairo.h>
#include <zinnia.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/handwriting/LoadedModel.h"
#include "platform/handwriting/Recognizer.h"
#include "platform/handwriting/Segmenter.h"
#include "tools/hw-model/Evaluation.h"
#include "tools/hw-model/IndependentSet.h"
#include "tools/hw-model/InkGenerator.h"
#include "tools/hw-model/SampleSet.h"
#include "tools/hw-model/TextCorpus.h"

namespace fs = std::filesystem;
using namespace hwmodel;

namespace {

// Trains a Zinnia handwriting model on generated ink, measures such models and draws or dumps that
// ink for inspection. The entry point turns the command line into a name-to-value map, reads the
// alphabet and builds one ink generator around it, and then hands both to the command that was
// asked for. Training writes the model first, then its context file, and afterwards loads the pair
// back to measure what really landed on disk. The measuring commands share one way of loading a
// model and compare the text read with the text the ink was made from. Random choices follow from
// seeds given as options or fixed here, so a run can be repeated.
constexpr const char* kToolVersion = "5";
// How many generated lines the context model's trigrams are counted from; the count is fixed here,
// with no option to change it.
constexpr std::size_t kContextLines = 60000;
// Default seed of Evaluate and fixed seed of the figures Train puts in the manifest. A training
// run with this same seed would no longer be measured on ink drawn from another seed.
constexpr std::uint64_t kHeldOutSeed = 424242;
// The committed independent set's seed, and the validation rows' (any others).
constexpr std::uint64_t kIndependentSeed = 20240601;
// Comma-separated, as Validate splits it. The list must not contain kIndependentSeed, which
// Validate refuses.
constexpr const char* kValidationSeeds = "1001,1002,1003";

// The fallback applies only when the option is absent: an option given as an empty string comes
// back empty. Callers without a fallback therefore treat empty as "not given", while a number
// option given empty makes std::stoull or its kin throw, which main turns into exit code 2.
std::string Arg(const std::map<std::string, std::string>& args, const std::string& name,
                std::string fallback = {}) {
    auto it = args.find(name);
    return it == args.end() ? fallback : it->second;
}

// With TALLIVO_SOURCE_DIR defined at build time the tool finds its data from any working
// directory; without it the path stays relative, so the tool has to be started at the top of the
// source tree.
fs::path SourcePath(const std::string& relative) {
#ifdef TALLIVO_SOURCE_DIR
    return fs::path(TALLIVO_SOURCE_DIR) / relative;
#else
    return relative;
#endif
}

fs::path SourceAlphabet() {
#ifdef TALLIVO_SOURCE_DIR
    return fs::path(TALLIVO_SOURCE_DIR) / "resources/handwriting/latin.alphabet";
#else
    return "resources/handwriting/latin.alphabet";
#endif
}

// A file that cannot be opened reaches Parse as empty text, so Parse's answer is the one failure
// signal the caller gets.
std::optional<hw::Alphabet> ReadAlphabet(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return hw::Alphabet::Parse(text.str());
}

// Asks dpkg for the installed version, for the manifest. The result is empty when popen fails or
// the query prints nothing, as its error output is discarded; a missing package does not stop
// training. The name goes into the shell command as it stands, so callers pass plain literals.
std::string PackageVersion(const char* package) {
    // The single quotes keep the shell from expanding ${Version}, which is dpkg-query's own field
    // syntax. The format has no newline, so the result needs no trimming.
    std::string cmd = std::string("dpkg-query -W -f='${Version}' ") + package + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[128];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// Draws in the caller's coordinates and colour: set the transform and source first. The line width
// is in user units too, so a scale of 3 makes it 4.8 pixels. Each stroke needs at least one point,
// because points[0] is read unconditionally.
void DrawInk(cairo_t* cr, const hw::Ink& ink) {
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const auto& s : ink.strokes) {
        cairo_move_to(cr, s.points[0].x, s.points[0].y);
        for (const auto& p : s.points) cairo_line_to(cr, p.x, p.y);
        // A stroke of one point, such as a tapped dot, gets a half-unit line so that it has some
        // length to draw.
        if (s.points.size() == 1) cairo_line_to(cr, s.points[0].x + 0.5, s.points[0].y + 0.5);
        cairo_stroke(cr);
    }
}

// Swaps the extension, so "out/latin.model" gives "out/latin.ngram". Training and loading both go
// through here and so agree on the name; two models in one folder that differ only in extension
// would share a context file.
fs::path ContextFile(const std::string& model) {
    return fs::path(model).replace_extension(".ngram");
}

// Where tools/install-deps keeps the single-line SVG fonts of Debian's inkscape package, so
// training needs no network.
fs::path CachedSvgFonts() {
    // XDG_CACHE_HOME counts only when it is an absolute path; otherwise a non-empty HOME gives
    // HOME/.cache. With neither, the result is an empty path, which Train reports as having no
    // fonts.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path root = cache && *cache == '/' ? fs::path(cache)
                    : home && *home        ? fs::path(home) / ".cache"
                                           : fs::path();
    return root.empty() ? root : root / "tallivo-deps/inkscape-svg-fonts";
}

// Collects samples, trains, writes the context model, and then optionally writes the manifest and
// updates the index. Returns 2 without --out and 1 when a step fails. Files already written stay
// on disk after a later failure, so a model can exist without a manifest or an index update.
int Train(const std::map<std::string, std::string>& args, InkGenerator& gen) {
    std::uint64_t seed = std::stoull(Arg(args, "--seed", "1"));
    std::size_t per = std::stoul(Arg(args, "--per-symbol", "300"));
    std::size_t perCalculator = std::stoul(Arg(args, "--per-calculator", "2000"));
    double writers = std::stod(Arg(args, "--writers", "0.7"));
    std::string out = Arg(args, "--out");
    if (out.empty()) return 2;
    auto start = std::chrono::steady_clock::now();
    // The EMS fonts only: the package's Hershey conversions are the families read above.
    fs::path svg = Arg(args, "--svg-fonts");
    if (svg.empty()) svg = CachedSvgFonts();
    if (svg.empty() || !fs::is_directory(svg)) {
        std::cerr << "hw-model: no SVG fonts in \"" << svg.string()
                  << "\": tools/install-deps fetches them (Debian's inkscape package)\n";
        return 1;
    }
    // AddSvgFolder is given a whole folder, so the wanted fonts are first copied to one of their
    // own. The process id in its name keeps trainings running at the same time apart.
    fs::path ems = fs::temp_directory_path() / ("hw-model-ems-" + std::to_string(getpid()));
    fs::create_directories(ems);
    for (const auto& e : fs::directory_iterator(svg))
        if (e.path().filename().string().rfind("EMS", 0) == 0)
            fs::copy_file(e.path(), ems / e.path().filename());
    // Must come before SampleSet::Collect, which draws with the generator's fonts, and before the
    // temporary folder is removed.
    std::size_t svgFonts = gen.Fonts().AddSvgFolder(ems);
    fs::remove_all(ems);
    std::cout << svgFonts << " SVG fonts\n";
    auto set = SampleSet::Collect(gen, seed, per, InkGenerator::TrainingStyles(), 1.0, writers,
                                  perCalculator);
    // One character object is refilled for each sample, so the clear at the top of the loop is
    // needed: without it the strokes of earlier samples would pile up in later ones.
    zinnia_trainer_t* trainer = zinnia_trainer_new();
    zinnia_character_t* c = zinnia_character_new();
    for (const auto& s : set.samples) {
        zinnia_character_clear(c);
        // The label comes from LoadedModel, the class that later loads the model, so that both
        // sides use one spelling of a symbol.
        zinnia_character_set_value(c, hw::LoadedModel::LabelFor(s.symbol).c_str());
        // Zinnia divides coordinates by this width and height. The sample strokes therefore have
        // to be in the segmenter's box of kBoxSize already, and a change of that size needs a
        // newly trained model.
        zinnia_character_set_width(c, hw::Segmenter::kBoxSize);
        zinnia_character_set_height(c, hw::Segmenter::kBoxSize);
        for (std::size_t k = 0; k < s.strokes.size(); ++k)
            for (const auto& [x, y] : s.strokes[k]) zinnia_character_add(c, k, x, y);
        zinnia_trainer_add(trainer, c);
    }
    zinnia_character_destroy(c);
    std::srand(static_cast<unsigned>(seed));  // the trainer shuffles with rand()
    bool ok = zinnia_trainer_train(trainer, out.c_str());
    // The message belongs to the trainer, so it is printed before the trainer is destroyed.
    if (!ok) std::cerr << "hw-model: training failed: " << zinnia_trainer_strerror(trainer) << '\n';
    zinnia_trainer_destroy(trainer);
    if (!ok) return 1;
    // Zinnia's trainer leaves a text form of the model beside the binary one; only the binary is
    // kept. Nothing happens if the text file is not there.
    fs::remove(out + ".txt");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the manifest code below loads and hashes it. The trigrams use the same seed and
    // generator as the samples.
    std::ofstream(ContextFile(out), std::ios::binary)
        << hw::CharacterModel::Write(TextCorpus::Trigrams(gen, seed, kContextLines));
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string sha = hw::LoadedModel::FileSha256(out);
    std::cout << "samples " << set.samples.size() << " from " << set.lines << " lines ("
              << set.miscutLines << " cut wrongly, left out)\nmodel " << out << " "
              << fs::file_size(out) << " bytes sha256 " << sha << "\ntraining took " << seconds
              << " s\n";
    // Reads the files just written back through the normal loader, so the figures describe the
    // model as saved. A failure in this block returns before the index is touched.
    if (auto manifest = Arg(args, "--manifest"); !manifest.empty()) {
        auto model = hw::LoadedModel::FromFiles(out, SourceAlphabet(), ContextFile(out));
        if (!model) return 1;
        // The seed and the sizes 100 and 200 are also Evaluate's defaults; change them in both
        // places to keep the two reports comparable.
        auto eval = Evaluation::Run(*model, gen, kHeldOutSeed, 100, 200);
        std::cout << eval.Report();
        auto independent =
            IndependentSet::Load(SourcePath("tests/tools/hw-model/independent-set.json"));
        if (!independent) return 1;
        auto score = independent->Run(*model);
        std::cout << score.Report();
        nlohmann::json perCharacter = nlohmann::json::object();
        for (const auto& [symbol, t] : score.perSymbol) perCharacter[symbol] = t.Rate();
        nlohmann::json perDevice = nlohmann::json::object();
        for (const auto& [device, d] : score.perDevice) {
            // Keys join the two symbols of a pair with an arrow, and pairs are taken from a rate
            // threshold of 0.01, which is the 1 percent in the manifest's field name.
            nlohmann::json confusions = nlohmann::json::object();
            for (const auto& [pair, rate] : d.ConfusionsAbove(0.01))
                confusions[pair.first + "→" + pair.second] = rate;
            perDevice[device] = {{"calculator_symbols", d.calculator.Rate()},
                                 {"expression_rows_exact", d.expressionRows.Rate()},
                                 {"all_rows_exact", d.allRows.Rate()},
                                 {"digit_confusions_over_1_percent", confusions}};
        }
        // Takes a copy of the list, because the other families and the SVG fonts loaded for this
        // run are appended to it.
        std::vector<std::string> fonts = FontShelf::LatinHershey();
        fonts.insert(fonts.end(), FontShelf::OtherHershey().begin(),
                     FontShelf::OtherHershey().end());
        fonts.insert(fonts.end(), {"mathlow"});
        fonts.insert(fonts.end(), gen.Fonts().SvgFonts().begin(), gen.Fonts().SvgFonts().end());
        nlohmann::json counts = nlohmann::json::object();
        for (const auto& [s, n] : set.Counts()) counts[s] = n;
        // nlohmann::json makes an object of a brace list when each element is a pair starting with
        // a string, and an array otherwise, so "styles" becomes an array of names. A two-string
        // list of pairs would turn into an object. The training time is rounded to whole seconds
        // by adding 0.5 and cutting: 12.6 becomes 13.
        nlohmann::json m = {
            {"tool_version", kToolVersion},
            {"seed", seed},
            {"samples_per_symbol", per},
            {"samples_per_calculator_symbol", perCalculator},
            {"writers_share", writers},
            {"mouse_writers_share", InkGenerator::kMouseShare},
            {"fonts", fonts},
            {"styles",
             {"roman upright", "roman slanted", "script upright", "random writers",
              "random writers with a mouse"}},
            {"hand_forms",
             {"1 with and without flag and foot, the foot apart or drawn on",
              "4 open and closed, one and two strokes, open in one up the stem and down",
              "5 bar first, last or joined, the neck cornered or round",
              "7 with and without crossbar",
              "8 two loops begun at the top or the waist, or one stroke: an S and back up, either "
              "way round, the way back curved or straight",
              "9 small or large, round or narrow loop, begun low or high, straight or curved stem, "
              "one or two strokes",
              "0 round and narrow, overlapping, closed or open", "brackets of several curvatures",
              "+ × = ÷ in either order and direction", "- / . ,",
              "2 and 3 plain, looped and flat-topped", "6"}},
            {"hershey_fonts_data", PackageVersion("hershey-fonts-data")},
            {"inkscape_svg_fonts",
             Arg(args, "--svg-fonts").empty() ? "apt-get download inkscape" : "given folder"},
            {"context", ContextFile(out).filename().string()},
            {"context_sha256", hw::LoadedModel::FileSha256(ContextFile(out))},
            {"libzinnia", PackageVersion("libzinnia0")},
            {"samples", set.samples.size()},
            {"lines", set.lines},
            {"lines_cut_wrongly", set.miscutLines},
            {"sample_counts", counts},
            {"sha256", sha},
            {"size", fs::file_size(out)},
            {"training_seconds", static_cast<int>(seconds + 0.5)},
            {"held_out",
             {{"seed", kHeldOutSeed},
              {"digits_and_operators_grouped", eval.digitsAndOperators.Grouped()},
              {"alphabet_grouped", eval.overall.Grouped()},
              {"alphabet_strict", eval.overall.Strict()},
              {"worst_symbol", eval.Worst().first},
              {"worst_symbol_grouped", eval.Worst().second},
              {"expression_cer", eval.expressionCer},
              {"left_out_style_grouped", eval.leftOutStyle.Grouped()}}},
            {"independent",
             {{"calculator_symbols", score.calculator.Rate()},
              {"expression_rows_exact", score.expressionRows.Rate()},
              {"all_rows_exact", score.allRows.Rate()},
              {"per_device", perDevice},
              {"per_character", perCharacter}}},
        };
        std::ofstream(manifest) << m.dump(2) << '\n';
    }
    if (auto index = Arg(args, "--index"); !index.empty()) {
        std::ifstream in(index);
        std::stringstream text;
        text << in.rdbuf();
        auto doc = core::Json::Parse(text.str());
        if (!doc || !doc->contains("models")) {
            std::cerr << "hw-model: " << index << " is not a model index\n";
            return 1;
        }
        // Entries are matched by bare file name, without the folder of --out. Other fields and
        // entries keep their values; when no entry matches, the index is written back with none
        // changed and no message.
        for (auto& entry : (*doc)["models"])
            if (entry.value("file", std::string()) == fs::path(out).filename().string()) {
                entry["size"] = fs::file_size(out);
                entry["sha256"] = sha;
                entry["context"] = ContextFile(out).filename().string();
            }
        std::ofstream(index) << doc->dump(2) << '\n';
    }
    return 0;
}

// The independent set's figures, from the committed file (or --independent FILE).
int Independent(const std::map<std::string, std::string>& args, const hw::LoadedModel& model) {
    auto file = Arg(args, "--independent",
                    SourcePath("tests/tools/hw-model/independent-set.json").string());
    auto set = IndependentSet::Load(file);
    if (!set) {
        std::cerr << "hw-model: cannot read the independent set " << file << '\n';
        return 1;
    }
    std::cout << set->Run(model).Report();
    if (args.count("--diag"))
        for (const auto& row : set->rows) {
            auto outcome = hw::Recognizer::RecognizeNow(model, row.ink);
            // No result counts as empty text, so such a row is listed as misread unless its own
            // text is empty.
            std::string read = outcome.result ? outcome.result->candidates[0].text : std::string();
            if (read == row.text) continue;
            std::cout << row.text << " -> " << read << "\n";
            for (const auto& r : outcome.readings) {
                std::cout << "   [" << r.chosen << "]";
                // At most four alternatives with their scores are printed for each character,
                // after the chosen one in brackets.
                for (std::size_t k = 0; k < r.best.size() && k < 4; ++k)
                    std::cout << " " << r.best[k].first << ":" << r.best[k].second;
                std::cout << "\n";
            }
        }
    return 0;
}

// The validation rows: made by the independent set's code with seeds of their own, never
// committed, so settings are chosen without looking at the committed set.
int Validate(const std::map<std::string, std::string>& args, const hw::LoadedModel& model) {
    IndependentSet set;
    std::istringstream seeds(Arg(args, "--seeds", kValidationSeeds));
    for (std::string seed; std::getline(seeds, seed, ',');) {
        // Compares the parsed number, not the text, so leading zeros do not get the committed seed
        // past this check. It stops the run before any row is measured.
        if (std::stoull(seed) == kIndependentSeed) {
            std::cerr << "hw-model: " << seed << " is the committed independent set's seed\n";
            return 2;
        }
        auto part = IndependentSet::Make(std::stoull(seed));
        for (auto& row : part.rows) set.rows.push_back(std::move(row));
    }
    std::cout << set.Run(model).Report();
    // Holds pointers into set.rows, so no row may be added or removed from here on. It is filled
    // only under --diag; without that option --png has nothing to draw.
    std::vector<std::pair<const IndependentSet::Row*, std::string>> misread;
    if (auto device = Arg(args, "--diag"); !device.empty())
        for (const auto& row : set.rows) {
            if (row.device != device) continue;
            auto outcome = hw::Recognizer::RecognizeNow(model, row.ink);
            std::string read = outcome.result ? outcome.result->candidates[0].text : std::string();
            if (read == row.text) continue;
            std::cout << row.kind << " " << row.text << " -> " << read << "\n";
            misread.emplace_back(&row, read);
        }
    // A picture of the misread rows, each under its truth and reading.
    auto png = Arg(args, "--png");
    // At least one row a page: with 0 the page loop's start position would stay at 0 and never
    // reach its end.
    const std::size_t perPage = std::max<std::size_t>(1, std::stoul(Arg(args, "--rows", "10")));
    const double zoom = std::stod(Arg(args, "--zoom", "1"));
    // Pages begin at misread rows below 60, a limit on where a page starts rather than on the rows
    // drawn. With 25 misread rows and 10 a page there are three pages, of 10, 10 and 5 rows. With
    // 100 and 7 a page the last starts at 56 and runs through row 62.
    for (std::size_t page = 0;
         !png.empty() && page * perPage < std::min<std::size_t>(misread.size(), 60); ++page) {
        // Cannot wrap below zero, since the loop condition keeps the page's start under the number
        // of misread rows.
        std::size_t rows = std::min<std::size_t>(misread.size() - page * perPage, perPage);
        double height = 150 * zoom, width = 1200 * zoom;
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(width), int(height * double(rows)));
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (std::size_t r = 0; r < rows; ++r) {
            // Save and restore undo this row's moves and zoom; otherwise they would add up from
            // row to row.
            cairo_save(cr);
            cairo_translate(cr, 0, double(r) * height);
            cairo_set_source_rgb(cr, 0.6, 0.1, 0.1);
            // The label is placed before the zoom is applied, so its text keeps its size at any
            // --zoom.
            cairo_move_to(cr, 5, 14);
            const auto& [row, read] = misread[page * perPage + r];
            std::string label = row->text + "  ->  " + read;
            cairo_show_text(cr, label.c_str());
            // Finds the ink's top left corner, starting from values larger than any expected
            // coordinate.
            float top = 1e9f, left = 1e9f;
            for (const auto& s : row->ink.strokes)
                for (const auto& p : s.points) top = std::min(top, p.y), left = std::min(left, p.x);
            // Cairo applies the last transform to a point first: subtract the corner, zoom, then
            // move to the margin. With left 30 and zoom 2, x = 40 lands at (40 - 30) * 2 + 10 =
            // 30. The margin itself is therefore not zoomed, and 22 leaves room for the label.
            cairo_translate(cr, 10, 22);
            cairo_scale(cr, zoom, zoom);
            cairo_translate(cr, -left, -top);
            cairo_set_source_rgb(cr, 0.05, 0.1, 0.4);
            DrawInk(cr, row->ink);
            cairo_restore(cr);
        }
        // The page number is appended to the whole name given: "bad.png" produces "bad.png-0.png",
        // "bad.png-1.png" and so on.
        cairo_surface_write_to_png(surface, (png + "-" + std::to_string(page) + ".png").c_str());
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    return 0;
}

// Writes the independent set (and a picture of its first rows, with --png).
int MakeIndependent(const std::map<std::string, std::string>& args) {
    // Without --seed this makes the rows of the committed seed; Validate refuses that seed, so the
    // two sets stay apart.
    auto set =
        IndependentSet::Make(std::stoull(Arg(args, "--seed", std::to_string(kIndependentSeed))));
    if (!set.Save(Arg(args, "--out", "independent-set.json"))) return 1;
    if (auto png = Arg(args, "--png"); !png.empty()) {
        std::size_t rows =
            std::min<std::size_t>(set.rows.size(), std::stoul(Arg(args, "--rows", "30")));
        // The largest coordinates among the drawn rows give every row a band of the same height
        // plus a gap of 10: a height of 50 and 30 rows make a picture 1800 pixels high.
        double height = 0, width = 0;
        for (std::size_t r = 0; r < rows; ++r)
            for (const auto& s : set.rows[r].ink.strokes)
                for (const auto& p : s.points)
                    height = std::max<double>(height, p.y), width = std::max<double>(width, p.x);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(width + 40),
                                                              int((height + 10) * double(rows)));
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.05, 0.1, 0.4);
        for (std::size_t r = 0; r < rows; ++r) {
            cairo_save(cr);
            cairo_translate(cr, 0, double(r) * (height + 10));
            DrawInk(cr, set.rows[r].ink);
            cairo_restore(cr);
        }
        cairo_surface_write_to_png(surface, png.c_str());
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    std::cout << set.rows.size() << " rows\n";
    return 0;
}

// The context file is optional here: without one beside the model an empty path is passed on. The
// alphabet is the source tree's, whatever --alphabet says. Returns null after printing a message,
// and callers turn that into exit code 1.
std::shared_ptr<const hw::LoadedModel> ModelArg(const std::map<std::string, std::string>& args) {
    fs::path context = ContextFile(Arg(args, "--model"));
    auto model = hw::LoadedModel::FromFiles(Arg(args, "--model"), SourceAlphabet(),
                                            fs::exists(context) ? context : fs::path());
    if (!model) std::cerr << "hw-model: the model could not be loaded\n";
    return model;
}

// Prints two reports, first on freshly generated ink and then on the independent set, whose return
// value becomes the exit code.
int Evaluate(const std::map<std::string, std::string>& args, const InkGenerator& gen) {
    auto model = ModelArg(args);
    if (!model) return 1;
    auto e = Evaluation::Run(
        *model, gen, std::stoull(Arg(args, "--seed", std::to_string(kHeldOutSeed))),
        std::stoul(Arg(args, "--per-symbol", "100")), std::stoul(Arg(args, "--lines", "200")));
    std::cout << e.Report();
    return Independent(args, *model);
}

int Render(const std::map<std::string, std::string>& args, const InkGenerator& gen) {
    // One generator serves the choice of style and then each line in turn, so adding or moving a
    // draw changes all the ink after it for the same seed.
    Rng rng(std::stoull(Arg(args, "--seed", "1")));
    // Only the presence of --writer matters, not its value, and --forms implies a random writer
    // too. Otherwise one of the first three training styles is picked.
    auto style = args.count("--writer") || args.count("--forms")
                     ? gen.RandomWriter(rng)
                     : InkGenerator::TrainingStyles()[rng.Below(3)];
    if (args.count("--forms"))
        style.handForms = std::stod(Arg(args, "--forms"));  // 1: every symbol that has one
    // Lines of the text, one under the other.
    hw::Ink ink;
    // Empty text yields no line at all, so the output then has no strokes.
    std::istringstream in(Arg(args, "--text"));
    std::string text;
    double dy = 0;
    while (std::getline(in, text, '\n')) {
        auto line = gen.LineFromText(text, style, Evaluation::kJitter, rng);
        for (auto& s : line.ink.strokes) {
            // Each line is generated at the same height and pushed down here by 60 units a line,
            // so the third line sits 120 lower.
            for (auto& p : s.points) p.y += static_cast<float>(dy);
            ink.strokes.push_back(std::move(s));
        }
        dy += 60;
    }
    if (auto json = Arg(args, "--json"); !json.empty()) {
        nlohmann::json strokes = nlohmann::json::array();
        for (const auto& s : ink.strokes) {
            nlohmann::json pts = nlohmann::json::array();
            // Each point becomes an array of x, y and time.
            for (const auto& p : s.points)
                pts.push_back({std::round(p.x * 100) / 100, std::round(p.y * 100) / 100, p.timeMs});
            strokes.push_back(pts);
        }
        std::ofstream(json)
            << nlohmann::json{{"text", Arg(args, "--text")}, {"strokes", strokes}}.dump() << '\n';
    }
    if (auto png = Arg(args, "--png"); !png.empty()) {
        // Starting from 0 keeps the picture valid without ink: the margin of 20 at scale 3 still
        // gives 60 by 60 pixels.
        float w = 0, h = 0;
        for (const auto& s : ink.strokes)
            for (const auto& p : s.points) w = std::max(w, p.x), h = std::max(h, p.y);
        double scale = 3;
        cairo_surface_t* surface = cairo_image_surface_create(
            CAIRO_FORMAT_RGB24, int((w + 20) * scale), int((h + 20) * scale));
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgb(cr, 0.05, 0.1, 0.4);
        DrawInk(cr, ink);
        cairo_surface_write_to_png(surface, png.c_str());
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    return 0;
}

// How the segmentation cuts generated lines: the truth, then the cut (one "#" a character).
int Cuts(const std::map<std::string, std::string>& args, const InkGenerator& gen) {
    // Prints how Segment divides lines whose true division is known. It needs no model, and wrong
    // cuts are only reported: the exit code is 0 either way.
    Rng rng(std::stoull(Arg(args, "--seed", "1")));
    std::size_t n = std::stoul(Arg(args, "--lines", "30")), wrong = 0;
    auto styles = InkGenerator::TrainingStyles();
    if (args.count("--symbols")) {  // each symbol between two others, a few times per style
        for (const auto& sym : gen.GetAlphabet().Symbols()) {
            int bad = 0;
            // Twelve draws go round the first three styles, four for each. The symbol stands
            // between "n" and "4", so a right cut is one line of three characters; a symbol split
            // in two makes four, and one merged with a neighbour makes two. Only the count is
            // checked, not which strokes went where.
            for (int k = 0; k < 12; ++k) {
                auto line = gen.LineFromText("n" + sym.text + "4", styles[k % 3], 1.0, rng);
                hw::Ink clean;
                hw::Segmenter::Clean(line.ink, clean);
                hw::Segmenter::Densify(clean);
                auto lines = hw::Segmenter::Segment(clean);
                bad += !(lines.size() == 1 && lines[0].characters.size() == 3);
            }
            if (bad) std::cout << sym.text << " " << bad << "/12\n";
        }
        return 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        auto text = args.count("--text") ? Arg(args, "--text")
                    : (i / 3) % 3 == 0   ? gen.RandomExpression(rng)
                                         : gen.RandomWords(rng, {});
        auto line = gen.LineFromText(text, styles[i % styles.size()], 1.0, rng);
        // Ink is cleaned, then densified, then cut. The stroke numbers in the cut are used below
        // to index line.strokeSymbol, so these steps have to leave the strokes in their original
        // order and number.
        hw::Ink clean;
        hw::Segmenter::Clean(line.ink, clean);
        hw::Segmenter::Densify(clean);
        std::string truth, cut;
        // Truth and cut are compared as patterns of "#" and spaces: two joined symbols, a space
        // and a third give "## #". The truth has no " | ", so a cut into two lines always counts
        // as wrong.
        for (std::size_t k = 0; k < line.symbols.size(); ++k)
            truth += (line.spaceBefore[k] ? " " : "") + std::string("#");
        auto lines = hw::Segmenter::Segment(clean);
        std::string shown;  // each cut character as the truth symbols of its strokes
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (l) cut += " | ", shown += " | ";
            for (const auto& c : lines[l].characters) {
                cut += (c.spaceBefore ? " " : "") + std::string("#");
                shown += c.spaceBefore ? " [" : "[";
                // SIZE_MAX stands for no symbol yet. Neighbouring strokes of the same symbol print
                // it once, so the two bars of "=" show as [=], while a 1 merged with a plus shows
                // as [1+].
                std::size_t last = SIZE_MAX;
                for (auto s : c.strokes)
                    if (line.strokeSymbol[s] != last)
                        shown += line.symbols[last = line.strokeSymbol[s]];
                shown += "]";
            }
        }
        bool ok = truth == cut;
        if (args.count("--boxes"))
            for (const auto& l : lines)
                for (const auto& c : l.characters)
                    std::cout << "  [" << c.box.left << "," << c.box.top << " " << c.box.right
                              << "," << c.box.bottom << "] strokes " << c.strokes.size()
                              << " lineh " << l.height << "\n";
        wrong += !ok;
        // Right cuts are listed only with --all; the wrong ones are marked and always listed.
        if (!ok || args.count("--all"))
            std::cout << (ok ? "  " : "✗ ") << styles[i % styles.size()].name << ": " << line.Text()
                      << "\n    " << truth << "\n    " << cut << "\n    " << shown << "\n";
    }
    std::cout << wrong << " of " << n << " cut wrongly\n";
    return 0;
}

int Sheet(const std::map<std::string, std::string>& args, const InkGenerator& gen) {
    std::string font = Arg(args, "--font", "rowmans");
    // Sixteen columns of 60 by six rows of 70 hold exactly the 96 codes from 32 to 127.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16 * 60, 6 * 70);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int c = 32; c < 128; ++c) {
        // Code 65, "A", gives 33, so it goes in column 1 of row 2, counted from 0.
        int col = (c - 32) % 16, row = (c - 32) / 16;
        double width = 0;
        auto strokes = gen.Glyph(font, static_cast<unsigned char>(c), &width);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_move_to(cr, col * 60 + 3, row * 70 + 12);
        char label[2] = {static_cast<char>(c), 0};
        cairo_show_text(cr, label);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1.2);
        for (const auto& s : strokes) {
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Glyphs have y pointing up and cairo has it pointing down, hence the subtraction.
                // The baseline lies 50 below the cell's top, so a digit 21 high reaches up to 29,
                // clear of the label's baseline at 12.
                double x = col * 60 + 15 + s[i].first, y = row * 70 + 50 - s[i].second;
                i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
            }
            cairo_stroke(cr);
        }
    }
    cairo_surface_write_to_png(surface, Arg(args, "--png", "sheet.png").c_str());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: hw-model train|evaluate|render|sheet ...\n";
        return 2;
    }
    std::string command = argv[1];
    std::map<std::string, std::string> args;
    // Options are strictly name and value pairs, which is why switches need a value such as
    // "--diag 1". A last name without a value is dropped, and a repeated name keeps its last
    // value.
    for (int i = 2; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
    auto alphabet = ReadAlphabet(Arg(args, "--alphabet", SourceAlphabet().string()));
    if (!alphabet) {
        std::cerr << "hw-model: cannot read the alphabet\n";
        return 1;
    }
    InkGenerator gen(std::move(*alphabet));
    // Train is left out because it picks the fonts from this folder itself; loading the folder
    // here as well would bring in those it filters out.
    if (auto svg = Arg(args, "--svg-fonts"); !svg.empty() && command != "train")
        gen.Fonts().AddSvgFolder(svg);
    // Number options that do not parse throw from the standard conversions inside the commands and
    // end here as a message and exit code 2, the code also used for wrong usage; work that fails
    // returns 1.
    try {
        if (command == "train") return Train(args, gen);
        if (command == "evaluate") return Evaluate(args, gen);
        if (command == "render") return Render(args, gen);
        if (command == "sheet") return Sheet(args, gen);
        if (command == "cuts") return Cuts(args, gen);
        if (command == "independent") return MakeIndependent(args);
        if (command == "validate") {
            auto model = ModelArg(args);
            return model ? Validate(args, *model) : 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "hw-model: " << e.what() << '\n';
        return 2;
    }
    std::cerr << "hw-model: unknown command " << command << '\n';
    return 2;
}
