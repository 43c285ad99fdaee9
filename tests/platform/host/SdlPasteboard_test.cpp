// The image copy without a display: the tool is chosen by video driver and fed the PNG on its
// standard input; failures warn once and leave no image behind.
#include "platform/host/SdlPasteboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/core/ChildEnvironment.h"
#include "platform/core/Log.h"
#include "tests/platform/core/TempDir.h"

namespace {

// Collects the warning lines logged while it is in scope. The sink captures this object, so the
// destructor must put the previous sink back before the object goes. The sink adds to lines
// without a lock; the tests here read them only after WaitForWriters has returned.
struct Warnings {
    Warnings() {
        previous = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kWarning) lines.emplace_back(line);
        });
    }
    ~Warnings() { core::Log::SetSink(previous); }
    std::vector<std::string> lines;
    core::Log::Sink previous;
};

// The fixed seed gives the same bytes in every run, so a mismatch can be repeated. They are not a
// real PNG: the tests need only that the bytes pass through unchanged.
std::vector<std::uint8_t> Bytes(size_t n) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

TEST(SdlPasteboard, TheToolFollowsTheVideoDriver) {
    auto x11 = host::SdlPasteboard::ImageCopierFor("x11");
    EXPECT_EQ(x11.argv, (std::vector<std::string>{"xclip", "-selection", "clipboard", "-t",
                                                  "image/png", "-i"}));
    EXPECT_EQ(x11.package, "xclip");
    auto wayland = host::SdlPasteboard::ImageCopierFor("wayland");
    EXPECT_EQ(wayland.argv, (std::vector<std::string>{"wl-copy", "--type", "image/png"}));
    EXPECT_EQ(wayland.package, "wl-clipboard");
    for (auto other : {"offscreen", "dummy", "kmsdrm", ""})
        EXPECT_TRUE(host::SdlPasteboard::ImageCopierFor(other).argv.empty()) << other;
}

TEST(SdlPasteboard, TheWholeImageReachesTheToolsInputAsArguments) {
    namespace fs = std::filesystem;
    // The process id keeps two runs of this test at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("padplat-clip-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // A name a shell would split or expand arrives as one argument.
    fs::path out = dir / "a b; $(touch x).png";
    Warnings w;
    host::SdlPasteboard pb;
    auto png = Bytes(3 << 20);  // larger than a pipe holds
    // With sh -c, the argument after the script becomes $0, and the quoted "$0" is not split or
    // expanded again. The path therefore stays whole only if the argument list reaches the program
    // without being joined into a command line.
    pb.CopyImageWith({{"sh", "-c", "cat > \"$0\"", out.string()}, "coreutils"}, png);
    // Read earlier, the file could still be missing or hold only part of the image.
    pb.WaitForWriters();
    std::ifstream in(out, std::ios::binary);
    std::vector<std::uint8_t> got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, png);
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_TRUE(w.lines.empty());
    fs::remove_all(dir);
}

// The tool gets what every child of ours gets: our environment without our credentials.
TEST(SdlPasteboard, TheToolGetsNoWithheldVariable) {
    core::testing::TempDir dir;
    core::testing::ScopedEnv key("TALLIVO_MATHOCR_APP_KEY", "secret-key");
    core::testing::ScopedEnv kept("TALLIVO_CLIP_TEST", "kept");
    // The prefix covers TALLIVO_MATHOCR_APP_KEY but not TALLIVO_CLIP_TEST, so one variable must
    // disappear and the other must stay.
    core::ChildEnvironment::Withhold("TALLIVO_MATHOCR_");
    std::filesystem::path out = dir.path() / "env";
    host::SdlPasteboard pb;
    // The script writes out its environment first and then drains its input, so the writer does
    // not meet a closed pipe.
    pb.CopyImageWith({{"sh", "-c", "env > \"$0\"; cat > /dev/null", out.string()}, "coreutils"},
                     Bytes(1000));
    pb.WaitForWriters();
    std::ifstream in(out);
    std::string env((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(env.find("TALLIVO_CLIP_TEST=kept\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("TALLIVO_MATHOCR_"), std::string::npos) << env;
    // Looks for the value too, in case it got through under another name.
    EXPECT_EQ(env.find("secret"), std::string::npos);
}

TEST(SdlPasteboard, AMissingFailingOrStuckToolWarnsOnceNamingThePackage) {
    struct Case {
        std::vector<std::string> argv;
        std::string says;
    };
    // The third script closes its input before it exits, so writing the image can fail before the
    // tool has ended; the warning must still give the exit status.
    const Case cases[] = {
        {{"tallivo-no-such-copy-tool"}, "was not found"},
        {{"sh", "-c", "exit 3"}, "exit status 3"},
        {{"sh", "-c", "exec 0<&-; exit 1"}, "exit status 1"},  // gone before reading
        {{"sleep", "30"}, "did not finish within 2 s"},
    };
    for (const Case& c : cases) {
        Warnings w;
        host::SdlPasteboard pb;
        auto start = std::chrono::steady_clock::now();
        // 200000 bytes are more than the 64 KiB a Linux pipe holds by default, so a tool that
        // never reads, like sleep, leaves the writer with a full pipe.
        pb.CopyImageWith({c.argv, "some-package"}, Bytes(200000));
        pb.WaitForWriters();
        double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Leaves slack over the 2 s limit but stays well below the 30 s that sleep would take.
        EXPECT_LT(took, 10) << c.argv[0];
        ASSERT_EQ(w.lines.size(), 1u) << c.argv.back();
        EXPECT_NE(w.lines[0].find(c.says), std::string::npos) << w.lines[0];
        EXPECT_NE(w.lines[0].find("some-package"), std::string::npos) << w.lines[0];
        EXPECT_FALSE(pb.ImagePng()) << c.argv.back();
    }
}

}  // namespace
