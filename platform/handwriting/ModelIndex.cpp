/*
 * Reads models.json into entries, all or nothing, and keeps one shared index for the process.
 * Shared loads it on first use and remembers a failure as well as a success, until
 * OverrideDirectory clears both. Lookups walk the entries in file order and return pointers into
 * the index, so an entry lives no longer than the index it came from.
 */
#include "platform/handwriting/ModelIndex.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/core/Bundle.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/handwriting/LoadedModel.h"

namespace hw {
namespace {

// Guards the three variables below, but not the index behind the pointer Shared returns: that one
// is destroyed by OverrideDirectory.
std::mutex gMutex;
std::optional<std::filesystem::path> gOverride;
std::unique_ptr<ModelIndex> gShared;
bool gSharedTried = false;

}  // namespace

std::optional<ModelIndex> ModelIndex::Load(const std::filesystem::path& directory) {
    std::ifstream in(directory / "models.json", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto doc = core::Json::Parse(text.str());
    if (!doc || !doc->is_object() || !doc->contains("models") || !(*doc)["models"].is_array())
        return std::nullopt;
    ModelIndex index;
    index.directory_ = directory;
    for (const auto& m : (*doc)["models"]) {
        if (!m.is_object()) return std::nullopt;
        Entry e;
        // A missing key or a wrong type throws, and one bad entry rejects the whole index.
        try {
            e.id = m.at("id").get<std::string>();
            e.file = m.at("file").get<std::string>();
            e.size = m.at("size").get<std::uintmax_t>();
            e.sha256 = m.at("sha256").get<std::string>();
            e.alphabet = m.at("alphabet").get<std::string>();
            e.context = m.value("context", std::string());
            for (const auto& t : m.at("tags")) e.tags.push_back(t.get<std::string>());
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // Plain file names only: the index never points outside its folder.
        for (const std::string* name : {&e.file, &e.alphabet, &e.context})
            if ((name->empty() && name != &e.context) || name->find('/') != std::string::npos ||
                *name == "." || *name == "..")
                return std::nullopt;
        index.entries_.push_back(std::move(e));
    }
    return index;
}

const ModelIndex* ModelIndex::Shared() {
    std::lock_guard lock(gMutex);
    if (!gSharedTried) {
        // Set before the attempt, so a missing index is neither searched for nor warned about
        // again.
        gSharedTried = true;
        std::optional<std::filesystem::path> dir = gOverride;
        if (!dir)
            if (auto res = core::Bundle::ResourceDir()) dir = *res / "handwriting";
        if (dir)
            if (auto index = Load(*dir)) gShared = std::make_unique<ModelIndex>(std::move(*index));
        if (!gShared)
            core::Log::Warning(
                "Handwriting: no model index in " +
                (dir ? (*dir / "models.json").string() : std::string("the resources")));
    }
    return gShared.get();
}

void ModelIndex::OverrideDirectory(std::optional<std::filesystem::path> directory) {
    {
        std::lock_guard lock(gMutex);
        gOverride = std::move(directory);
        gShared.reset();
        gSharedTried = false;
    }
    // Called once gMutex is released, so ForgetAll runs without this lock held.
    LoadedModel::ForgetAll();
}

const ModelIndex::Entry* ModelIndex::ForTag(std::string_view tag) const {
    // The first match wins: a tag listed by two entries belongs to the earlier one.
    for (const auto& e : entries_)
        for (const auto& t : e.tags)
            if (t == tag) return &e;
    return nullptr;
}

const ModelIndex::Entry* ModelIndex::ForId(std::string_view id) const {
    for (const auto& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

}  // namespace hw
