/*
 * Turns tape lines into nested div markup that grows in interData. BeginItem opens a row and
 * EndItem closes it, so the two must be paired, separators included. Tokens collect in thisExpr as
 * escaped spans and enter the row only at EndItem, which leaves out the value cell when no token
 * came.
 */
#include "app/export/ExporterHTML.h"

namespace exports {

namespace {

// Texts go into the markup as text, never as markup.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string LastCharacter(const std::string& text) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the character's lead byte. For "5€",
    // four bytes, at goes from 4 to 2 and the substring from 1 is "€"; an empty text gives an
    // empty result.
    size_t at = text.size();
    while (at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80) --at;
    return text.substr(at > 0 ? at - 1 : 0);
}

}  // namespace

void ExporterHTML::BeginItem(const std::string& opText, const engine::CalcHistory::Item* line) {
    thisExpr.clear();
    thisExprSuff.clear();
    if (line && line->OpKey == "---") {
        lastWasLine = true;
        interData += "<div class=\"tr even\"><div class=\"td line\"><div class=\"hr\"></div></div>";
    } else {
        lastWasLine = false;
        interData += "<div class=\"tr ";
        // The first line is "even", the next "odd"; separators don't advance lineCount, so the
        // alternation carries on across them.
        interData += lineCount % 2 == 1 ? "odd" : "even";
        interData += "\"><div class=\"th\">" + Escape(opText) + "</div>";
        ++lineCount;
    }
    lastSitType.reset();
}

void ExporterHTML::AddText(const std::string& text, const engine::CalcHistory::Subitem* token) {
    thisExprSuff = LastCharacter(text);
    if (NeedsSpace(token ? token->SitType : SubitemType::kOther)) thisExpr += ' ';
    thisExpr += (token && token->Hl ? "<span class=\"hl\">" : "<span class=\"nhl\">") +
                Escape(text) + "</span>";
    lastSitType = token ? std::optional(token->SitType) : std::nullopt;
}

void ExporterHTML::EndItem() {
    if (!thisExpr.empty()) interData += "<div class=\"td\">" + thisExpr + "</div>";
    interData += "</div>";
}

}  // namespace exports
