// CClientSocket: a non-blocking TCP client (optionally over TLS) with a queue of
// outgoing buffers. Every call does what it can without blocking, so a caller steps it
// once a frame. Host names are resolved on a worker thread; the socket only ever waits
// zero time. A failure records a numbered failure point (the step that failed) and the
// system error, and leaves the client closed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace velmora {

class CTlsSession;

class CClientSocket {
 public:
  // The steps that can fail; the number goes into failure texts.
  enum FailurePoint {
    FAIL_NONE = 0,
    FAIL_RESOLVE = 115,
    FAIL_SOCKET = 158,
    FAIL_TIMEOUT_CONNECT = 183,
    FAIL_CONNECT_AT_ONCE = 209,
    FAIL_TIMEOUT_SEND = 230,
    FAIL_NO_SEND_PROGRESS = 248,
    FAIL_POLL_WRITE = 277,
    FAIL_CONNECT = 298,
    FAIL_SEND = 326,
    FAIL_NOT_CONNECTED = 367,
    FAIL_TIMEOUT_RECEIVE = 383,
    FAIL_POLL_READ = 414,
    FAIL_RECEIVE = 456,
  };

  // Receives start at this size and double whenever one fills the buffer, up to the cap.
  static constexpr std::size_t kInitialReceiveSize = 4095;
  static constexpr std::size_t kMaxReceiveSize = 1 << 20;

  CClientSocket();
  virtual ~CClientSocket();
  CClientSocket(const CClientSocket&) = delete;
  CClientSocket& operator=(const CClientSocket&) = delete;

  // Where to connect; secure speaks TLS and checks the server's certificate against the
  // host name. A change of address closes an open connection.
  void setAddress(const std::string& host, int port, bool secure);
  const std::string& host() const { return m_host; }
  int port() const { return m_port; }
  bool secure() const { return m_secure; }
  // Milliseconds without progress after which a step fails; 0 waits for ever.
  void setTimeout(int milliseconds) { m_timeout = milliseconds; }
  void cancel() { m_cancel = true; }

  // Appends one buffer to the send queue.
  void queue(std::string buffer) { m_sendQueue.push_back(std::move(buffer)); }
  bool sendQueueEmpty() const { return m_sendQueue.empty(); }

  // Resolves, connects and sends as far as possible without blocking. True on failure.
  bool send();
  // Appends whatever has arrived to out; peerClosed tells that the peer ended the
  // connection. True on failure (also when called without a connection).
  bool receive(std::string& out, bool& peerClosed);
  // Closes the connection (a pending resolution is abandoned).
  void close();
  bool connected() const { return m_state == STATE_CONNECTED; }

  int failurePoint() const { return m_failurePoint; }
  int failureCode() const { return m_failureCode; }
  // Why the last step failed, in words (for the log).
  const std::string& failureReason() const { return m_failureReason; }
  std::size_t receiveSize() const { return m_receiveSize; }

 protected:
  // Records a failure and closes the connection; returns true for "return fail(...)".
  bool fail(int point, int code, std::string reason);
  void clearFailure();

 private:
  struct TResolution;
  enum State { STATE_IDLE, STATE_RESOLVING, STATE_CONNECTING, STATE_HANDSHAKE, STATE_CONNECTED };

  bool startResolution();
  bool pollResolution();
  bool startConnection();
  bool pollConnection();
  bool stepHandshake();
  bool sendQueued();
  bool timedOut() const;
  void noteProgress();
  // Sends or receives through TLS when secure; negative: would block; -2: error.
  long rawSend(const char* data, std::size_t size, int& error);
  long rawReceive(char* data, std::size_t size, int& error);

  std::string m_host;
  int m_port = 80;
  bool m_secure = false;
  int m_failurePoint = FAIL_NONE;
  int m_failureCode = 0;
  std::string m_failureReason;
  int m_timeout = 0;
  std::shared_ptr<TResolution> m_resolution;
  std::size_t m_nextAddress = 0;
  int m_socket = -1;
  State m_state = STATE_IDLE;
  bool m_cancel = false;
  std::int64_t m_lastActivity = 0;
  std::size_t m_sendOffset = 0;
  std::deque<std::string> m_sendQueue;
  std::size_t m_receiveSize = kInitialReceiveSize;
  std::unique_ptr<CTlsSession> m_tls;
};

}  // namespace velmora
