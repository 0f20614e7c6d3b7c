// CHttpResponseParser: an incremental HTTP/1.1 response parser. It is fed whatever
// bytes arrive, in pieces of any size, and stops at two points: when the header block is
// complete (so the caller can decide on a redirect) and when the body is complete. Body
// bytes of fixed-length and chunked bodies go to a sink. The header block is bounded, so
// a server that never ends its headers cannot exhaust memory.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace velmora {

class CHttpResponseParser {
 public:
  enum State {
    STATE_NEW,
    STATE_HEADER,
    STATE_FIXED_BODY,
    STATE_CHUNK_SIZE,
    STATE_CHUNK_DATA,
    STATE_CHUNK_END,
    STATE_TRAILER,
    STATE_COMPLETE,
    STATE_FAILED,
  };
  // The failure points of parsing (the first number of a failure text).
  enum FailurePoint {
    FAIL_CLOSED_EARLY = 165,
    FAIL_STATUS_LINE = 235,
    FAIL_HEADER_NAME = 255,
    FAIL_HEADER_LINE = 269,
    FAIL_HEADER_TOO_LARGE = 270,
    FAIL_NOT_CHUNKED = 323,
    FAIL_NO_LENGTH = 333,
    FAIL_CHUNK_SIZE = 338,
    FAIL_CHUNK_END = 339,
    FAIL_BODY_SINK = 353,
  };
  static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

  // Takes body bytes; returns true when they cannot be kept (the parse then fails).
  using BodySink = std::function<bool(const char* data, std::size_t size)>;

  explicit CHttpResponseParser(BodySink sink = nullptr) : m_sink(std::move(sink)) {}
  void setSink(BodySink sink) { m_sink = std::move(sink); }

  // Forgets everything of the response being parsed (the sink stays).
  void reset();
  // Parses from data; returns how many bytes it took. It returns early once the header
  // block is complete (headerJustCompleted) and once the response is complete; the rest
  // belongs to what follows. On failure state() is STATE_FAILED.
  std::size_t feed(const char* data, std::size_t size);
  // The connection ended: a response that needed more fails with FAIL_CLOSED_EARLY.
  void peerClosed();

  State state() const { return m_state; }
  bool complete() const { return m_state == STATE_COMPLETE; }
  bool failed() const { return m_state == STATE_FAILED; }
  // True from the end of the header block until the next feed.
  bool headerJustCompleted() const { return m_headerJustCompleted; }
  int failurePoint() const { return m_failurePoint; }
  int statusCode() const { return m_statusCode; }
  // Lower-case names; a repeated name's values are joined with ", ".
  const std::map<std::string, std::string>& headers() const { return m_headers; }
  std::string header(const std::string& lowerName) const;
  std::size_t bodyBytes() const { return m_bodyBytes; }

 private:
  std::size_t feedHeader(const char* data, std::size_t size);
  bool parseHeaderBlock();
  bool parseHeaderLines(const std::string& block, std::size_t start);
  void chooseBodyMode();
  std::size_t feedFixed(const char* data, std::size_t size);
  std::size_t feedChunkSize(const char* data, std::size_t size);
  std::size_t feedChunkData(const char* data, std::size_t size);
  std::size_t feedChunkEnd(const char* data, std::size_t size);
  std::size_t feedTrailer(const char* data, std::size_t size);
  bool deliver(const char* data, std::size_t size);
  void failWith(int point);

  BodySink m_sink;
  State m_state = STATE_NEW;
  bool m_headerJustCompleted = false;
  int m_failurePoint = 0;
  std::string m_headerText;
  std::string m_line;  // the chunk-size or trailer line being read
  int m_statusCode = 0;
  std::map<std::string, std::string> m_headers;
  unsigned long long m_contentLength = 0;
  std::size_t m_bodyBytes = 0;
  unsigned long long m_chunkRemaining = 0;
};

}  // namespace velmora
