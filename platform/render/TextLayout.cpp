/*
 * Turns attributed text into a Pango layout, measures and paints it, and answers a text field's
 * caret and word questions. Pango() is the gate to the layout: it calls Build when none is held,
 * and a setter that changes a value drops the old one through Discard. The editing methods use a
 * second cache, the per-character flags and byte offsets made by BuildAttrs; it depends on the
 * text alone, so it outlives layout changes. They enter through CharAt, which fills that cache
 * before attrs_ or offsets_ is read.
 */
#include "platform/render/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/TextContext.h"

namespace gfx {

namespace {

// Pango colours have 16 bits a channel. Input outside 0 to 1 is clamped first, so the cast cannot
// wrap; 0.5 gives 32767.5, rounded to 32768.
guint16 Channel(double v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// Offsets are bytes, with the end exclusive. The list takes ownership of the attribute, so callers
// do not free it. Among attributes with one start, insertion order is kept, which lets a run
// override a default inserted before it.
void Insert(PangoAttrList* list, PangoAttribute* a, size_t start, size_t end) {
    a->start_index = static_cast<guint>(start);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

// Pango copies attributes with their data and frees each copy's data through FreeAttachment, so
// every copy needs a TextAttachment of its own.
gpointer CopyAttachment(gconstpointer data) {
    return new TextAttachment(*static_cast<const TextAttachment*>(data));
}

void FreeAttachment(gpointer data) {
    delete static_cast<TextAttachment*>(data);
}

// Points to Pango units, 1024 to the point: 1.5 becomes 1536.
PangoRectangle ToPango(const Rect& r) {
    return {static_cast<int>(std::lround(r.X() * PANGO_SCALE)),
            static_cast<int>(std::lround(r.Y() * PANGO_SCALE)),
            static_cast<int>(std::lround(r.Width() * PANGO_SCALE)),
            static_cast<int>(std::lround(r.Height() * PANGO_SCALE))};
}

}  // namespace

// The data is the attachment Build put in the attribute. With doPath set only an outline is
// wanted, and an image adds none. Without an image nothing is painted, yet its space stays
// reserved by the attribute's rectangle.
void TextAttachment::RenderShape(cairo_t* cr, PangoAttrShape* attr, int doPath, void*) {
    if (doPath || !attr->data) return;
    const auto* att = static_cast<const TextAttachment*>(attr->data);
    if (!att->image) return;
    double x, y;
    cairo_get_current_point(cr, &x, &y);
    // The current point is on the baseline; the bounds are relative to it.
    Canvas canvas(cr, 1.0);
    cairo_save(cr);
    att->image->Draw(
        canvas,
        Rect{x + att->bounds.X(), y + att->bounds.Y(), att->bounds.Width(), att->bounds.Height()},
        att->tint);
    cairo_restore(cr);
}

TextLayout::TextLayout(AttributedString text, Font defaultFont, Color defaultColor)
    : text_(std::move(text)), font_(std::move(defaultFont)), color_(defaultColor) {}

TextLayout::~TextLayout() {
    Discard();
}

// Clearing the pointer is what makes the next Pango() build afresh.
void TextLayout::Discard() {
    if (!layout_) return;
    g_object_unref(layout_);
    layout_ = nullptr;
}

void TextLayout::SetWidth(double width) {
    Change(width_, width);
}
void TextLayout::SetMaxLines(int lines) {
    Change(maxLines_, lines);
}
void TextLayout::SetAlignment(Alignment alignment) {
    Change(alignment_, alignment);
}
void TextLayout::SetTruncation(Truncation truncation) {
    Change(truncation_, truncation);
}
void TextLayout::SetWrap(Wrap wrap) {
    Change(wrap_, wrap);
}
void TextLayout::SetFontScale(double scale) {
    Change(scale_, scale);
}

// The pointer is borrowed: the next setter that changes a value releases the layout, so fetch it
// again after one.
PangoLayout* TextLayout::Pango() {
    if (!layout_) Build();
    return layout_;
}

void TextLayout::Build() {
    layout_ = pango_layout_new(TextContext::Shared());
    pango_layout_set_text(layout_, text_.Text().c_str(), static_cast<int>(text_.Text().size()));
    // The scale is applied to the default font here and to run fonts, kerning and attachments
    // below, so they shrink together. Pango copies the description, hence the free.
    PangoFontDescription* base = font_.WithSize(font_.PointSize() * scale_).NewDescription();
    pango_layout_set_font_description(layout_, base);
    pango_font_description_free(base);

    PangoAttrList* attrs = pango_attr_list_new();
    const size_t total = text_.Text().size();
    if (!font_.Features().empty())
        Insert(attrs, pango_attr_font_features_new(font_.FeatureString().c_str()), 0, total);
    for (const auto& run : text_.Runs()) {
        size_t b0 = text_.ByteOffset(run.start), b1 = text_.ByteOffset(run.start + run.length);
        const auto& a = run.attributes;
        if (a.font) {
            PangoFontDescription* d =
                a.font->WithSize(a.font->PointSize() * scale_).NewDescription();
            Insert(attrs, pango_attr_font_desc_new(d), b0, b1);
            pango_font_description_free(d);
            // A run font replaces the default font's features with its own.
            if (!a.font->Features().empty() || !font_.Features().empty())
                Insert(attrs, pango_attr_font_features_new(a.font->FeatureString().c_str()), b0,
                       b1);
        }
        if (a.color) {
            Insert(attrs,
                   pango_attr_foreground_new(Channel(a.color->r), Channel(a.color->g),
                                             Channel(a.color->b)),
                   b0, b1);
            // A Pango colour has no alpha, so opacity goes in an attribute of its own.
            Insert(attrs, pango_attr_foreground_alpha_new(Channel(a.color->a)), b0, b1);
        }
        // Kerning is in points: 0.5 at scale 2 gives 1024 units.
        if (a.kern)
            Insert(attrs,
                   pango_attr_letter_spacing_new(
                       static_cast<int>(std::lround(*a.kern * scale_ * PANGO_SCALE))),
                   b0, b1);
        if (a.background) {
            const Color& c = *a.background;
            Insert(attrs, pango_attr_background_new(Channel(c.r), Channel(c.g), Channel(c.b)), b0,
                   b1);
            Insert(attrs, pango_attr_background_alpha_new(Channel(c.a)), b0, b1);
        }
        if (a.underline)
            Insert(attrs,
                   pango_attr_underline_new(*a.underline ? PANGO_UNDERLINE_SINGLE
                                                         : PANGO_UNDERLINE_NONE),
                   b0, b1);
        if (a.attachment) {
            // A copy is scaled, so text_ keeps the unscaled bounds for the next build at another
            // scale.
            TextAttachment att = *a.attachment;
            att.bounds = Rect{att.bounds.X() * scale_, att.bounds.Y() * scale_,
                              att.bounds.Width() * scale_, att.bounds.Height() * scale_};
            if (!att.tint) att.tint = a.color ? *a.color : color_;
            PangoRectangle r = ToPango(att.bounds);
            Insert(attrs,
                   pango_attr_shape_new_with_data(&r, &r, new TextAttachment(att), CopyAttachment,
                                                  FreeAttachment),
                   b0, b1);
        }
    }
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);

    if (width_ > 0)
        pango_layout_set_width(layout_, static_cast<int>(std::lround(width_ * PANGO_SCALE)));
    // kWord still breaks inside a word that is too long for a line.
    pango_layout_set_wrap(layout_, wrap_ == Wrap::kChar ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    switch (alignment_) {
        case Alignment::kLeft:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
            break;
        case Alignment::kCenter:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER);
            break;
        case Alignment::kRight:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT);
            break;
        case Alignment::kJustified:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
            pango_layout_set_justify(layout_, TRUE);
            break;
    }
    PangoEllipsizeMode mode = PANGO_ELLIPSIZE_NONE;
    switch (truncation_) {
        case Truncation::kNone:
            break;
        case Truncation::kHead:
            mode = PANGO_ELLIPSIZE_START;
            break;
        case Truncation::kMiddle:
            mode = PANGO_ELLIPSIZE_MIDDLE;
            break;
        case Truncation::kTail:
            mode = PANGO_ELLIPSIZE_END;
            break;
    }
    // Ellipsizing needs a width to cut at. A negative height is a number of lines per paragraph,
    // and Pango's default of -1 would cut after one, so no limit is written as a million lines.
    if (width_ > 0 && mode != PANGO_ELLIPSIZE_NONE) {
        pango_layout_set_ellipsize(layout_, mode);
        pango_layout_set_height(layout_, maxLines_ > 0 ? -maxLines_ : -1000000);
    }
}

Size TextLayout::GetSize() {
    PangoRectangle logical;
    pango_layout_get_extents(Pango(), nullptr, &logical);
    return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

// Untruncated, Pango lays out every line; the count is capped to match what Draw paints.
int TextLayout::LineCount() {
    int n = pango_layout_get_line_count(Pango());
    return maxLines_ > 0 ? std::min(n, maxLines_) : n;
}

bool TextLayout::IsTruncated() {
    // Pango() here also makes sure layout_ is set for the next line.
    if (pango_layout_is_ellipsized(Pango())) return true;
    return maxLines_ > 0 && pango_layout_get_line_count(layout_) > maxLines_;
}

double TextLayout::FirstBaseline() {
    return pango_layout_get_baseline(Pango()) / double(PANGO_SCALE);
}

void TextLayout::Draw(Canvas& canvas, Point origin) {
    cairo_t* cr = canvas.Cairo();
    PangoLayout* layout = Pango();
    cairo_save(cr);
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    if (maxLines_ > 0 && pango_layout_get_line_count(layout) > maxLines_) {
        // Lines past the limit (only possible without truncation) are not drawn.
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        int i = 0;
        do {
            if (i++ >= maxLines_) break;
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            int baseline = pango_layout_iter_get_baseline(it);
            PangoRectangle lr;
            pango_layout_iter_get_line_extents(it, nullptr, &lr);
            // A single line is placed by its baseline, unlike a whole layout, which goes by its
            // top-left corner; lr.x carries the alignment offset.
            cairo_move_to(cr, origin.x + lr.x / double(PANGO_SCALE),
                          origin.y + baseline / double(PANGO_SCALE));
            pango_cairo_show_layout_line(cr, line);
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
    } else {
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_show_layout(cr, layout);
    }
    cairo_restore(cr);
}

}  // namespace gfx

namespace gfx {

namespace {

enum : unsigned char {
    kCursor = 1,
    kWordStart = 2,
    kWordEnd = 4,
    kBackspaceChar = 8,
};

}  // namespace

void TextLayout::BuildAttrs() {
    // Even empty text yields one entry, so an empty offsets_ means not built yet.
    if (!offsets_.empty()) return;
    const std::string& s = text_.Text();
    int chars = static_cast<int>(g_utf8_strlen(s.c_str(), static_cast<gssize>(s.size())));
    // One entry more than characters, for the position after the last; Pango requires that length.
    // For "aé" offsets_ becomes 0, 1, 3.
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(chars) + 1);
    pango_get_log_attrs(s.c_str(), static_cast<int>(s.size()), -1, pango_language_get_default(),
                        attrs.data(), chars + 1);
    attrs_.resize(attrs.size());
    offsets_.reserve(attrs.size());
    const char* p = s.c_str();
    for (size_t i = 0; i < attrs.size(); ++i) {
        offsets_.push_back(static_cast<size_t>(p - s.c_str()));
        if (i + 1 < attrs.size()) p = g_utf8_next_char(p);
        const PangoLogAttr& a = attrs[i];
        attrs_[i] = (a.is_cursor_position ? kCursor : 0) | (a.is_word_start ? kWordStart : 0) |
                    (a.is_word_end ? kWordEnd : 0) |
                    (a.backspace_deletes_character ? kBackspaceChar : 0);
    }
}

// The character whose byte range holds `byteIndex` (the end for anything past it).
size_t TextLayout::CharAt(size_t byteIndex) {
    // With offsets 0, 1, 3, byte 2 lies inside the second character: upper_bound finds the 3, and
    // the entry before it is character 1.
    BuildAttrs();
    auto it = std::upper_bound(offsets_.begin(), offsets_.end(), byteIndex);
    return it == offsets_.begin() ? 0 : static_cast<size_t>(it - offsets_.begin()) - 1;
}

Rect TextLayout::CaretRect(size_t index) {
    index = offsets_[CharAt(index)];
    PangoRectangle strong;
    pango_layout_get_cursor_pos(Pango(), static_cast<int>(index), &strong, nullptr);
    return {strong.x / double(PANGO_SCALE), strong.y / double(PANGO_SCALE), 0,
            strong.height / double(PANGO_SCALE)};
}

size_t TextLayout::IndexAtPoint(Point point) {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(Pango(), static_cast<int>(std::lround(point.x * PANGO_SCALE)),
                             static_cast<int>(std::lround(point.y * PANGO_SCALE)), &index,
                             &trailing);
    // trailing counts characters, 0 on the leading half of a cluster and its length on the
    // trailing half, so it is added to a character number, not to a byte index.
    size_t c = CharAt(static_cast<size_t>(std::max(0, index))) + static_cast<size_t>(trailing);
    c = std::min(c, attrs_.size() - 1);
    // Snap forward to a cursor position (the end always is one).
    while (c + 1 < attrs_.size() && !(attrs_[c] & kCursor)) ++c;
    return offsets_[c];
}

// Steps at least one character, then on to a cursor position. With e and a combining accent
// (offsets 0, 1, 3) index 0 goes to 3; at the end it stays.
size_t TextLayout::NextCursorPosition(size_t index) {
    size_t c = CharAt(index);
    while (c + 1 < attrs_.size()) {
        ++c;
        if (attrs_[c] & kCursor) break;
    }
    return offsets_[c];
}

size_t TextLayout::PreviousCursorPosition(size_t index) {
    size_t c = CharAt(index);
    // An index inside a character has that character's own start before it, so only one on a
    // boundary steps back first.
    if (offsets_[c] >= index) {
        if (c == 0) return 0;
        --c;
    }
    while (c > 0 && !(attrs_[c] & kCursor)) --c;
    return offsets_[c];
}

size_t TextLayout::BackspaceStart(size_t index) {
    size_t c = CharAt(index);
    if (c == 0) return 0;
    // A script that deletes by character takes one code point off the cluster.
    if (attrs_[c] & kBackspaceChar) return offsets_[c - 1];
    return PreviousCursorPosition(offsets_[c]);
}

// In "ab cd" index 0 gives 2 and index 2 gives 5, as the search starts one character on. With no
// word end left it stops at the text's end.
size_t TextLayout::NextWordEnd(size_t index) {
    size_t c = CharAt(index);
    while (c + 1 < attrs_.size()) {
        ++c;
        if (attrs_[c] & kWordEnd) break;
    }
    return offsets_[c];
}

size_t TextLayout::PreviousWordStart(size_t index) {
    size_t c = CharAt(index);
    while (c > 0) {
        --c;
        if (attrs_[c] & kWordStart) break;
    }
    return offsets_[c];
}

std::pair<size_t, size_t> TextLayout::WordAt(size_t index) {
    size_t c = CharAt(index);
    // The word the character at `index` belongs to, else the one just before it (a tap on the
    // right half of a word's last letter lands after it).
    for (size_t k : {c, c > 0 ? c - 1 : c}) {
        size_t s = k;
        while (s > 0 && !(attrs_[s] & kWordStart)) --s;
        if (!(attrs_[s] & kWordStart)) continue;
        size_t e = s + 1;
        while (e < attrs_.size() && !(attrs_[e] & kWordEnd)) ++e;
        // k < e rejects a character past the word's end. In "ab cd" index 2 is the space: the
        // first try finds 0 to 2 and fails, the second, from b, returns it. With two spaces
        // between the words, index 3 fails twice and gives an empty range.
        if (e < attrs_.size() && k < e) return {offsets_[s], offsets_[e]};
    }
    return {offsets_[c], offsets_[c]};
}

}  // namespace gfx
