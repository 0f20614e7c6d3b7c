// CScriptLog: the engine log. A line is written only while the debug mode is not 0 and
// its level is at most the debug level; it is indented by two spaces per call-stack
// entry. Mode 1 writes UTF-8 lines to standard error; mode 2 keeps them for the
// debugger link (bounded, oldest text dropped first, until a link takes it). On the
// terminal a catalogued message is followed by its English translation.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace velmora {

class CScriptBlock;

class CScriptLog {
 public:
  static constexpr std::size_t kMaxLineBytes = 10240;
  static constexpr std::size_t kMaxBufferBytes = 1 << 20;
  static constexpr int kMaxIndentLevels = 100;
  // The longest run of lines whose repetition is recognised and counted.
  static constexpr std::size_t kMaxRepeatPeriod = 8;
  // Lines one frame may log; a runaway script logs millions. Those past it are counted
  // and the count is written when the next frame begins.
  static constexpr std::uint64_t kMaxLinesPerFrame = 10000;

  // Offered every line before it is written; returns true to swallow it. May throw
  // nothing; a failing filter reports through its own error text (set in errorText)
  // and must then stop filtering, since its error line is offered to it as well.
  using Filter = std::function<bool(const std::string& line, std::string& errorText)>;
  // Receives every written line (tests and tools).
  using Sink = std::function<void(const std::string& utf8Line)>;

  explicit CScriptLog(int charset) : m_charset(charset) {}
  ~CScriptLog() { newFrame(); }
  CScriptLog(const CScriptLog&) = delete;
  CScriptLog& operator=(const CScriptLog&) = delete;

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

  // A line equal to the one before, or a run of lines repeating the run before it, is
  // held back and counted; this writes the count held back so far (also done by the
  // next line that breaks the repetition, at destruction and once a frame).
  void flushRepeats();
  // Called as each frame begins: writes the counts held back and starts the frame's
  // line budget again.
  void newFrame();

 private:
  std::string formatV(const char* format, va_list arguments) const;
  bool overFrameLimit();
  void write(int depth, const std::string& text);
  void output(const std::string& line);
  void writeEnglish(int indent, const std::string& utf8Line);
  void emit(std::string line);
  void remember(std::string line);
  const std::string& recent(std::size_t k) const;
  bool continuesRepetition(const std::string& line);

  int m_charset;
  int m_mode = 0;
  int m_level = 0;
  Filter m_filter;
  Sink m_sink;
  std::string m_buffer;
  std::deque<std::string> m_recent;  // the last lines, repeated ones included
  std::size_t m_period = 0;          // the length of the run being repeated, 0 for none
  std::uint64_t m_repeats = 0;       // lines held back since the run was last written
  std::uint64_t m_linesThisFrame = 0;
  std::uint64_t m_droppedThisFrame = 0;
};

}  // namespace velmora
