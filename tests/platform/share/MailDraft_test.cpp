/*
 * Follows a mail draft from its body text to the opened file: first the headers and the
 * quoted-printable encoding, then the writing under a free name and the handover to xdg-open. The
 * encoding is checked by decoding it again, so the tests fix the limits on lines but not where a
 * long one is broken. Writing and opening report through a callback, which a small helper stores
 * while it pumps the queue.
 */
#include "platform/share/MailDraft.h"

#include <gtest/gtest.h>

#include "platform/core/AtomicFile.h"
#include "tests/platform/share/ShareFixture.h"
#include "tests/support/PumpUntil.h"

namespace {

using share::MailDraft;
using share::testing::ShareEnv;
using test::PumpUntil;
namespace fs = std::filesystem;

// Undoes quoted-printable: soft breaks go, =XX becomes its byte.
std::string DecodeQp(const std::string& body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // A soft break is three characters long; two are skipped here and the loop's own step
        // takes the third.
        if (body[i] == '=' && body.compare(i, 3, "=\r\n") == 0) {
            i += 2;
        } else if (body[i] == '=') {
            // The two digits after the sign are one byte in hex: =3D becomes 0x3D, the equals sign
            // itself.
            out += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += body[i];
        }
    }
    return out;
}

TEST(MailDraft, MessageIsFiveHeadersAndShortAsciiLines) {
    // The Date header carries local time and offset, so the zone is fixed to get 14:07:09 +0000 on
    // any machine.
    core::testing::ScopedEnv tz("TZ", "UTC");
    MailDraft draft;
    // Longer than a line may be, so the body has to be broken up.
    draft.SetMessageBody("<pre>" + std::string(300, 'x') + "</pre>", true);
    // 2024-03-05 14:07:09 UTC
    const auto moment = std::chrono::system_clock::from_time_t(1709647629);
    const std::string m = draft.Message(moment);
    const size_t split = m.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    // The + 2 keeps the line end of the last header, which is also the first half of the blank
    // line.
    EXPECT_EQ(m.substr(0, split + 2),
              "Date: Tue, 05 Mar 2024 14:07:09 +0000\r\n"
              "MIME-Version: 1.0\r\n"
              "X-Unsent: 1\r\n"
              "Content-Type: text/html; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: quoted-printable\r\n");
    for (size_t at = 0; at < m.size();) {
        size_t end = m.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        const std::string line = m.substr(at, end - at);
        EXPECT_LE(line.size(), MailDraft::kMaxLine) << line;
        for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
        at = end + 2;
    }
}

TEST(MailDraft, BodyDecodesBackWithHardLineBreaks) {
    struct Case {
        const char* name;
        std::string body;
        // Each line break comes out as CR LF, and a body without a final one gains it: "Total"
        // ends as "Total\r\n". An existing CR LF is not doubled, and a lone CR stays a byte of the
        // text.
        std::string want;
    } cases[] = {
        {"ascii", "12 + 3 = 15\nTotal", "12 + 3 = 15\r\nTotal\r\n"},
        {"em dashes and minus",
         "\xE2\x80\x94\xE2\x80\x94 \xE2\x88\x92"
         "5",
         "\xE2\x80\x94\xE2\x80\x94 \xE2\x88\x92"
         "5\r\n"},
        {"a 300-character line", std::string(300, 'a') + "=" + std::string(10, 'b'),
         std::string(300, 'a') + "=" + std::string(10, 'b') + "\r\n"},
        {"trailing blanks", "a  \nb\t\n", "a  \r\nb\t\r\n"},
        {"a lone CR", "a\rb\r\nc", "a\rb\r\nc\r\n"},
    };
    for (const auto& c : cases) {
        const std::string qp = MailDraft::QuotedPrintable(c.body);
        EXPECT_EQ(DecodeQp(qp), c.want) << c.name;
        size_t at = 0;
        for (size_t end; (end = qp.find("\r\n", at)) != std::string::npos; at = end + 2) {
            const std::string line = qp.substr(at, end - at);
            EXPECT_LE(line.size(), MailDraft::kMaxLine) << c.name;
            if (!line.empty()) {
                // Blanks at the end of a line may be lost on the way, so the encoder must leave
                // some other character last. The emptiness check comes first because back() on an
                // empty string is undefined.
                EXPECT_NE(line.back(), ' ') << c.name;
            }
        }
    }
}

struct Opened {
    std::optional<MailDraft::Result> result;
    void Run(MailDraft& draft, const std::string& name) {
        // Without this a second run would find the earlier result and stop waiting at once.
        result.reset();
        draft.WriteAndOpen(name, [this](const MailDraft::Result& r) { result = r; });
        PumpUntil([&] { return result.has_value(); });
    }
};

TEST(MailDraft, WritesTheNextFreeDraftRemovesOldOnesAndOpensIt) {
    ShareEnv env;
    const fs::path folder = env.home.path() / "cache/tallivo/mail";
    fs::create_directories(folder);
    const fs::path old = folder / "Old.eml";
    ASSERT_TRUE(core::AtomicFile::Write(old, "x"));
    // Set after the write, which would itself renew the time. Eight days counts as old and a draft
    // just written does not, so the limit lies between the two.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 8));
    const fs::path recent = folder / "Recent.eml";
    ASSERT_TRUE(core::AtomicFile::Write(recent, "x"));

    MailDraft draft;
    draft.SetMessageBody("hello", true);
    Opened o;
    o.Run(draft, "Tape 2024-03-05 14-07-09");
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->outcome, MailDraft::Outcome::kOpened);
    EXPECT_EQ(o.result->path, folder / "Tape 2024-03-05 14-07-09.eml");
    o.Run(draft, "Tape 2024-03-05 14-07-09");
    // The first draft still holds the plain name, so the number goes in before the extension.
    EXPECT_EQ(o.result->path, folder / "Tape 2024-03-05 14-07-09 (2).eml");
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(recent));
    // Only the owner may read or write a draft.
    EXPECT_EQ(fs::status(o.result->path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    auto calls = env.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{
                            "xdg-open", (folder / "Tape 2024-03-05 14-07-09.eml").string()}));
}

TEST(MailDraft, WithoutXdgOpenOrAProgramItFailsWithTheDraftsPath) {
    ShareEnv env;
    MailDraft draft;
    draft.SetMessageBody("hello", false);
    Opened o;
    {
        // Limited to this block, so the second run below doesn't see the status.
        core::testing::ScopedEnv status("SHARE_FAKE_XDG_OPEN_STATUS", "4");
        o.Run(draft, "A");
        EXPECT_EQ(o.result->outcome, MailDraft::Outcome::kFailed);
        // A failed opening leaves the draft in place, and the result still names it.
        EXPECT_TRUE(fs::exists(o.result->path));
    }
    const fs::path empty = env.home.path() / "empty-bin";
    fs::create_directories(empty);
    // With an empty folder as the whole search path, xdg-open can't be found.
    core::testing::ScopedEnv path("PATH", empty.string());
    o.Run(draft, "A");
    EXPECT_EQ(o.result->outcome, MailDraft::Outcome::kNotInstalled);
    // The failed run left A.eml behind, so this draft becomes "A (2).eml"; it is written before
    // the missing program is noticed.
    EXPECT_EQ(o.result->path.filename(), "A (2).eml");
}

}  // namespace
