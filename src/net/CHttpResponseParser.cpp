// The response parser's states: the header block up to the empty line, then a
// fixed-length body, or chunks (hexadecimal size line, data, CR LF) ending with a zero
// chunk and its trailer, or no body for the statuses that never carry one.
#include "net/CHttpResponseParser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace velmora {

namespace {

// Casts to unsigned char first, because std::tolower is undefined for negative char values other
// than EOF.
std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strips only spaces and tabs at both ends, so "  gzip\t" becomes "gzip" and an all-blank text
// becomes empty.
std::string trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

// A decimal or hexadecimal number that fills the text; false for anything else or one
// past 2^60, which no real body reaches.
bool parseNumber(const std::string& text, int base, unsigned long long& value) {
  // Fifteen digits keep the value in range: in base 16 at most 2^60 - 1, in base 10 below 10^15.
  // An unsigned long long never overflows in the loop.
  if (text.empty() || text.size() > 15) return false;
  value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    // Letters count only in base 16. Signs, spaces and "0x" all leave digit at -1, so " 5", "+5"
    // and "0x1f" are rejected.
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  return true;
}

// Chunk-size and trailer lines are short; anything longer is no real server.
constexpr std::size_t kMaxLineBytes = 1024;

}  // namespace

// The sink is left untouched, so one parser can be reused for redirects and later requests.
void CHttpResponseParser::reset() {
  m_state = STATE_NEW;
  m_headerJustCompleted = false;
  m_failurePoint = 0;
  m_headerText.clear();
  m_line.clear();
  m_statusCode = 0;
  m_headers.clear();
  m_contentLength = 0;
  m_bodyBytes = 0;
  m_chunkRemaining = 0;
}

std::string CHttpResponseParser::header(const std::string& lowerName) const {
  const auto found = m_headers.find(lowerName);
  return found == m_headers.end() ? std::string() : found->second;
}

// Both terminal states make feed return at once, so every later feed takes 0 bytes until reset.
void CHttpResponseParser::failWith(int point) {
  m_state = STATE_FAILED;
  m_failurePoint = point;
}

std::size_t CHttpResponseParser::feed(const char* data, std::size_t size) {
  // Cleared on every call, so headerJustCompleted is true only after the call in which the blank
  // line arrived.
  m_headerJustCompleted = false;
  std::size_t used = 0;
  while (used < size) {
    const char* at = data + used;
    const std::size_t left = size - used;
    switch (m_state) {
      // Takes no bytes; the loop goes round again in STATE_HEADER.
      case STATE_NEW:
        m_state = STATE_HEADER;
        break;
      case STATE_HEADER:
        used += feedHeader(at, left);
        // Returning here lets the caller inspect status and headers before any body byte is
        // parsed. The next feed continues in the state that chooseBodyMode picked.
        if (m_headerJustCompleted || m_state == STATE_FAILED) return used;
        break;
      case STATE_FIXED_BODY:
        used += feedFixed(at, left);
        break;
      case STATE_CHUNK_SIZE:
        used += feedChunkSize(at, left);
        break;
      case STATE_CHUNK_DATA:
        used += feedChunkData(at, left);
        break;
      case STATE_CHUNK_END:
        used += feedChunkEnd(at, left);
        break;
      case STATE_TRAILER:
        used += feedTrailer(at, left);
        break;
      // Bytes after a finished response are not taken, so the return value can be less than size.
      case STATE_COMPLETE:
      case STATE_FAILED:
        return used;
    }
  }
  return used;
}

std::size_t CHttpResponseParser::feedHeader(const char* data, std::size_t size) {
  // Only the new bytes and the three before them can complete the blank line.
  const std::size_t searchFrom = m_headerText.size() < 3 ? 0 : m_headerText.size() - 3;
  // While still in STATE_HEADER the text is below kMaxHeaderBytes, since reaching it without a
  // blank line fails. So room is at least 1.
  const std::size_t room = kMaxHeaderBytes - m_headerText.size();
  const std::size_t taken = std::min(size, room);
  m_headerText.append(data, taken);
  const std::size_t end = m_headerText.find("\r\n\r\n", searchFrom);
  if (end == std::string::npos) {
    // A blank line that would lie beyond the 64 KiB bound is never seen. The bytes up to the bound
    // are still reported as taken.
    if (m_headerText.size() >= kMaxHeaderBytes) failWith(FAIL_HEADER_TOO_LARGE);
    return taken;
  }
  // Bytes after the blank line belong to the body: hand them back.
  const std::size_t blockEnd = end + 4;
  // For example, the text held 100 bytes and 50 were appended. If the blank line ends at 120, then
  // 30 bytes go back and 20 are reported taken.
  const std::size_t givenBack = m_headerText.size() - blockEnd;
  m_headerText.resize(blockEnd);
  // On a parse failure the state is already STATE_FAILED and headerJustCompleted stays false.
  if (parseHeaderBlock()) return taken - givenBack;
  m_headerJustCompleted = true;
  chooseBodyMode();
  return taken - givenBack;
}

