// The client socket's steps over POSIX sockets: resolution on a worker thread, a
// non-blocking connect polled with zero timeouts, the TLS handshake when secure, and
// sends and receives that never wait.
#include "net/CClientSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "net/CTlsSession.h"

namespace velmora {

namespace {

// Uses the steady clock, so the timeouts measured against m_lastActivity do not jump when the wall
// clock is set.
std::int64_t steadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Whether the socket can be written (or, with read, read) now; -1 on a poll error.
int pollNow(int socket, bool read) {
  // A zero timeout makes poll answer at once. The result is 1 when the socket is ready and 0 when
  // it is not.
  pollfd entry{socket, static_cast<short>(read ? POLLIN : POLLOUT), 0};
  const int ready = ::poll(&entry, 1, 0);
  // An interrupted poll counts as not ready, so the caller simply tries again on a later frame
  // instead of failing.
  if (ready < 0) return errno == EINTR ? 0 : -1;
  return ready;
}

}  // namespace

// Shared with the worker thread, which may outlive the socket that started it.
struct CClientSocket::TResolution {
  // The lock guards every field. The worker sets done last, and addresses and lengths are
  // parallel: entry i of each belongs to the same address.
  std::mutex lock;
  bool done = false;
  int error = 0;
  std::vector<sockaddr_storage> addresses;
  std::vector<socklen_t> lengths;
};

CClientSocket::CClientSocket() = default;

// Closing drops only this socket's share of the resolution; the detached worker holds its own
// shared pointer and can still finish writing into it.
CClientSocket::~CClientSocket() {
  close();
}

void CClientSocket::setAddress(const std::string& host, int port, bool secure) {
  // Only a changed host, port or security setting closes the connection. The send queue is kept,
  // so queued messages go to the new address.
  if (host != m_host || port != m_port || secure != m_secure) close();
  m_host = host;
  m_port = port;
  m_secure = secure;
}

// The TLS session is released before its descriptor is closed. Resetting m_sendOffset means the
// front queued message is sent again from its start after a reconnect.
void CClientSocket::close() {
  m_tls.reset();
  if (m_socket >= 0) ::close(m_socket);
  m_socket = -1;
  m_resolution.reset();
  m_state = STATE_IDLE;
  m_sendOffset = 0;
}

// Returns true so that callers can end with return fail(...); across send and receive, true means
// failure. Unlike close, it also empties the send queue.
bool CClientSocket::fail(int point, int code, std::string reason) {
  m_failurePoint = point;
  m_failureCode = code;
  m_failureReason = std::move(reason);
  close();
  m_sendQueue.clear();
  return true;
}

void CClientSocket::clearFailure() {
  m_failurePoint = FAIL_NONE;
  m_failureCode = 0;
  m_failureReason.clear();
  // Clearing a failure also withdraws a pending cancel.
  m_cancel = false;
}

void CClientSocket::noteProgress() {
  m_lastActivity = steadyMilliseconds();
}

bool CClientSocket::timedOut() const {
  // A cancel counts as a timeout. A limit of 0 or less disables the time check. Example: m_timeout
  // 5000 and last activity at 10000 time out once now passes 15000.
  return m_cancel || (m_timeout > 0 && steadyMilliseconds() - m_lastActivity > m_timeout);
}

bool CClientSocket::startResolution() {
  if (m_host.empty()) return fail(FAIL_RESOLVE, 0, "no host name");
  // Returns false while pending. Host and port are copied into the lambda, so the worker never
  // touches this object.
  auto resolution = std::make_shared<TResolution>();
  m_resolution = resolution;
  m_state = STATE_RESOLVING;
  noteProgress();
  const std::string host = m_host;
  const std::string port = std::to_string(m_port);
  // A slow resolver must not hold the frame: the lookup runs beside it.
  std::thread([resolution, host, port] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    // The lock is taken only after getaddrinfo returns, so the frame's polls never wait for the
    // lookup itself.
    std::lock_guard<std::mutex> guard(resolution->lock);
    resolution->error = error;
    for (addrinfo* entry = found; error == 0 && entry != nullptr; entry = entry->ai_next) {
      sockaddr_storage address{};
      // Each address is copied out because freeaddrinfo releases the list below.
      std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
      resolution->addresses.push_back(address);
      resolution->lengths.push_back(entry->ai_addrlen);
    }
    if (found != nullptr) ::freeaddrinfo(found);
    resolution->done = true;
  }).detach();
  return false;
}

