/*
 * Assembles a multipart/form-data body from file and text parts and wraps it in a request. Parts
 * are appended to httpBody in the order they should be sent, then MakeRequest closes the body and
 * hands it over. The boundary, drawn once per object, ties them together: with boundary B, parts
 * open with "--B", the body ends with "--B--" and the header announces "boundary=B".
 */
#include "app/recognition/MultipartFormDataRequest.h"

#include <utility>

#include "platform/core/Uuid.h"

namespace recognition {

MultipartFormDataRequest::MultipartFormDataRequest(std::string endpoint)
    : boundary(core::Uuid::Random().Text()), url(std::move(endpoint)) {}

std::string MultipartFormDataRequest::FilePart(std::string_view name, std::string_view bytes,
                                               std::string_view contentType) const {
    std::string part;
    part.reserve(bytes.size() + 160);
    WriteFilePart(part, name, bytes, contentType);
    return part;
}

// Writes straight into httpBody, which spares the temporary copy of the image that FilePart would
// make.
void MultipartFormDataRequest::AppendFilePart(std::string_view name, std::string_view bytes,
                                              std::string_view contentType) {
    WriteFilePart(httpBody, name, bytes, contentType);
}

void MultipartFormDataRequest::WriteFilePart(std::string& out, std::string_view name,
                                             std::string_view bytes,
                                             std::string_view contentType) const {
    out.append("--").append(boundary).append("\r\n");
    // The name is inserted without escaping, so it must not contain quotes or line breaks. The
    // name "file" gives the file name "file.png".
    out.append("Content-Disposition: form-data; name=\"").append(name).append("\"; filename=\"");
    out.append(name).append(".png\"\r\n");
    out.append("Content-Type: ").append(contentType).append("\r\n\r\n");
    // The line break after the bytes belongs to the next delimiter, which must start on a new
    // line.
    out.append(bytes).append("\r\n");
}

std::string MultipartFormDataRequest::TextPart(std::string_view name, std::string_view value,
                                               std::string_view contentType,
                                               std::string_view charset) const {
    std::string part;
    part.append("--").append(boundary).append("\r\n");
    part.append("Content-Disposition: form-data; name=\"").append(name).append("\"\r\n");
    // The charset is only a label: the value is appended unconverted and must already be in that
    // encoding.
    part.append("Content-Type: ").append(contentType).append("; charset=").append(charset);
    part.append("\r\n\r\n").append(value).append("\r\n");
    return part;
}

core::UrlRequest MultipartFormDataRequest::MakeRequest(double timeoutSeconds) {
    httpBody.append("--").append(boundary).append("--");
    core::UrlRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    request.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.body = std::move(httpBody);
    // A moved-from string has unspecified content, so clearing it gives a defined empty body.
    // Parts must be added again before another call.
    httpBody.clear();
    return request;
}

}  // namespace recognition
