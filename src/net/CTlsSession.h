// CTlsSession: the TLS layer of one client connection, over a connected non-blocking
// socket. The server's certificate must chain to the system's store (or to the extra
// authority named by VELMORA_TLS_CA_FILE) and match the host name; otherwise the
// handshake fails with the verifier's reason.
#pragma once

#include <cstddef>
#include <string>

struct ssl_st;

namespace velmora {

class CTlsSession {
 public:
  enum Result { RESULT_DONE, RESULT_WANT_IO, RESULT_CLOSED, RESULT_ERROR };

  // The variable naming an extra PEM file of trusted authorities (tests use it).
  static constexpr const char* kExtraAuthorityVariable = "VELMORA_TLS_CA_FILE";

  CTlsSession() = default;
  ~CTlsSession();
  CTlsSession(const CTlsSession&) = delete;
  CTlsSession& operator=(const CTlsSession&) = delete;

  // Binds the session to socket for host; true on failure (error says why).
  bool start(int socket, const std::string& host, std::string& error);
  // Advances the handshake; on RESULT_ERROR error says why.
  Result handshake(std::string& error);
  // Moves up to size bytes; transferred receives the count on RESULT_DONE.
  Result write(const char* data, std::size_t size, std::size_t& transferred, std::string& error);
  Result read(char* data, std::size_t size, std::size_t& transferred, std::string& error);

 private:
  Result classify(int returned, std::string& error);

  ssl_st* m_ssl = nullptr;
};

}  // namespace velmora
