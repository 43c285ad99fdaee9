// The defaults file is read at every start and may hold anything (a damaged disk, another
// program): reading it must never crash, and a write must leave a file that reads back whole,
// with every setting it could read before.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

namespace fs = std::filesystem;

namespace {

// One folder for the whole run, in memory where possible: every write flushes to disk.
const fs::path& Folder() {
    static const struct Made {
        fs::path path;
        Made() {
            const fs::path base =
                fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
            std::string tmpl = (base / "tallivo-defaults-fuzz-XXXXXX").string();
            if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
            path = tmpl;
            core::Log::SetSink([](core::Log::Level, std::string_view) {});  // "kept aside" lines
        }
        ~Made() { fs::remove_all(path); }
    } made;
    return made.path;
}

// The XML text stands for the values: it compares NaN with NaN, and -0 with 0 as the file does.
std::string Text(core::Value::Dictionary values) {
    values.erase("fuzz");
    return core::PropertyList::EncodeXml(core::Value(std::move(values)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& folder = Folder();
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    const fs::path file = folder / "defaults.plist";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;

    core::UserDefaults defaults(file);
    for (const char* key : {"AlreadyRun", "RoundTo", "Theme", "last_lines", "Memory"}) {
        (void)defaults.Bool(key);
        (void)defaults.Integer(key);
        (void)defaults.Double(key);
        (void)defaults.String(key);
        (void)defaults.Data(key);
    }
    if (!defaults.Set("fuzz", 1)) std::abort();

    const auto before = core::PropertyList::Decode(bytes);
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    const auto after = core::PropertyList::Decode(written);
    if (!after || !after->AsDictionary() || core::UserDefaults(file).Integer("fuzz") != 1)
        std::abort();
    if (before && before->AsDictionary() &&
        Text(*before->AsDictionary()) != Text(*after->AsDictionary())) {
        std::abort();
    }
    return 0;
}
