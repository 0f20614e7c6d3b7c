// URL parsing: scheme, then the authority up to the first "/", "?" or "#", then path,
// query and fragment. The query ends at the last "#" of the text.
#include "file/CUrl.h"

namespace velmora {

CUrl::CUrl(const std::string& text) : CFileName(std::string(), '/') {
  parse(text);
}

void CUrl::parse(const std::string& text) {
  m_scheme.clear();
  m_host.clear();
  m_port.clear();
  m_path.clear();
  m_query.clear();
  m_fragment.clear();
  const std::size_t schemeEnd = text.find("://");
  std::size_t authorityStart = 0;
  if (schemeEnd != std::string::npos) {
    m_scheme = text.substr(0, schemeEnd + 3);
    authorityStart = schemeEnd + 3;
  }
  // The authority also ends at "?" or "#", so "http://host?x" has host "host".
  std::size_t authorityEnd = text.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string::npos) authorityEnd = text.size();
  parseAuthority(text.substr(authorityStart, authorityEnd - authorityStart));
  parseRest(text, authorityEnd);
}

void CUrl::parseAuthority(const std::string& authority) {
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) {
      m_host = authority;
      return;
    }
    m_host = authority.substr(1, close - 1);
    if (authority.compare(close, 2, "]:") == 0) m_port = authority.substr(close + 2);
    return;
  }
  const std::size_t colon = authority.find(':');
  m_host = authority.substr(0, colon);
  if (colon != std::string::npos) m_port = authority.substr(colon + 1);
}

void CUrl::parseRest(const std::string& text, std::size_t start) {
  if (start >= text.size()) return;
  const std::size_t question = text.find('?', start);
  std::size_t pathEnd = question;
  if (question != std::string::npos) {
    const std::size_t hash = text.rfind('#');
    if (hash != std::string::npos && hash >= question) {
      m_query = text.substr(question, hash - question);
      m_fragment = text.substr(hash);
    } else {
      m_query = text.substr(question);
    }
  } else {
    pathEnd = text.find('#', start);
    if (pathEnd != std::string::npos) m_fragment = text.substr(pathEnd);
  }
  // Without a "/" after the authority the path stays empty.
  if (text[start] == '/')
    m_path = normalize(text.substr(start, pathEnd == std::string::npos ? pathEnd : pathEnd - start));
}

}  // namespace velmora
