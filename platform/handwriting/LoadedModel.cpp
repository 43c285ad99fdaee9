/*
 * Loads zinnia models from disk, shares them through a process-wide cache and classifies strokes
 * with them. ForEntry looks in the cache, then checks the file's size and SHA-256 against the
 * index before Open reads the alphabet, the optional context model and the memory-mapped
 * recognizer; FromFiles goes straight to Open, without check or cache. Classify then runs on the
 * opened recognizer under the model's own mutex.
 */
#include "platform/handwriting/LoadedModel.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zinnia.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/handwriting/Segmenter.h"

namespace hw {
namespace {

std::mutex gCacheMutex;
std::map<std::string, std::shared_ptr<const LoadedModel>> gCache;  // by file and hash

}  // namespace

// Gives an empty string when the file cannot be opened, and otherwise hashes it in 64 KiB pieces,
// so its size does not matter for memory.
std::string LoadedModel::FileSha256(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    char buf[65536];
    // The last, short read sets the stream's fail state but still leaves bytes in buf; gcount()
    // lets them be hashed before the loop ends.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        g_checksum_update(checksum, reinterpret_cast<const guchar*>(buf),
                          static_cast<gssize>(in.gcount()));
    std::string out = g_checksum_get_string(checksum);  // lower-case hexadecimal
    g_checksum_free(checksum);
    return out;
}

// Must stay the inverse of SymbolFor, which Classify applies to each result, so that ":" survives
// the round trip.
std::string LoadedModel::LabelFor(const std::string& symbol) {
    return symbol == ":" ? "U+003A" : symbol;
}

std::string LoadedModel::SymbolFor(const std::string& label) {
    return label == "U+003A" ? ":" : label;
}

std::shared_ptr<const LoadedModel> LoadedModel::ForEntry(const ModelIndex& index,
                                                         const ModelIndex::Entry& entry) {
    auto file = index.Directory() / entry.file;
    // The hash is part of the key, so an index entry with a new hash misses the old model and is
    // loaded afresh. A hit skips the checks on the file.
    std::string key = file.string() + "#" + entry.sha256;
    {
        std::lock_guard lock(gCacheMutex);
        if (auto it = gCache.find(key); it != gCache.end()) return it->second;
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        core::Log::Warning("Handwriting: the model file " + file.string() + " is missing");
        return nullptr;
    }
    // The size is compared first, so a truncated file is refused without reading it through.
    if (size != entry.size || FileSha256(file) != entry.sha256) {
        core::Log::Warning("Handwriting: the model file " + file.string() +
                           " is damaged (its size or SHA-256 differs from models.json)");
        return nullptr;
    }
    auto model =
        Open(file, index.Directory() / entry.alphabet, entry.id,
             entry.context.empty() ? std::filesystem::path() : index.Directory() / entry.context);
    if (!model) return nullptr;
    // The lock was not held while loading, so two threads may both have opened the model; emplace
    // keeps the first, and both callers get that one.
    std::lock_guard lock(gCacheMutex);
    return gCache.emplace(key, model).first->second;
}

std::shared_ptr<const LoadedModel> LoadedModel::FromFiles(const std::filesystem::path& model,
                                                          const std::filesystem::path& alphabet,
                                                          const std::filesystem::path& context) {
    return Open(model, alphabet, model.stem().string(), context);
}

// Only drops the cache's references: a model still held by a caller lives until that caller lets
// go.
void LoadedModel::ForgetAll() {
    std::lock_guard lock(gCacheMutex);
    gCache.clear();
}

std::shared_ptr<const LoadedModel> LoadedModel::Open(const std::filesystem::path& file,
                                                     const std::filesystem::path& alphabetFile,
                                                     std::string id,
                                                     const std::filesystem::path& contextFile) {
    // An unreadable file leaves text empty, which Parse rejects like a list without symbols.
    std::ifstream in(alphabetFile, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    auto alphabet = Alphabet::Parse(text.str());
    if (!alphabet) {
        core::Log::Warning("Handwriting: the alphabet file " + alphabetFile.string() +
                           " is missing or malformed");
        return nullptr;
    }
    std::shared_ptr<LoadedModel> model(new LoadedModel);
    model->id_ = std::move(id);
    model->alphabet_ = std::move(*alphabet);
    if (!contextFile.empty()) {
        // Without it the lines are read character by character, as before.
        std::ifstream c(contextFile, std::ios::binary);
        std::ostringstream ctext;
        if (c) ctext << c.rdbuf();
        model->context_ = CharacterModel::Parse(ctext.str(), model->alphabet_);
        if (!model->context_)
            core::Log::Warning("Handwriting: the context file " + contextFile.string() +
                               " is missing or malformed");
    }
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // An empty file is passed over because mmap refuses a length of zero; map_ then stays null and
    // the load fails below.
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
        model->size_ = static_cast<std::size_t>(st.st_size);
        void* map = mmap(nullptr, model->size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) model->map_ = map;
    }
    // The mapping stays valid after its descriptor is closed.
    if (fd >= 0) close(fd);
    if (model->map_) {
        model->recognizer_ = zinnia_recognizer_new();
        if (!zinnia_recognizer_open_from_ptr(model->recognizer_,
                                             static_cast<const char*>(model->map_), model->size_)) {
            zinnia_recognizer_destroy(model->recognizer_);
            // Cleared so that the destructor does not destroy it a second time; the destructor
            // still unmaps the file.
            model->recognizer_ = nullptr;
        }
    }
    if (!model->recognizer_) {
        core::Log::Warning("Handwriting: the model file " + file.string() + " could not be loaded");
        return nullptr;
    }
    return model;
}

// The recognizer goes first, while the mapping it was opened from still exists.
LoadedModel::~LoadedModel() {
    if (recognizer_) zinnia_recognizer_destroy(recognizer_);
    if (map_) munmap(map_, size_);
}

std::vector<std::pair<std::string, float>> LoadedModel::Classify(const Strokes& strokes,
                                                                 std::size_t nbest) const {
    std::vector<std::pair<std::string, float>> out;
    zinnia_character_t* c = zinnia_character_new();
    zinnia_character_set_width(c, Segmenter::kBoxSize);
    zinnia_character_set_height(c, Segmenter::kBoxSize);
    for (std::size_t s = 0; s < strokes.size(); ++s)
        for (const auto& [x, y] : strokes[s]) zinnia_character_add(c, s, x, y);
    // The character is built per call without the lock; classifying and reading the result happen
    // under it, one thread at a time for each model.
    std::lock_guard lock(mutex_);
    // When classification yields no result, the list stays empty.
    if (zinnia_result_t* r = zinnia_recognizer_classify(recognizer_, c, nbest)) {
        for (std::size_t i = 0; i < zinnia_result_size(r); ++i)
            out.emplace_back(SymbolFor(zinnia_result_value(r, i)), zinnia_result_score(r, i));
        zinnia_result_destroy(r);
    }
    zinnia_character_destroy(c);
    return out;
}

}  // namespace hw
