/*
 * Checks how several starts of the program settle which one runs, and how the later ones hand it
 * their URLs over a Unix socket. The start that gets to listen is kFirst; a later one connects,
 * sends its URLs and ends as kForwarded. The listening thread answers with one byte, 1 for
 * accepted and 0 for refused, and posts the work, so URLs and raises show up only once the host
 * runs turns. A message is a 32-bit count followed by a 32-bit length and the bytes for each URL.
 * Where no socket can be set up, Start gives kAlone.
 */
#include "platform/host/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/host/HeadlessHost.h"
#include "tests/platform/core/TempDir.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using core::testing::ScopedEnv;
using core::testing::TempDir;
using Role = SingleInstance::Role;

class UrlRecorder : public ui::ApplicationDelegate {
  public:
    // Called while the test runs turns, not on the listening thread, so the list needs no lock.
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

// Warnings come from the listening thread.
class Warnings {
  public:
    Warnings() {
        previous_ = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (level == core::Log::Level::kWarning) lines_.emplace_back(line);
        });
    }
    ~Warnings() { core::Log::SetSink(previous_); }
    // Returns a copy, so the caller can look through it while the listening thread goes on adding.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    core::Log::Sink previous_;
};

// A launched headless application whose first instance listens in a temporary folder.
class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        delegate_ = std::make_shared<UrlRecorder>();
        // The delegate and the raise callback are in place before Start, because messages can
        // arrive as soon as the socket listens.
        host_.Launch(delegate_);
        first_.SetRaiseWindow([this] { ++raised_; });
        ASSERT_EQ(first_.Start({}), Role::kFirst);
        ASSERT_TRUE(first_.IsListening());
    }

    // Runs turns until `n` messages were handled (the listener posts from its own thread).
    void WaitForRaises(int n) {
        // Gives up silently after 300 rounds of 10 ms, about 3 s, so the caller must check the
        // count itself.
        for (int i = 0; i < 300 && raised_ < n; ++i) {
            host_.RunTurn();
            if (raised_ < n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Sends raw bytes as a later process would and returns the answer byte (-1: none).
    int SendRaw(const std::string& bytes) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path_.c_str(), sizeof(addr.sun_path) - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        // MSG_NOSIGNAL turns a connection closed by the listener into a failed send; without it
        // SIGPIPE would end the whole test program.
        EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
        ::shutdown(fd, SHUT_WR);
        // The shutdown closed only the sending direction: the listener sees where the message
        // ends, and its answer can still come back.
        unsigned char answer = 0;
        // Blocks until the listener answers or closes; a close without an answer reads 0 bytes and
        // gives -1.
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        ::close(fd);
        return n == 1 ? answer : -1;
    }

    // The order of these members matters: path_ is built from tmp_ and first_ from path_.
    // Destruction runs the other way, so first_ goes while the host and the folder still exist.
    TempDir tmp_;
    fs::path path_ = tmp_.path() / "tallivo.sock";
    HeadlessHost host_;
    std::shared_ptr<UrlRecorder> delegate_;
    SingleInstance first_{path_};
    int raised_ = 0;
};

// Writes the highest byte first: 17 becomes 00 00 00 11 and 64 * 1024 becomes 00 01 00 00, in hex.
std::string U32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

TEST_F(SingleInstanceTest, ALaterStartForwardsItsUrlsInOrderAndRaisesTheWindow) {
    struct stat st {};
    ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the owner may read or write, and on Linux connecting to a socket file needs write
    // permission.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SingleInstance second(path_);
    EXPECT_EQ(second.Start({"sumvio://command.typed?type=C", "sumvio://ui.openmem"}),
              Role::kForwarded);
    EXPECT_FALSE(second.IsListening());
    SingleInstance third(path_);
    EXPECT_EQ(third.Start({}), Role::kForwarded);  // no URLs: only brings the window up
    // kForwarded means the message was accepted, not that its URLs were opened; that takes turns
    // of the host. Two starts give two raises, the one without URLs included.
    WaitForRaises(2);
    EXPECT_EQ(raised_, 2);
    EXPECT_EQ(delegate_->urls,
              (std::vector<std::string>{"sumvio://command.typed?type=C", "sumvio://ui.openmem"}));
}

TEST_F(SingleInstanceTest, MalformedMessagesAreDroppedWholeWithAWarning) {
    Warnings warnings;
    const std::string ok = U32(1) + U32(3) + "a:b";
    // The first entry passes its length because a plain literal would end at the first zero byte.
    // In "length past the end" the first URL is well formed, yet it must not be opened: the second
    // claims 10 bytes and has 5. In "not UTF-8" the byte C3 needs a continuation byte and 28 is
    // not one; C0 AF is a two-byte spelling of the slash.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"too short", std::string("\x00\x00", 2)},
        {"too many URLs", U32(17) + std::string(17 * 4, '\0')},
        {"URL too long", U32(1) + U32(64 * 1024 + 1) + std::string(64 * 1024 + 1, 'x')},
        {"length past the end", U32(2) + U32(3) + "a:b" + U32(10) + "short"},
        {"bytes after the last URL", ok + "zz"},
        {"not UTF-8", U32(1) + U32(4) + "a:\xC3\x28"},
        {"overlong UTF-8", U32(1) + U32(3) + "\xC0\xAF/"},
    };
    for (const Case& c : cases) EXPECT_EQ(SendRaw(c.bytes), 0) << c.what;
    // Counted right after the last answer, so the listener has to log its warning before it
    // answers.
    EXPECT_EQ(warnings.Lines().size(), std::size(cases));

    // The API refuses the same limits from the sending side.
    SingleInstance many(path_);
    EXPECT_EQ(many.Start(std::vector<std::string>(17, "sumvio://ui.openmem")), Role::kNotDelivered);
    SingleInstance huge(path_);
    EXPECT_EQ(huge.Start({std::string(64 * 1024 + 1, 'x')}), Role::kNotDelivered);

    // The largest message passes.
    EXPECT_EQ(SendRaw(ok), 1);
    // Both limits are met exactly: 16 URLs of 65536 bytes with their lengths, plus the count, make
    // 1048644 bytes.
    std::string biggest = U32(16);
    for (int i = 0; i < 16; ++i) biggest += U32(64 * 1024) + std::string(64 * 1024, 'u');
    EXPECT_EQ(SendRaw(biggest), 1);
    WaitForRaises(2);
    // One URL from the small message and 16 from the largest. That "a:b" comes first shows that
    // none of the refused messages, sent earlier, left a URL behind.
    ASSERT_EQ(delegate_->urls.size(), 17u);
    EXPECT_EQ(delegate_->urls[0], "a:b");
}

