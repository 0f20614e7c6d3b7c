// The HTTP exchange over the client socket: request text, the receive-and-parse step,
// redirects of GET requests and the body's two destinations (memory or download file).
#include "net/CHttpSocket.h"

#include "file/CUrl.h"
#include "file/FileHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

namespace velmora {

namespace {

// At most five digits, so value stays below 100000 and cannot overflow an int before the 65535
// check.
bool parsePort(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  port = value;
  return true;
}

bool isRedirect(int status) {
  // 307 and 308 are not in this set, so those responses finish as ordinary answers.
  return status == 301 || status == 302 || status == 303;
}

}  // namespace

bool CHttpSocket::targetOf(const std::string& url, TTarget& target) {
  const CUrl parsed(url);
  target.host = parsed.host();
  if (target.host.empty()) return false;
  std::string scheme = parsed.scheme();
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // The scheme text is compared with its "://" included. Any other scheme, or none, gives plain
  // TCP on port 80.
  target.secure = scheme == "https://";
  target.port = target.secure ? 443 : 80;
  int port = 0;
  if (!parsed.port().empty()) {
    if (!parsePort(parsed.port(), port)) return false;
    // An explicit port of 0 keeps the scheme's default port.
    if (port != 0) target.port = port;
  }
  target.path = parsed.path();
  if (target.path.empty() || target.path[0] != '/') target.path.insert(0, "/");
  target.path += parsed.query();
  return true;
}

std::string CHttpSocket::formatRequest(const std::string& method, const TTarget& target,
                                       const std::map<std::string, std::string>& headers,
                                       const std::string& body) {
  // An address literal of IPv6 is written in brackets, as in a URL.
  const bool ipv6 = target.host.find(':') != std::string::npos;
  std::string text = method + " " + target.path + " HTTP/1.1\r\n";
  text += "Host: " + (ipv6 ? "[" + target.host + "]" : target.host) + "\r\n";
  text += std::string("User-Agent: ") + kUserAgent + "\r\n";
  text += "Connection: Keep-Alive\r\nCache-Control: no-cache\r\n";
  // A POST always gets a Content-Length, 0 for an empty body.
  if (method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // Caller headers follow the fixed ones, in the map's order, which is sorted by name.
  for (const auto& header : headers) text += header.first + ": " + header.second + "\r\n";
  text += "\r\n";
  text += body;
  return text;
}

CHttpSocket::CHttpSocket() {
  m_parser.setSink([this](const char* data, std::size_t size) { return takeBody(data, size); });
}

CHttpSocket::~CHttpSocket() = default;

void CHttpSocket::setDownloadFile(const std::string& name, int charset) {
  m_downloadName = name;
  m_downloadCharset = charset;
}

bool CHttpSocket::get(const std::string& url) {
  return start("GET", url, std::string());
}

bool CHttpSocket::post(const std::string& url, std::string body) {
  return start("POST", url, std::move(body));
}

// Resets everything left from a previous exchange and only queues the request. Sending and
// receiving happen in step(). True only for a bad URL, after fail() has recorded it.
bool CHttpSocket::start(const std::string& method, const std::string& url, std::string body) {
  clearFailure();
  m_isPost = method == "POST";
  m_requestBody = std::move(body);
  m_redirects = 0;
  m_parser.reset();
  m_body.clear();
  m_download.reset();
  if (!targetOf(url, m_target)) return fail(FAIL_BAD_URL, 0, "the URL names no host or a bad port");
  setAddress(m_target.host, m_target.port, m_target.secure);
  queue(formatRequest(method, m_target, m_headers, m_requestBody));
  return false;
}

bool CHttpSocket::takeBody(const char* data, std::size_t size) {
  if (m_downloadName.empty()) {
    // For example, with a limit of 1000, 900 bytes held and 200 arriving, the total 1100 fails.
    // The text waits in m_downloadError for receiveStep.
    if (m_body.size() + size > m_maxBodyInMemory) {
      m_downloadError = "the body is larger than " + std::to_string(m_maxBodyInMemory) + " bytes";
      return true;
    }
    m_body.append(data, size);
    return false;
  }
  // The download file is opened on the first body bytes, or by finish for an empty body.
  if (!m_download) {
    const std::string folder = createParentFolders(m_downloadName, m_downloadCharset);
    m_download = std::make_unique<platform::AtomicFile>();
    if (m_download->begin(platform::toNativePath(folder, m_downloadCharset))) {
      m_downloadError = "cannot create " + m_downloadName + ": " + m_download->error();
      return true;
    }
  }
  if (m_download->write(data, size)) {
    m_downloadError = "cannot write " + m_downloadName + ": " + m_download->error();
    return true;
  }
  return false;
}

CHttpSocket::Step CHttpSocket::step() {
  // Receiving starts only once the whole request is out and the connection stands; until then each
  // step reports STEP_PENDING.
  if (!sendQueueEmpty() || !connected()) {
    if (send()) return STEP_SEND_FAILED;
    if (!sendQueueEmpty() || !connected()) return STEP_PENDING;
  }
  return receiveStep();
}

CHttpSocket::Step CHttpSocket::failReceive(int point, std::string reason) {
  // The temporary download file goes; whatever the name held before stays.
  m_download.reset();
  m_parser.reset();
  fail(point, 0, std::move(reason));
  return STEP_RECEIVE_FAILED;
}

CHttpSocket::Step CHttpSocket::receiveStep() {
  std::string received;
  bool peerClosed = false;
  // The socket has already recorded its own failure, so only the parse and the download file are
  // dropped.
  if (receive(received, peerClosed)) {
    m_download.reset();
    m_parser.reset();
    return STEP_RECEIVE_FAILED;
  }
  std::size_t used = 0;
  while (used < received.size()) {
    // feed stops at the end of the header block. The next call clears headerJustCompleted and goes
    // on into the body bytes of the same receive.
    used += m_parser.feed(received.data() + used, received.size() - used);
    if (m_parser.failed()) break;
    // A redirect is taken as soon as its headers arrive; its body is never read.
    if (m_parser.headerJustCompleted() && !m_isPost && isRedirect(m_parser.statusCode()) &&
        !m_parser.header("location").empty())
      return followRedirect();
    if (m_parser.complete()) return finish();
  }
  // A header block with nothing after it may already be the whole response.
  if (m_parser.headerJustCompleted() && !m_isPost && isRedirect(m_parser.statusCode()) &&
      !m_parser.header("location").empty())
    return followRedirect();
  if (m_parser.complete()) return finish();
  if (!m_parser.failed() && peerClosed) m_parser.peerClosed();
  if (m_parser.failed()) {
    const int point = m_parser.failurePoint();
    std::string reason =
        point == CHttpResponseParser::FAIL_BODY_SINK ? m_downloadError : "malformed response";
    if (point == CHttpResponseParser::FAIL_CLOSED_EARLY) reason = "the server closed the connection early";
    if (point == CHttpResponseParser::FAIL_HEADER_TOO_LARGE) reason = "the response header is too large";
    if (point == CHttpResponseParser::FAIL_BODY_SINK && m_downloadName.empty())
      return failReceive(FAIL_BODY_TOO_LARGE, reason);
    return failReceive(point, reason);
  }
  if (peerClosed)
    return failReceive(CHttpResponseParser::FAIL_CLOSED_EARLY, "the server closed the connection");
  return STEP_PENDING;
}

CHttpSocket::Step CHttpSocket::followRedirect() {
  // The counter runs from start(), so with kMaxRedirects at N the (N+1)th redirect fails.
  if (++m_redirects > kMaxRedirects) return failReceive(FAIL_TOO_MANY_REDIRECTS, "too many redirects");
  const std::string location = m_parser.header("location");
  TTarget next;
  // A location without a host stays on the server that sent it.
  if (!targetOf(location, next)) {
    next = m_target;
    next.path = CUrl(location).path() + CUrl(location).query();
    if (next.path.empty() || next.path[0] != '/') next.path.insert(0, "/");
  }
  m_target = next;
  // Closing first makes the new request go out on a fresh connection, even to the same host.
  close();
  m_parser.reset();
  m_body.clear();
  m_download.reset();
  setAddress(m_target.host, m_target.port, m_target.secure);
  queue(formatRequest("GET", m_target, m_headers, std::string()));
  return STEP_PENDING;
}

CHttpSocket::Step CHttpSocket::finish() {
  if (!m_downloadName.empty()) {
    // An empty body still makes the (empty) file the request asked for.
    if (!m_download && takeBody(nullptr, 0)) return failReceive(FAIL_DOWNLOAD_FILE, m_downloadError);
    // commit finishes the temporary file into place under the name; on failure failReceive drops
    // it.
    if (m_download->commit())
      return failReceive(FAIL_DOWNLOAD_COMMIT,
                         "cannot finish " + m_downloadName + ": " + m_download->error());
    m_download.reset();
  }
  std::string connection = m_parser.header("connection");
  for (char& c : connection) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // The whole value must be "close" in any case. Otherwise the connection stays open for the next
  // request.
  if (connection == "close") close();
  return STEP_COMPLETE;
}

}  // namespace velmora
