// CMimeMultiPart: one part of a "multipart/form-data" body (its header line and its
// content: a field's text or a file's bytes), and the joining of parts into a body with
// a boundary.
#pragma once

#include <string>
#include <vector>

namespace velmora {

class CMimeMultiPart {
 public:
  CMimeMultiPart(std::string header, std::string content)
      : m_header(std::move(header)), m_content(std::move(content)) {}

  // A text field: "Content-Disposition: form-data; name="name"".
  static CMimeMultiPart field(const std::string& name, std::string value);
  // A file field: the field header with "; filename="fileName"" after the name.
  static CMimeMultiPart file(const std::string& name, const std::string& fileName, std::string data);

  const std::string& header() const { return m_header; }
  const std::string& content() const { return m_content; }

  // Per part "--" boundary CR LF, header, CR LF CR LF, content, CR LF; then
  // "--" boundary "--" CR LF.
  static std::string join(const std::vector<CMimeMultiPart>& parts, const std::string& boundary);
  static std::string contentType(const std::string& boundary) {
    return "multipart/form-data; boundary=" + boundary;
  }

 private:
  std::string m_header;
  std::string m_content;
};

}  // namespace velmora
