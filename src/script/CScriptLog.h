// CScriptLog: the engine log. A line is written only while the debug mode is not 0 and
// its level is at most the debug level; it is indented by two spaces per call-stack
// entry. Mode 1 writes UTF-8 lines to standard error; mode 2 keeps them for the
// debugger link (bounded, oldest text dropped first, until a link takes it).
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace velmora {

class CScriptBlock;

class CScriptLog {
 public:
  static constexpr std::size_t kMaxLineBytes = 10240;
  static constexpr std::size_t kMaxBufferBytes = 1 << 20;
  static constexpr int kMaxIndentLevels = 100;

  // Offered every line before it is written; returns true to swallow it. May throw
  // nothing; a failing filter reports through its own error text (set in errorText)
  // and must then stop filtering, since its error line is offered to it as well.
  using Filter = std::function<bool(const std::string& line, std::string& errorText)>;
  // Receives every written line (tests and tools).
  using Sink = std::function<void(const std::string& utf8Line)>;

  explicit CScriptLog(int charset) : m_charset(charset) {}

  void setMode(int mode) { m_mode = mode; }
  void setLevel(int level) { m_level = level; }
  int mode() const { return m_mode; }
  int level() const { return m_level; }
  bool enabled(int level) const { return m_mode != 0 && level <= m_level; }

  void setFilter(Filter filter) { m_filter = std::move(filter); }
  void setSink(Sink sink) { m_sink = std::move(sink); }

  // format is a UTF-8 literal; it is converted to the engine charset before use.
  void log(int level, int depth, const char* format, ...);
  void logV(int level, int depth, const char* format, va_list arguments);
  // The block form: "file(line): [tag ...] message".
  void logBlock(int level, int depth, const std::string& currentFile, const CScriptBlock& block,
                const char* format, ...);
  void logBlockV(int level, int depth, const std::string& currentFile, const CScriptBlock& block,
                 const char* format, va_list arguments);

  // Writes a finished line (engine charset, "\n" included) to the destination as it is:
  // no level test, no indentation, no filter (the Lua bridge's own lines).
  void writeRaw(const std::string& line);

  // The collected text for the debugger link (mode 2); emptied by the call.
  std::string takeBuffer();

 private:
  std::string formatV(const char* format, va_list arguments) const;
  void write(int depth, const std::string& text);
  void output(const std::string& line);

  int m_charset;
  int m_mode = 0;
  int m_level = 0;
  Filter m_filter;
  Sink m_sink;
  std::string m_buffer;
};

}  // namespace velmora
