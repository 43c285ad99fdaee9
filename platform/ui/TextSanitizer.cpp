#include "platform/ui/TextSanitizer.h"

#include <glib.h>

namespace ui {

std::string TextSanitizer::Valid(std::string_view text) {
    // GLib keeps NUL as valid; text handed to Pango must not hold one.
    std::string noNul;
    noNul.reserve(text.size());
    for (char c : text)
        if (c != '\0') noNul += c;
    gchar* valid = g_utf8_make_valid(noNul.data(), static_cast<gssize>(noNul.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

namespace {

// One pass for both: a line break becomes `lineBreak`, a tab `tab` (NUL: dropped).
std::string Clean(std::string_view text, char lineBreak, char tab) {
    std::string valid = TextSanitizer::Valid(text);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(valid[i]);
        if (c == '\r') {
            out += lineBreak;
            if (i + 1 < valid.size() && valid[i + 1] == '\n') ++i;  // CR LF is one break
        } else if (c == '\n') {
            out += lineBreak;
        } else if (c == '\t') {
            out += tab;
        } else if (c < 0x20 || c == 0x7f) {
            // Other controls mean nothing in a line of text.
        } else if (c == 0xc2 && i + 1 < valid.size() &&
                   static_cast<unsigned char>(valid[i + 1]) == 0x85) {
            out += lineBreak;  // U+0085
            ++i;
        } else if (c == 0xe2 && i + 2 < valid.size() &&
                   static_cast<unsigned char>(valid[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(valid[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(valid[i + 2]) == 0xa9)) {
            out += lineBreak;  // U+2028, U+2029
            i += 2;
        } else {
            out += valid[i];
        }
    }
    return out;
}

}  // namespace

std::string TextSanitizer::SingleLine(std::string_view text) {
    return Clean(text, ' ', ' ');
}

std::string TextSanitizer::MultiLine(std::string_view text) {
    return Clean(text, '\n', '\t');
}

}  // namespace ui
