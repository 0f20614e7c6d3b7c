// Path splitting and normalisation by characters of the object's charset.
#include "file/CFileName.h"

#include <utility>
#include <vector>

#include "file/Charset.h"

namespace velmora {

// The charset starts at the default, and every separator and dot search runs by characters of it.
CFileName::CFileName(std::string path, char separator)
    : m_path(std::move(path)), m_separator(separator), m_charset(defaultCharset()) {}

std::size_t CFileName::lastSeparator() const {
  return findLastOf(m_charset, m_path, std::string(1, m_separator));
}

// "a\b\c.txt" gives "a\b", and "c.txt" gives "". "\x" gives "" as well, because the separator at
// index 0 leaves an empty prefix.
std::string CFileName::directory() const {
  const std::size_t separator = lastSeparator();
  return separator == std::string::npos ? std::string() : m_path.substr(0, separator);
}

std::string CFileName::directoryWithSeparator() const {
  const std::string path = directory();
  return path.empty() ? path : path + m_separator;
}

std::string CFileName::fileName() const {
  const std::size_t separator = lastSeparator();
  return separator == std::string::npos ? m_path : m_path.substr(separator + 1);
}

// "arc.tar.gz" gives "arc.tar", and ".ini" gives "".
std::string CFileName::baseName() const {
  const std::string name = fileName();
  const std::size_t dot = findLastOf(m_charset, name, ".");
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string CFileName::extension() const {
  const std::string name = fileName();
  const std::size_t dot = findLastOf(m_charset, name, ".");
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileName::pathWithoutExtension() const {
  return directoryWithSeparator() + baseName();
}

// "a\.\b\..\c\" splits into a, ., b, .., c and "", and keeps a and c; the empty last component
// adds the trailing separator, giving "a\c\". For "\.." only the root's empty component remains,
// so the result is "\".
std::string CFileName::normalize(const std::string& path) const {
  std::vector<std::string> kept;
  const auto finish = [&kept](const std::string& component) {
    if (component == ".") return;
    if (component == "..") {
      // The empty first component is the root: ".." never climbs above it.
      if (!kept.empty() && !(kept.size() == 1 && kept.front().empty())) kept.pop_back();
      return;
    }
    kept.push_back(component);
  };
  const std::vector<std::string> components = splitText(m_charset, path, std::string(1, m_separator));
  // Every component but the last is processed, and the last only when it is non-empty, so an empty
  // last component marks a trailing separator. Empty middle components from doubled separators are
  // kept.
  for (std::size_t i = 0; i + 1 < components.size(); ++i) finish(components[i]);
  const std::string& last = components.back();
  if (!last.empty()) finish(last);

  std::string result;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result += m_separator;
    result += kept[i];
  }
  // A trailing separator stays; so does the root when ".." has removed all below it.
  const bool rootOnly = kept.size() == 1 && kept.front().empty();
  if (last.empty() || rootOnly) result += m_separator;
  return result;
}

}  // namespace velmora