TEST(SingleInstance, AStaleSocketFileIsReplacedAndOwnSocketRemovedAtExit) {
    TempDir tmp;
    const fs::path path = tmp.path() / "tallivo.sock";
    {
        // What a crashed first instance leaves behind: a socket file nobody listens on.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        // bind creates the file and closing the descriptor does not remove it, so a later connect
        // finds the file but is refused.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
    }
    {
        SingleInstance first(path);
        EXPECT_EQ(first.Start({"sumvio://ui.openmem"}), Role::kFirst);
        SingleInstance second(path);
        EXPECT_EQ(second.Start({}), Role::kForwarded);
    }
    // Closing the socket would not be enough, as the block above shows: the file has to be deleted
    // as well.
    EXPECT_FALSE(fs::exists(path));
}

// The danger is two starts that both find the socket dead: if the slower one deletes the file
// after the faster one has bound a new socket there, both believe they are first.
TEST(SingleInstance, StartsThatRaceOverADeadSocketGiveExactlyOneFirst) {
    // The race depends on how the threads are scheduled, so it is tried ten times, each in a fresh
    // folder.
    for (int round = 0; round < 10; ++round) {
        TempDir tmp;
        const fs::path path = tmp.path() / "tallivo.sock";
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);

        // All instances are kept until the roles are counted, so the winner goes on listening
        // while the slower starts connect.
        std::vector<std::unique_ptr<SingleInstance>> starts;
        for (int i = 0; i < 8; ++i) starts.push_back(std::make_unique<SingleInstance>(path));
        // Sized before the threads start, so each thread writes its own element and the vector
        // never moves.
        std::vector<Role> roles(starts.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            threads.emplace_back([&, i] { roles[i] = starts[i]->Start({}); });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(std::count(roles.begin(), roles.end(), Role::kFirst), 1);
        // The seven that lose must reach the winner, not end up alone or undelivered. No host runs
        // turns here, so the listening thread must answer by itself.
        EXPECT_EQ(std::count(roles.begin(), roles.end(), Role::kForwarded), 7);
    }
}

