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
    part.append("--").append(boundary).append("\r\n");
    part.append("Content-Disposition: form-data; name=\"").append(name).append("\"; filename=\"");
    part.append(name).append(".png\"\r\n");
    part.append("Content-Type: ").append(contentType).append("\r\n\r\n");
    part.append(bytes).append("\r\n");
    return part;
}

std::string MultipartFormDataRequest::TextPart(std::string_view name, std::string_view value,
                                               std::string_view contentType,
                                               std::string_view charset) const {
    std::string part;
    part.append("--").append(boundary).append("\r\n");
    part.append("Content-Disposition: form-data; name=\"").append(name).append("\"\r\n");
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
    httpBody.clear();
    return request;
}

}  // namespace recognition