bool CClientSocket::pollResolution() {
  {
    // The scope ends the lock before startConnection. By then done is set and the worker writes
    // nothing more.
    std::lock_guard<std::mutex> guard(m_resolution->lock);
    if (!m_resolution->done) {
      if (timedOut())
        return fail(FAIL_TIMEOUT_CONNECT, 0, m_cancel ? "cancelled" : "name resolution timed out");
      return false;
    }
    // An empty address list is reported like a resolver error.
    if (m_resolution->error != 0 || m_resolution->addresses.empty()) {
      return fail(FAIL_RESOLVE, m_resolution->error,
                  "cannot resolve " + m_host + ": " + ::gai_strerror(m_resolution->error));
    }
  }
  m_nextAddress = 0;
  return startConnection();
}

bool CClientSocket::startConnection() {
  const TResolution& resolution = *m_resolution;
  // Tries the addresses from m_nextAddress on, replacing any earlier socket. When every address
  // fails at once, only the last address's error is reported.
  while (m_nextAddress < resolution.addresses.size()) {
    const std::size_t index = m_nextAddress++;
    const auto* address = reinterpret_cast<const sockaddr*>(&resolution.addresses[index]);
    if (m_socket >= 0) ::close(m_socket);
    m_socket = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) return fail(FAIL_SOCKET, errno, std::string("socket: ") + std::strerror(errno));
    // A zero linger makes a later close reset the connection at once rather than wait for unsent
    // data.
    linger noLinger{0, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    int on = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Each address attempt restarts the timeout.
    noteProgress();
    // EINPROGRESS is the usual answer of a non-blocking connect; pollConnection finishes the job
    // on later frames.
    if (::connect(m_socket, address, resolution.lengths[index]) == 0 || errno == EINPROGRESS) {
      m_state = STATE_CONNECTING;
      return false;
    }
    if (m_nextAddress >= resolution.addresses.size())
      return fail(FAIL_CONNECT_AT_ONCE, errno, std::string("connect: ") + std::strerror(errno));
  }
  return fail(FAIL_CONNECT_AT_ONCE, 0, "no address to connect to");
}

bool CClientSocket::pollConnection() {
  // Writability means the connect has ended, either way; SO_ERROR then tells success from failure.
  const int ready = pollNow(m_socket, false);
  if (ready < 0) return fail(FAIL_POLL_WRITE, errno, std::string("poll: ") + std::strerror(errno));
  if (ready == 0) {
    if (timedOut()) return fail(FAIL_TIMEOUT_CONNECT, 0, m_cancel ? "cancelled" : "connection timed out");
    return false;
  }
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length);
  if (error != 0) {
    // The next address of the host may answer where this one did not.
    if (m_nextAddress < m_resolution->addresses.size()) return startConnection();
    return fail(FAIL_CONNECT, error, std::string("connect: ") + std::strerror(error));
  }
  noteProgress();
  if (!m_secure) {
    m_state = STATE_CONNECTED;
    return false;
  }
  m_tls = std::make_unique<CTlsSession>();
  std::string reason;
  // start answers true on failure, like fail.
  if (m_tls->start(m_socket, m_host, reason)) return fail(FAIL_CONNECT, 0, reason);
  m_state = STATE_HANDSHAKE;
  // The first handshake step runs at once, in the same frame.
  return stepHandshake();
}

bool CClientSocket::stepHandshake() {
  std::string reason;
  switch (m_tls->handshake(reason)) {
    case CTlsSession::RESULT_DONE:
      m_state = STATE_CONNECTED;
      noteProgress();
      return false;
    case CTlsSession::RESULT_WANT_IO:
      if (timedOut())
        return fail(FAIL_TIMEOUT_CONNECT, 0, m_cancel ? "cancelled" : "TLS handshake timed out");
      return false;
    default:
      return fail(FAIL_CONNECT, 0, "TLS handshake with " + m_host + " failed: " + reason);
  }
}

bool CClientSocket::send() {
  // Called once per frame, it advances one state. It answers true only on failure. An idle socket
  // with an empty queue does nothing. From idle, the resolution is polled right after it starts.
  switch (m_state) {
    case STATE_IDLE:
      if (m_sendQueue.empty()) return false;
      if (startResolution()) return true;
      return pollResolution();
    case STATE_RESOLVING:
      return pollResolution();
    case STATE_CONNECTING:
      return pollConnection();
    case STATE_HANDSHAKE:
      return stepHandshake();
    case STATE_CONNECTED:
      return sendQueued();
  }
  return false;
}

