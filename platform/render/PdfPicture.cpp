#include "platform/render/PdfPicture.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/render/Bitmap.h"

namespace gfx {

namespace {

// A number as PDF writes it: a dot for the decimal point whatever the locale, no exponent.
std::string Num(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    if (ec != std::errc()) return "0";
    std::string s(buf, end);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s.empty() || s == "-0" ? "0" : s;
}

// One band of rows deflated as a piece of a zlib stream: raw deflate blocks that end on a byte
// (a full flush, or the final block for the last band), and the Adler-32 of its bytes. Pieces
// made independently join, in order, into one stream (as parallel gzip tools do).
struct Piece {
    std::string bytes;
    uLong adler = adler32(0, nullptr, 0);
    size_t length = 0;
    bool ok = false;
};

// Deflates what it is given, a little at a time, into a piece.
class Deflater {
  public:
    Deflater() {
        ok_ = deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) ==
              Z_OK;
    }
    ~Deflater() {
        if (ok_) deflateEnd(&zs_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void Add(const unsigned char* data, size_t length) {
        piece_.adler = adler32(piece_.adler, data, static_cast<uInt>(length));
        piece_.length += length;
        Run(data, length, Z_NO_FLUSH);
    }
    // The piece, ended for a band in the middle or the last one.
    Piece Finish(bool last) {
        Run(nullptr, 0, last ? Z_FINISH : Z_FULL_FLUSH);
        piece_.ok = ok_;
        return std::move(piece_);
    }

  private:
    void Run(const unsigned char* data, size_t length, int flush) {
        if (!ok_) return;
        zs_.next_in = const_cast<unsigned char*>(data);
        zs_.avail_in = static_cast<uInt>(length);
        unsigned char out[1 << 16];
        int rc;
        do {
            zs_.next_out = out;
            zs_.avail_out = sizeof out;
            rc = deflate(&zs_, flush);
            if (rc == Z_STREAM_ERROR) {
                ok_ = false;
                return;
            }
            piece_.bytes.append(reinterpret_cast<const char*>(out), sizeof out - zs_.avail_out);
        } while (zs_.avail_out == 0 || zs_.avail_in > 0);
        if (flush == Z_FINISH && rc != Z_STREAM_END) ok_ = false;
    }

    z_stream zs_{};
    Piece piece_;
    bool ok_ = false;
};

// The zlib stream of the pieces, in order.
std::string Join(const std::vector<Piece>& pieces) {
    std::string out = "\x78\x9c";  // deflate, 32 KB window, the default level
    size_t size = out.size() + 4;
    for (const Piece& p : pieces) size += p.bytes.size();
    out.reserve(size);
    uLong adler = adler32(0, nullptr, 0);
    for (const Piece& p : pieces) {
        out += p.bytes;
        adler = adler32_combine(adler, p.adler, static_cast<z_off_t>(p.length));
    }
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>((adler >> shift) & 0xff);
    return out;
}

// The picture's pixels as straight RGB and alpha planes, deflated.
struct Planes {
    std::string rgb, alpha;
    bool opaque = true;
    bool ok = false;
};

Planes Encode(const Bitmap& picture) {
    Planes planes;
    cairo_surface_t* surface = picture.Surface();
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return planes;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int w = picture.PixelWidth(), h = picture.PixelHeight();
    // A band per quarter million pixels (below that a thread costs more than it saves), one
    // per core, at most four.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int bands = static_cast<int>(
        std::clamp<int64_t>(int64_t{w} * h / (int64_t{1} << 18), 1, std::min(cores, 4)));
    std::vector<Piece> rgb(bands), alpha(bands);
    std::vector<char> opaque(bands, 1);
    auto encodeBand = [&](int b) {
        const int row0 = static_cast<int>(int64_t{h} * b / bands),
                  row1 = static_cast<int>(int64_t{h} * (b + 1) / bands);
        Deflater colour, coverage;
        // A few rows at a time: what is converted is still in the cache when it is deflated.
        constexpr int kRows = 16;
        std::vector<unsigned char> c(static_cast<size_t>(w) * 3 * kRows),
            a(static_cast<size_t>(w) * kRows);
        bool allOpaque = true;
        for (int from = row0; from < row1; from += kRows) {
            const int to = std::min(row1, from + kRows);
            size_t i = 0;
            for (int y = from; y < to; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
                for (int x = 0; x < w; ++x, ++i) {
                    const uint32_t p = row[x];
                    const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, bl = p & 0xff;
                    const unsigned al = format == CAIRO_FORMAT_RGB24 ? 255 : p >> 24;
                    a[i] = static_cast<unsigned char>(al);
                    allOpaque &= al == 255;
                    if (al == 255) {
                        c[3 * i] = static_cast<unsigned char>(r);
                        c[3 * i + 1] = static_cast<unsigned char>(g);
                        c[3 * i + 2] = static_cast<unsigned char>(bl);
                    } else if (al == 0) {
                        c[3 * i] = c[3 * i + 1] = c[3 * i + 2] = 0;
                    } else {
                        // Premultiplied to straight colour, rounded.
                        c[3 * i] = static_cast<unsigned char>((r * 255 + al / 2) / al);
                        c[3 * i + 1] = static_cast<unsigned char>((g * 255 + al / 2) / al);
                        c[3 * i + 2] = static_cast<unsigned char>((bl * 255 + al / 2) / al);
                    }
                }
            }
            colour.Add(c.data(), i * 3);
            coverage.Add(a.data(), i);
        }
        const bool last = b == bands - 1;
        rgb[b] = colour.Finish(last);
        alpha[b] = coverage.Finish(last);
        opaque[b] = allOpaque;
    };
    std::vector<std::thread> threads;
    for (int b = 1; b < bands; ++b) threads.emplace_back(encodeBand, b);
    encodeBand(0);
    for (auto& t : threads) t.join();
    planes.ok = std::all_of(rgb.begin(), rgb.end(), [](const Piece& p) { return p.ok; }) &&
                std::all_of(alpha.begin(), alpha.end(), [](const Piece& p) { return p.ok; });
    planes.opaque = std::all_of(opaque.begin(), opaque.end(), [](char o) { return o != 0; });
    if (!planes.ok) return planes;
    planes.rgb = Join(rgb);
    if (!planes.opaque) planes.alpha = Join(alpha);
    return planes;
}

}  // namespace

std::optional<std::string> PdfPicture::Write(Size page, const Bitmap* picture, const Rect& rect) {
    const bool shown = picture && picture->IsValid() && picture->PixelWidth() > 0 &&
                       picture->PixelHeight() > 0 && rect.Width() > 0 && rect.Height() > 0;
    Planes planes;
    if (shown) {
        planes = Encode(*picture);
        if (!planes.ok) return std::nullopt;
    }
    std::string out = "%PDF-1.5\n%\xb5\xed\xae\xfb\n";
    out.reserve(planes.rgb.size() + planes.alpha.size() + 4096);
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    auto stream = [&](const std::string& dictionary, const std::string& bytes) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n<< " + dictionary + " /Length " +
               std::to_string(bytes.size()) + " >>\nstream\n";
        out += bytes;
        out += "\nendstream\nendobj\n";
    };
    // 1 catalog, 2 page tree, 3 page, 4 contents, 5 image, 6 its soft mask.
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string resources =
        shown ? " /Resources << /XObject << /Im1 5 0 R >> >>" : " /Resources << >>";
    std::string group =
        shown && !planes.opaque ? " /Group << /Type /Group /S /Transparency /CS /DeviceRGB >>" : "";
    object("<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 " + Num(page.width) + " " +
           Num(page.height) + " ]" + resources + group + " /Contents 4 0 R >>");
    std::string contents;
    if (shown) {
        // PDF's y runs up from the page's bottom: the page is turned over first, and the image
        // (whose first row is its top) placed and clipped in the turned space, as Cairo's PDF
        // surface does, so that viewers round its edges to the same pixels.
        const std::string x = Num(rect.MinX()), y = Num(rect.MinY()), w = Num(rect.Width()),
                          h = Num(rect.Height());
        contents = "1 0 0 -1 0 " + Num(page.height) + " cm\nq\n" + x + " " + y + " " + w + " " + h +
                   " re W n\n" + w + " 0 0 -" + h + " " + x + " " + Num(rect.MaxY()) +
                   " cm\n/Im1 Do\nQ\n";
    }
    stream("", contents);
    if (shown) {
        const std::string size = "/Width " + std::to_string(picture->PixelWidth()) + " /Height " +
                                 std::to_string(picture->PixelHeight());
        stream("/Type /XObject /Subtype /Image " + size +
                   " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate true" +
                   (planes.opaque ? "" : " /SMask 6 0 R") + " /Filter /FlateDecode",
               planes.rgb);
        if (!planes.opaque) {
            stream("/Type /XObject /Subtype /Image " + size +
                       " /ColorSpace /DeviceGray /BitsPerComponent 8 /Interpolate true /Filter "
                       "/FlateDecode",
                   planes.alpha);
        }
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t at : offsets) {
        std::string n = std::to_string(at);
        out += std::string(10 - std::min<size_t>(10, n.size()), '0') + n + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace gfx
