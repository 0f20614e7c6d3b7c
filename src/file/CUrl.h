// CUrl: a URL taken apart into scheme (with "://"), host, port text, normalized path,
// query (with "?") and fragment (with "#"). IPv6 hosts are written in brackets
// ("[::1]:8080"). The path uses '/' as its separator.
#pragma once

#include <string>

#include "file/CFileName.h"

namespace velmora {

class CUrl : public CFileName {
 public:
  explicit CUrl(const std::string& text = std::string());

  // Replaces every part by those of text.
  void parse(const std::string& text);

  const std::string& scheme() const { return m_scheme; }
  const std::string& host() const { return m_host; }
  const std::string& port() const { return m_port; }
  const std::string& query() const { return m_query; }
  const std::string& fragment() const { return m_fragment; }

 private:
  void parseAuthority(const std::string& authority);
  void parseRest(const std::string& text, std::size_t start);

  std::string m_scheme;
  std::string m_host;
  std::string m_port;
  std::string m_query;
  std::string m_fragment;
};

}  // namespace velmora