// Answers the bytes written (0 or more), -1 when the socket would block, or -2 on failure with the
// reason in m_failureReason and errno in error (0 for TLS).
long CClientSocket::rawSend(const char* data, std::size_t size, int& error) {
  if (m_tls) {
    std::size_t sent = 0;
    std::string reason;
    const CTlsSession::Result result = m_tls->write(data, size, sent, reason);
    if (result == CTlsSession::RESULT_DONE) return static_cast<long>(sent);
    if (result == CTlsSession::RESULT_WANT_IO) return -1;
    m_failureReason = reason;
    error = 0;
    return -2;
  }
  // MSG_NOSIGNAL keeps a peer that has gone away from raising SIGPIPE.
  const ssize_t sent = ::send(m_socket, data, size, MSG_NOSIGNAL);
  if (sent >= 0) return static_cast<long>(sent);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return -1;
  error = errno;
  m_failureReason = std::string("send: ") + std::strerror(errno);
  return -2;
}

// Example: a 1000-byte front message with 600 bytes sent keeps offset 600 and stops for this
// frame; a later frame sends the last 400 bytes and pops it. With TLS, an unwritable poll does not
// stop the loop, because the session itself answers WANT_IO.
bool CClientSocket::sendQueued() {
  while (!m_sendQueue.empty()) {
    const int ready = pollNow(m_socket, false);
    if (ready < 0) return fail(FAIL_POLL_WRITE, errno, std::string("poll: ") + std::strerror(errno));
    if (ready == 0 && !m_tls) break;
    const std::string& front = m_sendQueue.front();
    int error = 0;
    const long sent = rawSend(front.data() + m_sendOffset, front.size() - m_sendOffset, error);
    if (sent == -2) return fail(FAIL_SEND, error, m_failureReason);
    if (sent < 0) break;
    noteProgress();
    m_sendOffset += static_cast<std::size_t>(sent);
    if (m_sendOffset < front.size()) break;
    m_sendQueue.pop_front();
    m_sendOffset = 0;
  }
  if (m_sendQueue.empty()) return false;
  // A cancel fails the send only while something is still queued.
  if (m_cancel) return fail(FAIL_TIMEOUT_SEND, 0, "cancelled");
  if (timedOut()) return fail(FAIL_NO_SEND_PROGRESS, 0, "no progress while sending");
  return false;
}

// Same answers as rawSend, plus 0 when the peer has ended the stream.
long CClientSocket::rawReceive(char* data, std::size_t size, int& error) {
  if (m_tls) {
    std::size_t received = 0;
    std::string reason;
    const CTlsSession::Result result = m_tls->read(data, size, received, reason);
    if (result == CTlsSession::RESULT_DONE) return static_cast<long>(received);
    if (result == CTlsSession::RESULT_CLOSED) return 0;
    if (result == CTlsSession::RESULT_WANT_IO) return -1;
    m_failureReason = reason;
    error = 0;
    return -2;
  }
  const ssize_t received = ::recv(m_socket, data, size, 0);
  if (received >= 0) return static_cast<long>(received);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return -1;
  error = errno;
  m_failureReason = std::string("recv: ") + std::strerror(errno);
  return -2;
}

bool CClientSocket::receive(std::string& out, bool& peerClosed) {
  peerClosed = false;
  // Appends to out and answers true only on failure. A peer close sets peerClosed, closes the
  // socket and answers false.
  if (m_state != STATE_CONNECTED) return fail(FAIL_NOT_CONNECTED, 0, "receive without a connection");
  if (m_cancel) return fail(FAIL_TIMEOUT_RECEIVE, 0, "cancelled");
  // One frame reads what has arrived, but never more than a few buffers, so that a fast
  // sender cannot hold the frame.
  for (int round = 0; round < 4; ++round) {
    // With TLS no poll gates the read; the session answers WANT_IO when nothing is there.
    if (!m_tls) {
      const int ready = pollNow(m_socket, true);
      if (ready < 0) return fail(FAIL_POLL_READ, errno, std::string("poll: ") + std::strerror(errno));
      if (ready == 0) break;
    }
    const std::size_t start = out.size();
    // out grows by a whole buffer, then is trimmed back to the bytes actually received.
    out.resize(start + m_receiveSize);
    int error = 0;
    const long received = rawReceive(&out[start], m_receiveSize, error);
    out.resize(start + static_cast<std::size_t>(received > 0 ? received : 0));
    if (received == -2) return fail(FAIL_RECEIVE, error, m_failureReason);
    if (received == -1) break;
    if (received == 0) {
      peerClosed = true;
      close();
      return false;
    }
    noteProgress();
    // A read that fills the buffer doubles it for the next round, up to kMaxReceiveSize. Example:
    // a full 4096-byte read makes the next one 8192.
    if (static_cast<std::size_t>(received) == m_receiveSize && m_receiveSize < kMaxReceiveSize)
      m_receiveSize *= 2;
  }
  // Arriving data resets the clock, so this fires only after a silence longer than the limit.
  if (timedOut()) return fail(FAIL_TIMEOUT_RECEIVE, 0, "no answer within the time limit");
  return false;
}

}  // namespace velmora
