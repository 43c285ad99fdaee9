/*
 * Keeps UTF-8 text beside attribute runs whose starts and lengths count code points, not bytes.
 * The runs lie in order and adjoin, and empty text has none. A range edit splits the runs at both
 * ends, changes those inside and merges equal neighbours again, while appending shifts the added
 * runs and checks just the seam. Splitting into lines and finding byte offsets walk the text to
 * turn character counts into bytes.
 */
#include "platform/render/AttributedString.h"

#include <algorithm>
#include <string_view>

namespace gfx {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é" (C3 A9) is one
// character and a separate combining mark is another.
size_t CountChars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// An unset source field leaves the target alone, so SetAttributes can add or replace a field but
// not clear it; the Remove methods do that.
template <typename T>
void Over(std::optional<T>& dst, const std::optional<T>& src) {
    if (src) dst = src;
}

}  // namespace

AttributedString::AttributedString(std::string text, Attributes attributes)
    : text_(std::move(text)), length_(CountChars(text_)) {
    if (length_ > 0) runs_.push_back({0, length_, std::move(attributes)});
}

AttributedString AttributedString::WithAttachment(TextAttachment attachment) {
    Attributes a;
    a.attachment = std::move(attachment);
    // These bytes are U+FFFC, the object replacement character: one character, so the attachment
    // gets a run of length 1.
    return AttributedString("\xEF\xBF\xBC", a);
}

void AttributedString::Append(const AttributedString& other) {
    const size_t first = runs_.size();
    // length_ must still be the old length here: after 5 characters, an added run at 0 starts at
    // 5.
    for (const auto& r : other.runs_) runs_.push_back({r.start + length_, r.length, r.attributes});
    text_ += other.text_;
    length_ += other.length_;
    // Both sides are coalesced already: only the seam can merge, which keeps appending linear.
    if (first > 0 && first < runs_.size() &&
        Mergeable(runs_[first - 1].attributes, runs_[first].attributes)) {
        runs_[first - 1].length += runs_[first].length;
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first));
    }
}

void AttributedString::Append(const std::string& text, Attributes attributes) {
    Append(AttributedString(text, std::move(attributes)));
}

void AttributedString::SplitAt(size_t index) {
    for (size_t i = 0; i < runs_.size(); ++i) {
        Run& r = runs_[i];
        // Both comparisons are strict, so an index on a run boundary splits nothing and makes no
        // empty run. Splitting start 0, length 5 at 2 gives lengths 2 and 3.
        if (index > r.start && index < r.start + r.length) {
            Run tail{index, r.start + r.length - index, r.attributes};
            r.length = index - r.start;
            // The insert can reallocate the vector and leave r dangling, so r is shortened first
            // and not touched afterwards.
            runs_.insert(runs_.begin() + i + 1, tail);
            return;
        }
    }
}

// Runs are only merged when both have no attachment and identical simple fields; keeping them
// apart is harmless, so this only bounds growth from repeated edits.
bool AttributedString::Mergeable(const Attributes& a, const Attributes& b) {
    return !a.attachment && !b.attachment && a.font == b.font && a.color == b.color &&
           a.kern == b.kern && a.underline == b.underline && a.background == b.background &&
           a.paragraph == b.paragraph;
}

void AttributedString::Coalesce() {
    std::vector<Run> out;
    for (auto& r : runs_) {
        if (r.length == 0) continue;
        if (!out.empty() && Mergeable(out.back().attributes, r.attributes)) {
            // Neighbouring runs adjoin, so a longer length is enough and the start stays.
            out.back().length += r.length;
            continue;
        }
        out.push_back(std::move(r));
    }
    runs_ = std::move(out);
}

void AttributedString::EditRange(size_t start, size_t length,
                                 const std::function<void(Attributes&)>& edit) {
    start = std::min(start, length_);
    size_t end = std::min(length_, start + length);
    if (end <= start) return;
    SplitAt(start);
    SplitAt(end);
    // After the two splits no run straddles a bound, so each lies wholly inside or outside the
    // range.
    for (auto& r : runs_)
        if (r.start >= start && r.start + r.length <= end) edit(r.attributes);
    Coalesce();
}

void AttributedString::SetAttributes(size_t start, size_t length, const Attributes& attributes) {
    EditRange(start, length, [&](Attributes& a) {
        Over(a.font, attributes.font);
        Over(a.color, attributes.color);
        Over(a.kern, attributes.kern);
        Over(a.underline, attributes.underline);
        Over(a.attachment, attributes.attachment);
        Over(a.background, attributes.background);
        Over(a.paragraph, attributes.paragraph);
    });
}

void AttributedString::RemoveColor(size_t start, size_t length) {
    EditRange(start, length, [](Attributes& a) { a.color.reset(); });
}

void AttributedString::RemoveBackground(size_t start, size_t length) {
    EditRange(start, length, [](Attributes& a) { a.background.reset(); });
}

std::vector<AttributedString> AttributedString::SplitLines() const {
    std::vector<AttributedString> lines(1);
    size_t byte = 0;
    for (const auto& r : runs_) {
        // The run's bytes: its characters counted from where the previous run ended.
        size_t end = byte;
        // A character counts once the next byte starts another or the text ends, so end cannot
        // stop inside a sequence: for "é" it moves to 2 before n becomes 1.
        for (size_t n = 0; n < r.length && end < text_.size();) {
            ++end;
            if (end == text_.size() || (static_cast<unsigned char>(text_[end]) & 0xC0) != 0x80) ++n;
        }
        std::string_view piece(text_.data() + byte, end - byte);
        // A line feed byte never occurs inside a multi-byte UTF-8 sequence, so a byte search is
        // enough. One run may span several lines, and a line may gather pieces of several runs.
        for (size_t lf; (lf = piece.find('\n')) != std::string_view::npos;) {
            if (lf > 0) lines.back().Append(std::string(piece.substr(0, lf)), r.attributes);
            lines.emplace_back();
            piece.remove_prefix(lf + 1);
        }
        if (!piece.empty()) lines.back().Append(std::string(piece), r.attributes);
        byte = end;
    }
    // A final line feed ends the last line instead of opening an empty one: "a\nb\n" gives two
    // lines.
    if (lines.size() > 1 && lines.back().Empty()) lines.pop_back();
    if (lines.size() == 1 && lines.back().Empty()) lines.clear();
    return lines;
}

AttributedString::Attributes AttributedString::AttributesAt(size_t index) const {
    for (const auto& r : runs_)
        if (index >= r.start && index < r.start + r.length) return r.attributes;
    return {};
}

// An index at or past the character count gives the byte size, which serves as an end bound. In
// "aéb", index 2 gives byte 3 and index 3 gives 4.
size_t AttributedString::ByteOffset(size_t charIndex) const {
    size_t n = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
        if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
            if (n == charIndex) return i;
            ++n;
        }
    }
    return text_.size();
}

}  // namespace gfx
