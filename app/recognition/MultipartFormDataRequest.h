#pragma once

// Usage:
//   MultipartFormDataRequest form(endpoint);
//   form.AppendFilePart("file", png, "image/png");  // or: form.httpBody += form.FilePart(…)
//   form.httpBody += form.TextPart("options_json", json, "application/json", "UTF-8");
//   core::UrlRequest request = form.MakeRequest(60);
// The body is built here byte for byte; the loader only sends it.

#include <string>
#include <string_view>

#include "platform/core/UrlRequest.h"

namespace recognition {

class MultipartFormDataRequest {
  public:
    explicit MultipartFormDataRequest(std::string url);

    std::string boundary;  // a fresh random UUID, upper case
    std::string httpBody;
    std::string url;

    // The bytes of a file part; its file name is the part's name with ".png".
    std::string FilePart(std::string_view name, std::string_view bytes,
                         std::string_view contentType) const;
    // The same bytes appended straight to httpBody, so a large file is copied once.
    void AppendFilePart(std::string_view name, std::string_view bytes,
                        std::string_view contentType);
    // The bytes of a text part.
    std::string TextPart(std::string_view name, std::string_view value,
                         std::string_view contentType, std::string_view charset) const;
    // Appends the closing delimiter (no line break after it) and gives the POST-less request:
    // timeout, Content-Type with the boundary, and the body. Call once.
    core::UrlRequest MakeRequest(double timeoutSeconds = 60);

  private:
    void WriteFilePart(std::string& out, std::string_view name, std::string_view bytes,
                       std::string_view contentType) const;
};

}  // namespace recognition
