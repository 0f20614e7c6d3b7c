// CIni: the INI reader for "system.ini", "tag.ini" and font headers. Keys before the
// first section belong to the section "". Multi-byte characters are copied whole, so
// a trail byte is never read as "=", "]" or a backslash.
#pragma once

#include <map>
#include <string>

namespace velmora {

class CIni {
 public:
  using Section = std::map<std::string, std::string>;

  // Copies the engine-wide charset for its lead-byte test.
  CIni();
  explicit CIni(int charset) : m_charset(charset) {}

  void setCharset(int charset) { m_charset = charset; }
  void parse(const std::string& text);
  void parse(const char* text, std::size_t length);
  // Parses a configuration file as it comes from an editor: text detected as UTF-8 is
  // read with the UTF-8 lead-byte test and its byte-order mark is dropped (it would
  // otherwise become part of the first key); anything else keeps the set charset.
  void parseDetectingUtf8(std::string text);

  std::string get(const std::string& section, const std::string& key) const;
  std::string get(const std::string& section, const std::string& key, const std::string& fallback) const;
  // The fallback stands when the key is absent or its value is empty.
  int getInt(const std::string& section, const std::string& key, int fallback) const;
  bool getBool(const std::string& section, const std::string& key, bool fallback) const;

  bool hasSection(const std::string& section) const { return m_sections.count(section) != 0; }
  const std::map<std::string, Section>& sections() const { return m_sections; }

  static std::string trim(const std::string& text);
  // Decimal with optional sign; 0 when no digits lead.
  static int parseInt(const std::string& text);

 private:
  int m_charset;
  std::map<std::string, Section> m_sections;
};

}  // namespace velmora
