#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/share/DesktopOpener.h"

namespace share {

// A mail to be written, handed to the desktop's mail program: an RFC 5322 message with a
// quoted-printable UTF-8 body and "X-Unsent: 1", written to the cache's mail folder and opened
// with xdg-open. No recipients, subject or attachments; no From, which the mail program fills in.
class MailDraft {
  public:
    enum class Outcome { kOpened, kNotWritten, kNotInstalled, kFailed };
    struct Result {
        Outcome outcome = Outcome::kFailed;
        std::filesystem::path path;  // the draft, when written
        std::string detail;          // why, when not opened
    };

    static constexpr std::chrono::hours kMaxAge{24 * 7};
    static constexpr std::size_t kMaxLine = 76;

    void SetMessageBody(std::string body, bool isHtml) {
        body_ = std::move(body);
        html_ = isHtml;
    }
    const std::string& MessageBody() const { return body_; }
    bool IsHtml() const { return html_; }

    DesktopOpener opener;

    // The message as written: headers and body, every line ending in CR LF.
    std::string Message(std::chrono::system_clock::time_point date) const;
    // Writes <cache>/mail/<baseName>.eml (the next free name, owner-only), removes drafts older
    // than kMaxAge there and opens the new one. The completion runs on the main queue.
    void WriteAndOpen(const std::string& baseName,
                      std::function<void(const Result&)> completion) const;

    // Quoted-printable with hard CR LF for the text's line feeds (a CR LF pair counts as one; a
    // lone CR is =0D) and soft breaks that keep lines within kMaxLine.
    static std::string QuotedPrintable(std::string_view text);
    // "Tue, 05 Mar 2024 14:07:09 +0100": local time, English names.
    static std::string DateHeader(std::chrono::system_clock::time_point date);

  private:
    std::string body_;
    bool html_ = false;
};

}  // namespace share
