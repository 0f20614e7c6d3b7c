// Multipart bodies: the part headers and the boundary framing.
#include "net/CMimeMultiPart.h"

namespace velmora {

// The name is placed between the double quotes exactly as given, with no escaping.
CMimeMultiPart CMimeMultiPart::field(const std::string& name, std::string value) {
  return CMimeMultiPart("Content-Disposition: form-data; name=\"" + name + "\"", std::move(value));
}

CMimeMultiPart CMimeMultiPart::file(const std::string& name, const std::string& fileName, std::string data) {
  return CMimeMultiPart(
      "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName + "\"",
      std::move(data));
}

std::string CMimeMultiPart::join(const std::vector<CMimeMultiPart>& parts, const std::string& boundary) {
  // The reserve is exact. Each part adds 10 framing bytes ("--", CR LF, CR LF CR LF, CR LF)
  // besides its boundary, header and content. The closing line adds the boundary plus 6 ("--",
  // "--", CR LF).
  std::size_t size = 0;
  for (const CMimeMultiPart& part : parts)
    size += part.m_header.size() + part.m_content.size() + boundary.size() + 10;
  std::string body;
  body.reserve(size + boundary.size() + 6);
  for (const CMimeMultiPart& part : parts) {
    body += "--" + boundary + "\r\n";
    body += part.m_header;
    body += "\r\n\r\n";
    body += part.m_content;
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

}  // namespace velmora