// True on failure.
bool CHttpResponseParser::parseHeaderBlock() {
  const std::string& block = m_headerText;
  const std::size_t firstEnd = block.find("\r\n");
  const std::size_t bareLf = block.find('\n');
  // A bare LF before the first CR LF rejects the response, as in "HTTP/1.1 200 OK\nX: y\r\n\r\n".
  if (firstEnd == std::string::npos || bareLf < firstEnd) {
    failWith(FAIL_STATUS_LINE);
    return true;
  }
  const std::string statusLine = block.substr(0, firstEnd);
  const std::size_t space = statusLine.find(' ');
  unsigned long long code = 0;
  // The second space-separated word. With no further space, find gives npos and substr takes the
  // rest: "HTTP/1.1 200 OK" and "HTTP/1.1 200" both give "200".
  const std::string codeText =
      space == std::string::npos ? std::string()
                                 : statusLine.substr(space + 1, statusLine.find(' ', space + 1) - space - 1);
  if (statusLine.compare(0, 5, "HTTP/") != 0 || !parseNumber(codeText, 10, code) || code > 999) {
    failWith(FAIL_STATUS_LINE);
    return true;
  }
  m_statusCode = static_cast<int>(code);
  return parseHeaderLines(block, firstEnd + 2);
}

bool CHttpResponseParser::parseHeaderLines(const std::string& block, std::size_t start) {
  std::string lastName;
  // The block always ends in CR LF CR LF, so each find below succeeds. With no header lines, start
  // already equals blockEnd and the loop does not run.
  const std::size_t blockEnd = block.size() - 2;  // before the final empty line's CR LF
  while (start < blockEnd) {
    const std::size_t end = block.find("\r\n", start);
    const std::string line = block.substr(start, end - start);
    start = end + 2;
    // A lone CR or LF inside a line fails the header.
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) {
      failWith(FAIL_HEADER_LINE);
      return true;
    }
    // A line starting with a blank continues the previous field, joined with one space. A
    // continuation before any field falls through and fails on its missing colon.
    if ((line[0] == ' ' || line[0] == '\t') && !lastName.empty()) {
      m_headers[lastName] += " " + trimmed(line);
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos) {
      failWith(FAIL_HEADER_NAME);
      return true;
    }
    lastName = lowerCase(trimmed(line.substr(0, colon)));
    const std::string value = trimmed(line.substr(colon + 1));
    // Repeats are merged: "Vary: a" and "vary: b" give "vary" -> "a, b".
    auto found = m_headers.find(lastName);
    if (found == m_headers.end())
      m_headers.emplace(lastName, value);
    else
      found->second += ", " + value;
  }
  return false;
}

void CHttpResponseParser::chooseBodyMode() {
  // Informational answers, "no content" and "not modified" never carry a body.
  if (m_statusCode < 200 || m_statusCode == 204 || m_statusCode == 304) {
    m_state = STATE_COMPLETE;
    return;
  }
  // Content-Length wins over Transfer-Encoding when both are present. A repeated Content-Length
  // merges into "5, 5", which parseNumber rejects with FAIL_NO_LENGTH.
  const auto length = m_headers.find("content-length");
  if (length != m_headers.end()) {
    if (!parseNumber(length->second, 10, m_contentLength)) {
      failWith(FAIL_NO_LENGTH);
      return;
    }
    m_state = m_contentLength == 0 ? STATE_COMPLETE : STATE_FIXED_BODY;
    return;
  }
  const auto encoding = m_headers.find("transfer-encoding");
  // With neither header the body length is unknown, and a body ended by the connection closing is
  // not accepted.
  if (encoding == m_headers.end()) {
    failWith(FAIL_NO_LENGTH);
    return;
  }
  // The whole value must be "chunked" in any case; "gzip, chunked" fails with FAIL_NOT_CHUNKED.
  if (lowerCase(encoding->second) != "chunked") {
    failWith(FAIL_NOT_CHUNKED);
    return;
  }
  m_state = STATE_CHUNK_SIZE;
}

