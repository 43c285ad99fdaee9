/*
 * Writes a mail as an .eml file under the cache folder and has the desktop open it. WriteAndOpen
 * clears out aged drafts, saves the text from Message and passes the saved path to the opener.
 * Message puts the header lines before the body as encoded by QuotedPrintable, so the text is
 * plain ASCII with CRLF line ends. A failure before the opener is reached goes through the main
 * queue, as the opener's answers do.
 */
#include "platform/share/MailDraft.h"

#include <ctime>

#include "platform/core/AtomicFile.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Paths.h"

namespace share {

namespace fs = std::filesystem;

namespace {

// Errors are ignored on purpose of the caller's flow: a draft that cannot be dated or removed
// stays, and the new mail is still written.
void RemoveOldDrafts(const fs::path& folder) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".eml") continue;
        // Separate from `ec`, so trouble with one file does not end the walk.
        std::error_code e;
        auto written = fs::last_write_time(it->path(), e);
        if (!e && now - written > MailDraft::kMaxAge) fs::remove(it->path(), e);
    }
}

}  // namespace

std::string MailDraft::DateHeader(std::chrono::system_clock::time_point date) {
    // Fixed English names, since the header must not change with the user's locale.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    ::localtime_r(&t, &local);
    // tm_gmtoff is in seconds. For -12600 the offset is -210 minutes, and the sign is printed
    // apart from 210 / 60 and 210 % 60, giving -0330.
    const long offset = local.tm_gmtoff / 60;
    const long a = offset < 0 ? -offset : offset;
    char out[64];
    std::snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', a / 60, a % 60);
    return out;
}

std::string MailDraft::QuotedPrintable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::string line;
    // A hard end is a line end of the text itself. A soft one, "=" before the CRLF, only keeps the
    // line short and vanishes on decoding.
    auto endLine = [&](bool hard) {
        if (hard) {
            // A blank at the end of a line would be dropped in transit.
            if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
                char c = line.back();
                line.pop_back();
                std::string enc = {'=', kHex[c >> 4], kHex[c & 15]};
                // The blank grows from one character to three: a line of kMaxLine - 1 would become
                // kMaxLine + 1, so a soft break goes in first.
                if (line.size() + enc.size() > kMaxLine) {
                    out += line + "=\r\n";
                    line.clear();
                }
                line += enc;
            }
            out += line + "\r\n";
        } else {
            out += line + "=\r\n";
        }
        line.clear();
    };
    auto put = [&](std::string_view piece) {
        // Room for the soft break's "=".
        if (line.size() + piece.size() > kMaxLine - 1) endLine(false);
        // A piece is added whole, so an escape such as =C3 is not split between two lines.
        line += piece;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // As a signed char, a byte above 127 would be negative and index kHex out of range.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            endLine(true);
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // CRLF counts as one line end, like a lone LF. A lone CR falls through to the last
            // branch and becomes =0D.
            endLine(true);
            ++i;
        } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            put(std::string_view(text.data() + i, 1));
        } else {
            // "=" itself becomes =3D, and the two UTF-8 bytes of "é" become =C3=A9.
            const char enc[3] = {'=', kHex[c >> 4], kHex[c & 15]};
            put(std::string_view(enc, 3));
        }
    }
    // Text without a final newline gets one here; text that ends in one has left `line` empty, and
    // nothing is added.
    if (!line.empty()) endLine(true);
    return out;
}

std::string MailDraft::Message(std::chrono::system_clock::time_point date) const {
    std::string m;
    m += "Date: " + DateHeader(date) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    // Mail programs that know this header open the file as a draft to edit, not as a received
    // message.
    m += "X-Unsent: 1\r\n";
    m += std::string("Content-Type: ") + (html_ ? "text/html" : "text/plain") +
         "; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    // The empty line ends the headers.
    m += "\r\n";
    m += QuotedPrintable(body_);
    return m;
}

void MailDraft::WriteAndOpen(const std::string& baseName,
                             std::function<void(const Result&)> completion) const {
    // The queued lambda copies the completion, since WriteAndOpen may have returned by the time it
    // runs.
    auto fail = [&completion](Result r) {
        core::MainQueue::Main().Async([completion, r] {
            if (completion) completion(r);
        });
    };
    std::error_code ec;
    auto cache = core::Paths::Cache(&ec);
    if (!cache) return fail({Outcome::kNotWritten, {}, ec.message()});
    const fs::path folder = *cache / "mail";
    fs::create_directories(folder, ec);
    if (ec) return fail({Outcome::kNotWritten, {}, ec.message()});
    RemoveOldDrafts(folder);
    std::string name = baseName.empty() ? "Mail" : baseName;
    // A slash would make the name point into another folder; "Bill 3/4" is saved as "Bill
    // 3-4.eml".
    for (char& c : name)
        if (c == '/') c = '-';
    auto written = core::AtomicFile::WriteNextFree(folder / (name + ".eml"),
                                                   Message(std::chrono::system_clock::now()), &ec);
    if (!written) return fail({Outcome::kNotWritten, {}, ec.message()});
    opener.Open(*written, [path = *written, completion](const DesktopOpener::Result& r) {
        // The path is filled in for each outcome from here on, so the caller can still point to
        // the draft when nothing opened it.
        Result out{Outcome::kOpened, path, {}};
        if (r.outcome == DesktopOpener::Outcome::kNotInstalled) {
            out.outcome = Outcome::kNotInstalled;
        } else if (r.outcome == DesktopOpener::Outcome::kFailed) {
            out.outcome = Outcome::kFailed;
            out.detail = r.detail;
        }
        if (completion) completion(out);
    });
}

}  // namespace share
