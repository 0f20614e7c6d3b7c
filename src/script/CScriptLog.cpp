// The engine log: level filter, indentation, block prefixes and the two destinations.
#include "script/CScriptLog.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "file/Charset.h"
#include "script/CScriptBlock.h"
#include "script/MessageCatalogue.h"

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

bool CScriptLog::overFrameLimit() {
  if (m_linesThisFrame < kMaxLinesPerFrame) {
    ++m_linesThisFrame;
    return false;
  }
  ++m_droppedThisFrame;
  return true;
}

void CScriptLog::newFrame() {
  flushRepeats();
  m_linesThisFrame = 0;
  if (m_droppedThisFrame == 0) return;
  const std::string count = std::to_string(m_droppedThisFrame);
  m_droppedThisFrame = 0;
  emit(fromUtf8("（1フレームのログが上限を超えたため、", m_charset) + count +
       fromUtf8("行を省略しました）", m_charset));
}

void CScriptLog::logV(int level, int depth, const char* format, va_list arguments) {
  if (!enabled(level) || overFrameLimit()) return;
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
  if (!enabled(level) || overFrameLimit()) return;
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
  // A runaway script can repeat one message, or a short run of messages, millions of
  // times a second: the repetition is counted instead of written.
  if (continuesRepetition(line)) {
    ++m_repeats;
    remember(std::move(line));
    return;
  }
  flushRepeats();
  remember(line);
  emit(line);
}

// The k-th line before the coming one (1 is the last line).
const std::string& CScriptLog::recent(std::size_t k) const {
  return m_recent[m_recent.size() - k];
}

void CScriptLog::remember(std::string line) {
  m_recent.push_back(std::move(line));
  if (m_recent.size() > 2 * kMaxRepeatPeriod) m_recent.pop_front();
}

// A line repeats the one before it, or goes on with a run of up to kMaxRepeatPeriod
// lines that has just appeared twice in a row.
bool CScriptLog::continuesRepetition(const std::string& line) {
  if (m_period > 0) return line == recent(m_period);
  for (std::size_t period = 1; period <= kMaxRepeatPeriod && period <= m_recent.size(); ++period) {
    if (line != recent(period)) continue;
    bool twice = period == 1;
    if (!twice && m_recent.size() >= 2 * period) {
      twice = true;
      for (std::size_t i = 1; i <= period && twice; ++i) twice = recent(i) == recent(i + period);
    }
    if (twice) {
      m_period = period;
      return true;
    }
  }
  return false;
}

void CScriptLog::flushRepeats() {
  const std::size_t period = m_period;
  m_period = 0;
  if (m_repeats == 0) return;
  const std::string count = std::to_string(m_repeats);
  m_repeats = 0;
  if (period == 1) {
    emit(fromUtf8("（直前の行がさらに", m_charset) + count + fromUtf8("回繰り返されました）", m_charset));
  } else {
    emit(fromUtf8("（直前の", m_charset) + std::to_string(period) +
         fromUtf8("行の並びが繰り返され、さらに", m_charset) + count + fromUtf8("行続きました）", m_charset));
  }
}

void CScriptLog::emit(std::string line) {
  line += "\n";
  output(line);
}

void CScriptLog::writeRaw(const std::string& line) {
  if (m_mode == 0) return;
  flushRepeats();
  output(line);
}

void CScriptLog::output(const std::string& line) {
  const std::string utf8 = convertCharset(line, m_charset, CharsetUtf8);
  if (m_sink) m_sink(utf8);
  if (m_mode == 1) {
    std::fputs(utf8.c_str(), stderr);
    // The English goes at the depth of the line it translates.
    const std::size_t spaces = line.find_first_not_of(' ');
    writeEnglish(spaces == std::string::npos ? 0 : static_cast<int>(spaces / 2), utf8);
  } else if (m_mode == 2) {
    m_buffer += line;
    if (m_buffer.size() > kMaxBufferBytes) m_buffer.erase(0, m_buffer.size() - kMaxBufferBytes / 2);
  }
}

// The terminal only: the English of a catalogued message goes on its own line below
// the exact one, so that what filters, sinks and the debugger see stays unchanged.
void CScriptLog::writeEnglish(int indent, const std::string& utf8Line) {
  if (!terminalShowsEnglish()) return;
  const std::string english = englishForMessage(utf8Line);
  if (english.empty()) return;
  const std::string line =
      std::string(static_cast<std::size_t>(indent) * 2, ' ') + "  (en) " + english + "\n";
  std::fputs(line.c_str(), stderr);
}

std::string CScriptLog::takeBuffer() {
  std::string out;
  out.swap(m_buffer);
  return out;
}

}  // namespace velmora
