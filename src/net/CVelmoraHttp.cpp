// The HTTP tags over one CHttpSocket: collecting headers and form fields from the
// numbered parameters, the per-frame step, and the results in the tag's variables.
#include "net/CVelmoraHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "file/CFile.h"
#include "file/CFileName.h"
#include "file/Charset.h"
#include "net/CHttpSocket.h"
#include "net/CMimeMultiPart.h"
#include "script/IScriptHost.h"
#include "script/IScriptVariables.h"

namespace velmora {

namespace {

const char* const kStartFailed = "ドメインが見つからないか、不正なURLです";
const char* const kSendFailed = "サーバとの通信に失敗しました";
const char* const kReceiveFailed = "サーバからの受信に失敗しました";

// Any code other than FAILED_TO_START or FAILED_TO_SEND maps to kReceiveFailed. The messages are
// UTF-8 and are converted to the engine charset in failureText.
const char* messageOf(int code) {
  if (code == CVelmoraHttp::FAILED_TO_START) return kStartFailed;
  if (code == CVelmoraHttp::FAILED_TO_SEND) return kSendFailed;
  return kReceiveFailed;
}

// The steps before a connection exists count as failing to start the request.
bool isStartFailure(int point) {
  // Only name resolution, socket creation and an immediate connect failure count here. A connect
  // timeout or later connect failure is reported as a send failure.
  return point == CClientSocket::FAIL_RESOLVE || point == CClientSocket::FAIL_SOCKET ||
         point == CClientSocket::FAIL_CONNECT_AT_ONCE;
}

}  // namespace

CVelmoraHttp::CVelmoraHttp(IScriptHost& host, std::shared_ptr<CFileFactory> files, TSettings settings)
    : m_host(host), m_files(std::move(files)), m_settings(settings) {}

CVelmoraHttp::~CVelmoraHttp() = default;

void CVelmoraHttp::registerTags(const Registrar& registrar) {
  registrar("httpget", [this](CScriptBlock& block, bool) { httpGet(block); });
  registrar("httppost", [this](CScriptBlock& block, bool) { httpPost(block); });
}

std::string CVelmoraHttp::failureText(int code, int point, int systemCode, int charset) {
  char text[256];
  // Formats "message (point,systemCode)" in UTF-8, cut to 255 bytes, then converts it to the
  // engine charset.
  std::snprintf(text, sizeof text, "%s (%d,%d)", messageOf(code), point, systemCode);
  return fromUtf8(text, charset);
}

std::string CVelmoraHttp::nat64Host(const std::string& host) {
  in_addr address{};
  // Only a dotted IPv4 literal is rewritten; host names and IPv6 literals come back unchanged.
  if (::inet_pton(AF_INET, host.c_str(), &address) != 1) return host;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address.s_addr);
  char text[64];
  std::snprintf(text, sizeof text, "64:ff9b::%02x%02x:%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

bool CVelmoraHttp::machineLacksIpv4() {
  // A datagram socket "connected" towards a documentation address sends nothing but
  // learns which local address the machine would use.
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // A failure to create the probe, to connect, or to read the local address counts as lacking
  // IPv4. So do an all-zero address and a link-local 169.254 address.
  if (probe < 0) return true;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(9);
  ::inet_pton(AF_INET, "192.0.2.1", &target.sin_addr);
  sockaddr_in local{};
  socklen_t length = sizeof local;
  const bool found = ::connect(probe, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
                     ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
  ::close(probe);
  if (!found || local.sin_addr.s_addr == 0) return true;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
  return std::string(text).rfind("169.254.", 0) == 0;
}

std::map<std::string, std::string> CVelmoraHttp::requestHeaders(const CScriptBlock& block) const {
  std::map<std::string, std::string> headers;
  // Pairs are read from index 0 until the first index missing either its key or its value, so
  // later pairs are ignored. A repeated header name keeps the last value.
  for (int n = 0;; ++n) {
    const std::string key = "header_key" + std::to_string(n);
    const std::string value = "header_value" + std::to_string(n);
    if (!block.has(key) || !block.has(value)) break;
    headers[block.get(key)] = block.get(value);
  }
  return headers;
}

bool CVelmoraHttp::readWholeFile(const std::string& name, std::string& data) const {
  if (!m_files) return false;
  std::shared_ptr<CFile> file = m_files->create();
  if (!file || file->open(name.c_str())) return false;
  return file->readAll(data);
}

// True when the body is multipart.
bool CVelmoraHttp::buildPostBody(const CScriptBlock& block, std::string& body, std::string& contentType) {
  std::vector<CMimeMultiPart> parts;
  std::string formBody;
  bool anyFile = false;
  // Fields run from key0 up to the first missing keyN. For the same index, valueN takes precedence
  // over fileN.
  for (int n = 0;; ++n) {
    const std::string keyName = "key" + std::to_string(n);
    if (!block.has(keyName)) break;
    const std::string valueName = "value" + std::to_string(n);
    const std::string fileName = "file" + std::to_string(n);
    const std::string& key = block.get(keyName);
    if (block.has(valueName)) {
      parts.push_back(CMimeMultiPart::field(key, block.get(valueName)));
      // Each value field is kept both as a part and in the form text, because whether any file
      // appears is known only after the loop. Keys and values are appended as given, without
      // percent-encoding.
      formBody += (formBody.empty() ? "" : "&") + key + "=" + block.get(valueName);
    } else if (block.has(fileName)) {
      // anyFile is set before the read, so an unreadable file still makes the body multipart, only
      // without that part.
      anyFile = true;
      std::string data;
      if (!readWholeFile(block.get(fileName), data)) {
        m_host.logBlock(1, block, "%sパラメータで指定されたファイルが見つかりません。", fileName.c_str());
        continue;
      }
      // Authors write either separator; '/' is never part of a double-byte character.
      std::string name = block.get(fileName);
      for (char& c : name)
        if (c == '/') c = '\\';
      CFileName path(name);
      path.setCharset(m_host.charset());
      parts.push_back(CMimeMultiPart::file(key, path.fileName(), std::move(data)));
    } else {
      m_host.logBlock(1, block, "%sパラメータに対応する %sパラメータまたは %sパラメータがありません。",
                      keyName.c_str(), valueName.c_str(), fileName.c_str());
    }
  }
  // For example, key0/value0 "a"/"1" and key1/value1 "b"/"2" give "a=1&b=2". Adding key2/file2
  // turns all three into multipart parts.
  if (!anyFile) {
    body = std::move(formBody);
    contentType = "application/x-www-form-urlencoded";
    return false;
  }
  const std::string boundary = std::to_string(static_cast<long long>(std::time(nullptr)));
  body = CMimeMultiPart::join(parts, boundary);
  contentType = CMimeMultiPart::contentType(boundary);
  return true;
}

void CVelmoraHttp::startRequest(const CScriptBlock& block, bool post) {
  // While the host is debug-skipping, the tag does nothing and sets no result variables.
  if (m_host.debugSkipping()) return;
  if (busy()) {
    m_host.logBlock(2, block, "HTTP通信中のため、このリクエストは開始されません。");
    return;
  }
  m_host.setStatus(IScriptHost::STATUS_HTTP);
  m_host.beginWait(kWaitSource, "");
  // The cancel flag is cleared before the socket exists, so a leftover 1 from an earlier request
  // cannot cancel this one.
  m_host.variables().setInt("s.http.cancel", 0);
  m_block = block;
  m_socket = std::make_unique<CHttpSocket>();
  m_socket->setTimeout(m_settings.timeout);
  std::map<std::string, std::string> headers = requestHeaders(block);
  if (block.has("filename")) m_socket->setDownloadFile(block.get("filename"), m_settings.charset);
  std::string url = block.get("url");
  if (m_settings.noIpv4) {
    CHttpSocket::TTarget target;
    if (CHttpSocket::targetOf(url, target) && nat64Host(target.host) != target.host) {
      const std::size_t at = url.find(target.host);
      url.replace(at, target.host.size(), "[" + nat64Host(target.host) + "]");
    }
  }
  bool failed = false;
  if (post) {
    std::string body;
    std::string contentType;
    buildPostBody(block, body, contentType);
    // The body's Content-Type is assigned after the author headers were collected, so it replaces
    // an author header spelled exactly "Content-Type".
    headers["Content-Type"] = contentType;
    m_socket->setHeaders(std::move(headers));
    failed = m_socket->post(url, std::move(body));
  } else {
    m_socket->setHeaders(std::move(headers));
    failed = m_socket->get(url);
  }
  // A refused URL ends the request at once: deliverFailure sets the result variables and drops the
  // socket.
  if (failed) deliverFailure(FAILED_TO_START);
}

void CVelmoraHttp::update(std::uint32_t) {
  if (!m_socket) return;
  // Cancelling drops the request without setting the result variables.
  if (m_host.variables().getInt("s.http.cancel") != 0) {
    m_host.logBlock(3, m_block, "HTTP通信が中止されました。");
    m_socket.reset();
    return;
  }
  switch (m_socket->step()) {
    case CHttpSocket::STEP_PENDING:
      return;
    case CHttpSocket::STEP_SEND_FAILED:
      deliverFailure(isStartFailure(m_socket->failurePoint()) ? FAILED_TO_START : FAILED_TO_SEND);
      return;
    case CHttpSocket::STEP_RECEIVE_FAILED:
      deliverFailure(FAILED_TO_RECEIVE);
      return;
    case CHttpSocket::STEP_COMPLETE:
      // A download hands over the file, not its bytes; an empty body is an answer too.
      deliver(m_socket->statusCode(), m_block.has("filename") ? std::string() : m_socket->body());
      return;
  }
}

void CVelmoraHttp::reset() {
  // Abandons any request in flight without setting result variables.
  m_socket.reset();
}

void CVelmoraHttp::deliverFailure(int code) {
  // The failure details are read first because deliver() destroys the socket.
  const int point = m_socket->failurePoint();
  const int systemCode = m_socket->failureCode();
  // The log gets the socket's technical reason, while the script variable gets only the message
  // with point and system code.
  m_host.logBlock(1, m_block, "%s (%d,%d): %s", messageOf(code), point, systemCode,
                  m_socket->failureReason().c_str());
  deliver(code, failureText(code, point, systemCode, m_settings.charset));
}

void CVelmoraHttp::deliver(int code, const std::string& data) {
  IScriptVariables& variables = m_host.variables();
  // code is the HTTP status on completion or a FAILED_ code on failure, and each variable is set
  // only when the tag names it. Dropping the socket afterwards makes the next update() return at
  // once.
  if (m_block.has("varname_code")) variables.setInt(m_block.get("varname_code"), code);
  if (m_block.has("varname_data")) variables.setString(m_block.get("varname_data"), data);
  m_socket.reset();
}

}  // namespace velmora