// Empty pieces never reach the sink, and bodyBytes counts only bytes the sink accepted.
bool CHttpResponseParser::deliver(const char* data, std::size_t size) {
  if (size == 0) return false;
  if (m_sink && m_sink(data, size)) {
    failWith(FAIL_BODY_SINK);
    return true;
  }
  m_bodyBytes += size;
  return false;
}

std::size_t CHttpResponseParser::feedFixed(const char* data, std::size_t size) {
  const std::size_t remaining = static_cast<std::size_t>(m_contentLength - m_bodyBytes);
  // Never takes past Content-Length, so bytes of a following response stay with the caller.
  const std::size_t taken = std::min(size, remaining);
  if (deliver(data, taken)) return taken;
  if (m_bodyBytes == m_contentLength) m_state = STATE_COMPLETE;
  return taken;
}

std::size_t CHttpResponseParser::feedChunkSize(const char* data, std::size_t size) {
  const char* newline = static_cast<const char*>(std::memchr(data, '\n', size));
  // Takes through the LF when present, otherwise everything; m_line gathers a line split over
  // several feeds.
  const std::size_t taken = newline ? static_cast<std::size_t>(newline - data) + 1 : size;
  m_line.append(data, taken);
  // Checked before the LF arrives, so a line that grows past 1024 bytes fails even if it would end
  // later.
  if (m_line.size() > kMaxLineBytes) {
    failWith(FAIL_CHUNK_SIZE);
    return taken;
  }
  if (!newline) return taken;
  if (m_line.size() < 2 || m_line[m_line.size() - 2] != '\r') {
    failWith(FAIL_CHUNK_SIZE);
    return taken;
  }
  // Chunk extensions after ";" carry nothing we use.
  std::string sizeText = m_line.substr(0, m_line.size() - 2);
  // For example, "1a;name=x\r\n" gives the text "1a", which parses to 26 bytes of data.
  sizeText = trimmed(sizeText.substr(0, sizeText.find(';')));
  m_line.clear();
  if (!parseNumber(sizeText, 16, m_chunkRemaining)) {
    failWith(FAIL_CHUNK_SIZE);
    return taken;
  }
  // The zero-size chunk ends the data; only the trailer follows.
  m_state = m_chunkRemaining == 0 ? STATE_TRAILER : STATE_CHUNK_DATA;
  return taken;
}

std::size_t CHttpResponseParser::feedChunkData(const char* data, std::size_t size) {
  const std::size_t taken = static_cast<std::size_t>(std::min<unsigned long long>(size, m_chunkRemaining));
  if (deliver(data, taken)) return taken;
  m_chunkRemaining -= taken;
  if (m_chunkRemaining == 0) m_state = STATE_CHUNK_END;
  return taken;
}

std::size_t CHttpResponseParser::feedChunkEnd(const char* data, std::size_t size) {
  // The CR LF after a chunk's data may itself arrive split.
  const std::size_t taken = std::min<std::size_t>(size, 2 - m_line.size());
  m_line.append(data, taken);
  if (m_line.size() < 2) return taken;
  // Fails when a chunk carries more data than its size line declared, since the extra byte lands
  // here.
  if (m_line != "\r\n") {
    failWith(FAIL_CHUNK_END);
    return taken;
  }
  m_line.clear();
  m_state = STATE_CHUNK_SIZE;
  return taken;
}

std::size_t CHttpResponseParser::feedTrailer(const char* data, std::size_t size) {
  const char* newline = static_cast<const char*>(std::memchr(data, '\n', size));
  const std::size_t taken = newline ? static_cast<std::size_t>(newline - data) + 1 : size;
  m_line.append(data, taken);
  if (m_line.size() > kMaxLineBytes) {
    failWith(FAIL_CHUNK_END);
    return taken;
  }
  if (!newline) return taken;
  // Trailer fields are skipped; the empty line ends the response.
  const bool empty = m_line == "\r\n" || m_line == "\n";
  m_line.clear();
  if (empty) m_state = STATE_COMPLETE;
  return taken;
}

void CHttpResponseParser::peerClosed() {
  if (m_state != STATE_COMPLETE && m_state != STATE_FAILED) failWith(FAIL_CLOSED_EARLY);
}

}  // namespace velmora
