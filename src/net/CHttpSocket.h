// CHttpSocket: one HTTP/1.1 exchange at a time over a client socket. It formats the
// request byte for byte, parses the response as it arrives, follows redirects of GET
// requests, and keeps the body in memory or writes it to a download file. A download
// goes to a temporary file renamed over the target only when the body is complete, so
// a failed download leaves no partial file and keeps whatever was there before.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "net/CClientSocket.h"
#include "net/CHttpResponseParser.h"

namespace velmora {

namespace platform {
class AtomicFile;
}

class CHttpSocket : public CClientSocket {
 public:
  static constexpr const char* kUserAgent = "CHttpSocket/1.0 (Windows) Velmora Framework";
  // Failure points of this layer beside those of the socket and the parser.
  enum HttpFailurePoint {
    FAIL_TOO_MANY_REDIRECTS = 171,
    FAIL_BAD_URL = 115,
    FAIL_DOWNLOAD_FILE = 353,
    FAIL_BODY_TOO_LARGE = 360,
    FAIL_DOWNLOAD_COMMIT = 441,
  };
  static constexpr int kMaxRedirects = 10;
  // A body kept in memory larger than this fails the request (download it instead).
  static constexpr std::size_t kDefaultMaxBodyInMemory = 64u << 20;

  enum Step { STEP_PENDING, STEP_COMPLETE, STEP_SEND_FAILED, STEP_RECEIVE_FAILED };

  // Where a URL points: TLS for "https", port 80 (443 with TLS) unless the URL gives one.
  struct TTarget {
    std::string host;
    int port = 80;
    bool secure = false;
    std::string path;  // path and query, beginning with "/"
  };
  // False when the URL names no host or an impossible port.
  static bool targetOf(const std::string& url, TTarget& target);
  // The request text: request line, the fixed headers, the extra headers in name order,
  // the blank line and the body.
  static std::string formatRequest(const std::string& method, const TTarget& target,
                                   const std::map<std::string, std::string>& headers,
                                   const std::string& body);

  CHttpSocket();
  ~CHttpSocket() override;

  // Extra request headers (sent in name order).
  void setHeaders(std::map<std::string, std::string> headers) { m_headers = std::move(headers); }
  // Writes the body to this engine file (folders are created) instead of keeping it.
  void setDownloadFile(const std::string& name, int charset);
  void setMaxBodyInMemory(std::size_t bytes) { m_maxBodyInMemory = bytes; }

  // Queue a request; true (with the failure point set) when the URL is unusable.
  bool get(const std::string& url);
  bool post(const std::string& url, std::string body);

  // Advances sending, or receiving and parsing, without blocking.
  Step step();

  int statusCode() const { return m_parser.statusCode(); }
  const CHttpResponseParser& response() const { return m_parser; }
  // The body of a completed response kept in memory ("" for a download).
  const std::string& body() const { return m_body; }
  // Body bytes of the completed response (the download file's length for a download).
  std::size_t resultLength() const { return m_parser.bodyBytes(); }
  int redirects() const { return m_redirects; }

 private:
  bool start(const std::string& method, const std::string& url, std::string body);
  Step receiveStep();
  Step followRedirect();
  Step finish();
  Step failReceive(int point, std::string reason);
  bool takeBody(const char* data, std::size_t size);

  std::map<std::string, std::string> m_headers;
  bool m_isPost = false;
  TTarget m_target;
  std::string m_requestBody;
  CHttpResponseParser m_parser;
  std::string m_body;
  std::size_t m_maxBodyInMemory = kDefaultMaxBodyInMemory;
  std::string m_downloadName;
  int m_downloadCharset = 0;
  std::unique_ptr<platform::AtomicFile> m_download;
  std::string m_downloadError;
  int m_redirects = 0;
};

}  // namespace velmora
