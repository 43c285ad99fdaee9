#include "platform/render/RtfWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace gfx {

namespace {

// One code point from valid UTF-8 at `at`, which moves past it; a stray byte stands for itself.
uint32_t NextCodePoint(const std::string& s, size_t& at) {
    const auto lead = static_cast<unsigned char>(s[at++]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3   ? lead & 0x07
                  : extra == 2 ? lead & 0x0F
                  : extra == 1 ? lead & 0x1F
                               : lead;
    for (; extra > 0 && at < s.size(); --extra)
        cp = cp << 6 | (static_cast<unsigned char>(s[at++]) & 0x3F);
    return cp;
}

// \uN takes a signed 16-bit number; "?" is what readers without Unicode show.
void AppendUnit(std::string& out, uint32_t unit) {
    char number[8];
    const auto unit16 = static_cast<int16_t>(static_cast<uint16_t>(unit));
    char* end = std::to_chars(number, number + sizeof number, unit16).ptr;
    out += "\\u";
    out.append(number, end);
    out += '?';
}

void AppendCharacter(std::string& out, uint32_t cp) {
    if (cp == '\n') {
        out += "\\par\n";
    } else if (cp == '\t') {
        out += "\\tab ";
    } else if (cp == '\\' || cp == '{' || cp == '}') {
        out += '\\';
        out += static_cast<char>(cp);
    } else if (cp < 0x20) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned>(cp));
        out += hex;
    } else if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x10000) {
        AppendUnit(out, cp);
    } else {
        cp -= 0x10000;
        AppendUnit(out, 0xD800 + (cp >> 10));
        AppendUnit(out, 0xDC00 + (cp & 0x3FF));
    }
}

bool IsMonospaced(const std::string& family) {
    return family == Font::MonospacedFamily() || family.find("Mono") != std::string::npos;
}

}  // namespace

std::string RtfWriter::Write(const AttributedString& text) {
    const Font fallback;
    auto fontOf = [&fallback](const AttributedString::Run& run) -> const Font& {
        return run.attributes.font ? *run.attributes.font : fallback;
    };
    std::vector<std::string> families;
    auto fontIndex = [&families](const std::string& family) {
        for (size_t i = 0; i < families.size(); ++i)
            if (families[i] == family) return i;
        families.push_back(family);
        return families.size() - 1;
    };
    for (const auto& run : text.Runs()) fontIndex(fontOf(run).Family());
    if (families.empty()) fontIndex(fallback.Family());

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (size_t i = 0; i < families.size(); ++i) {
        out += "{\\f" + std::to_string(i) +
               (IsMonospaced(families[i]) ? "\\fmodern\\fprq1" : "\\fnil") + "\\fcharset0 ";
        for (char c : families[i])
            if (c != ';' && c != '{' && c != '}' && c != '\\') out += c;
        out += ";}";
    }
    out += "}\n\\pard\\plain ";
    // A byte of text becomes at most six characters (a stray byte's \u escape), a run's control
    // words at most 32. Reserved once: grown by doubling, a long document spends most of its time
    // copying itself into fresh pages, and pages reserved but never written cost nothing.
    out.reserve(out.size() + 6 * text.Text().size() + 32 * text.Runs().size() + 2);

    size_t at = 0;
    int font = -1, halfPoints = -1;
    bool bold = false;
    for (const auto& run : text.Runs()) {
        const Font& f = fontOf(run);
        const int index = static_cast<int>(fontIndex(f.Family()));
        const int size = static_cast<int>(std::lround(f.PointSize() * 2));
        if (index != font) out += "\\f" + std::to_string(index) + " ";
        if (size != halfPoints) out += "\\fs" + std::to_string(size) + " ";
        if (f.IsBold() != bold) out += f.IsBold() ? "\\b " : "\\b0 ";
        font = index;
        halfPoints = size;
        bold = f.IsBold();
        for (size_t n = 0; n < run.length && at < text.Text().size(); ++n)
            AppendCharacter(out, NextCodePoint(text.Text(), at));
    }
    out += "}\n";
    return out;
}

}  // namespace gfx