TEST(SingleInstance, WhatCannotBeASocketIsLeftAloneAndTheProgramRunsOn) {
    TempDir tmp;
    std::ofstream(tmp.path() / "file") << "user data";
    // A file that is not a socket is not taken for a stale one: it must survive the start.
    SingleInstance inTheWay(tmp.path() / "file");
    EXPECT_EQ(inTheWay.Start({}), Role::kAlone);
    EXPECT_TRUE(fs::exists(tmp.path() / "file"));
    SingleInstance noFolder(tmp.path() / "missing" / "tallivo.sock");
    EXPECT_EQ(noFolder.Start({}), Role::kAlone);
    // A Unix socket address holds 108 bytes of path on Linux, so a name of 120 is too long in any
    // folder.
    SingleInstance tooLong(tmp.path() / std::string(120, 'x'));
    EXPECT_EQ(tooLong.Start({}), Role::kAlone);
    SingleInstance none("");
    EXPECT_EQ(none.Start({}), Role::kAlone);
}

TEST(SingleInstance, TheSocketLivesInTheRuntimeFolder) {
    TempDir tmp;
    {
        ScopedEnv home("TALLIVO_HOME", tmp.path().string());
        EXPECT_EQ(SingleInstance::DefaultPath(), tmp.path() / "run" / "tallivo.sock");
    }
    // Both variables are set or cleared here, so the result does not depend on the environment the
    // tests run in.
    ScopedEnv noHome("TALLIVO_HOME", std::nullopt);
    ScopedEnv runtime("XDG_RUNTIME_DIR", tmp.path().string());
    EXPECT_EQ(SingleInstance::DefaultPath(), tmp.path() / "tallivo.sock");
}

// Without a runtime folder every start on a home still meets at one socket: in an owner-only
// folder of the data folder, made when missing and made private when it is not.
TEST(SingleInstance, WithoutARuntimeFolderTheSocketLivesInTheDataFolder) {
    TempDir tmp;
    ScopedEnv noHome("TALLIVO_HOME", std::nullopt);
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv data("XDG_DATA_HOME", tmp.path().string());
    const fs::path run = tmp.path() / "tallivo" / "run";
    // In the first round the folder is missing and DefaultPath makes it; in the second it stands
    // open to everyone and DefaultPath brings it back to owner only.
    for (bool opened : {false, true}) {
        if (opened) fs::permissions(run, fs::perms::all);
        EXPECT_EQ(SingleInstance::DefaultPath(), run / "tallivo.sock") << opened;
        EXPECT_EQ(fs::status(run).permissions(), fs::perms::owner_all) << opened;
    }
    // Each instance asks for the path itself, as separate processes would, and they still meet.
    SingleInstance first(*SingleInstance::DefaultPath());
    ASSERT_EQ(first.Start({}), Role::kFirst);
    SingleInstance second(*SingleInstance::DefaultPath());
    EXPECT_EQ(second.Start({}), Role::kForwarded);
}

}  // namespace
}  // namespace host
