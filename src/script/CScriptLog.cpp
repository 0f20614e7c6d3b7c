// The engine log: level filter, indentation, block prefixes and the two destinations.
#include "script/CScriptLog.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "file/Charset.h"
#include "script/CScriptBlock.h"

namespace velmora {

std::string CScriptLog::formatV(const char* format, va_list arguments) const {
  const std::string localFormat = fromUtf8(format, m_charset);
  std::vector<char> text(kMaxLineBytes + 1);
  const int length = std::vsnprintf(text.data(), text.size(), localFormat.c_str(), arguments);
  if (length < 0) return std::string();
  return std::string(text.data(), std::min<std::size_t>(static_cast<std::size_t>(length), kMaxLineBytes));
}

void CScriptLog::log(int level, int depth, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  logV(level, depth, format, arguments);
  va_end(arguments);
}

void CScriptLog::logV(int level, int depth, const char* format, va_list arguments) {
  if (!enabled(level)) return;
  write(depth, formatV(format, arguments));
}

void CScriptLog::logBlock(int level, int depth, const std::string& currentFile, const CScriptBlock& block,
                          const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  logBlockV(level, depth, currentFile, block, format, arguments);
  va_end(arguments);
}

void CScriptLog::logBlockV(int level, int depth, const std::string& currentFile, const CScriptBlock& block,
                           const char* format, va_list arguments) {
  if (!enabled(level)) return;
  std::string prefix;
  if (block.line() >= 1) {
    prefix = currentFile + "(" + std::to_string(block.line()) + "): ";
  } else if (block.line() < 0 && !block.file().empty()) {
    prefix = block.file() + "(" + std::to_string(-static_cast<long long>(block.line())) + "): ";
  }
  const std::string message = formatV(format, arguments);
  write(depth, prefix + block.text() + " " + message);
}

void CScriptLog::write(int depth, const std::string& text) {
  // Runaway call depths would bury the message under spaces.
  const int indent = std::min(std::max(depth, 0), kMaxIndentLevels);
  std::string line(static_cast<std::size_t>(indent) * 2, ' ');
  line += text;
  if (m_filter) {
    std::string errorText;
    const bool swallowed = m_filter(line, errorText);
    if (!errorText.empty()) {
      write(0, fromUtf8("[Lua] LogFilter: ", m_charset) + errorText);
      // The line itself is still written.
    } else if (swallowed) {
      return;
    }
  }
  line += "\n";
  output(line);
}

void CScriptLog::writeRaw(const std::string& line) {
  if (m_mode != 0) output(line);
}

void CScriptLog::output(const std::string& line) {
  const std::string utf8 = convertCharset(line, m_charset, CharsetUtf8);
  if (m_sink) m_sink(utf8);
  if (m_mode == 1) {
    std::fputs(utf8.c_str(), stderr);
  } else if (m_mode == 2) {
    m_buffer += line;
    if (m_buffer.size() > kMaxBufferBytes) m_buffer.erase(0, m_buffer.size() - kMaxBufferBytes / 2);
  }
}

std::string CScriptLog::takeBuffer() {
  std::string out;
  out.swap(m_buffer);
  return out;
}

}  // namespace velmora
