// The TLS layer over OpenSSL: one client context for the process (system store plus an
// optional extra authority), one session per connection with host-name verification.
#include "net/CTlsSession.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <mutex>

namespace velmora {

namespace {

std::string lastErrorText() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "TLS error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// Built once; a context that cannot be built leaves every secure request failing.
SSL_CTX* clientContext() {
  static SSL_CTX* context = [] {
    SSL_CTX* made = SSL_CTX_new(TLS_client_method());
    if (made == nullptr) return made;
    SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
    SSL_CTX_set_verify(made, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(made);
    const char* extra = std::getenv(CTlsSession::kExtraAuthorityVariable);
    if (extra != nullptr && *extra != '\0') SSL_CTX_load_verify_locations(made, extra, nullptr);
    return made;
  }();
  return context;
}

}  // namespace

CTlsSession::~CTlsSession() {
  if (m_ssl != nullptr) SSL_free(m_ssl);
}

bool CTlsSession::start(int socket, const std::string& host, std::string& error) {
  SSL_CTX* context = clientContext();
  if (context == nullptr) {
    error = "no TLS context: " + lastErrorText();
    return true;
  }
  m_ssl = SSL_new(context);
  if (m_ssl == nullptr || SSL_set_fd(m_ssl, socket) != 1) {
    error = "cannot start TLS: " + lastErrorText();
    return true;
  }
  // Name indication is for names only; an address literal is checked as an address.
  ASN1_OCTET_STRING* address = a2i_IPADDRESS(host.c_str());
  if (address != nullptr) {
    ASN1_OCTET_STRING_free(address);
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), host.c_str());
  } else {
    SSL_set_tlsext_host_name(m_ssl, host.c_str());
    SSL_set1_host(m_ssl, host.c_str());
  }
  SSL_set_connect_state(m_ssl);
  return false;
}

CTlsSession::Result CTlsSession::classify(int returned, std::string& error) {
  const int code = SSL_get_error(m_ssl, returned);
  if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) return RESULT_WANT_IO;
  if (code == SSL_ERROR_ZERO_RETURN) return RESULT_CLOSED;
  const long verify = SSL_get_verify_result(m_ssl);
  if (verify != X509_V_OK) {
    error = std::string("certificate not accepted: ") + X509_verify_cert_error_string(verify);
  } else if (code == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
    // The peer went away without a close notification.
    ERR_clear_error();
    return RESULT_CLOSED;
  } else {
    error = lastErrorText();
  }
  ERR_clear_error();
  return RESULT_ERROR;
}

CTlsSession::Result CTlsSession::handshake(std::string& error) {
  const int returned = SSL_do_handshake(m_ssl);
  if (returned == 1) return RESULT_DONE;
  const Result result = classify(returned, error);
  // A peer that hangs up during the handshake is a failed handshake, not an end.
  if (result == RESULT_CLOSED) {
    error = "the server closed the connection during the TLS handshake";
    return RESULT_ERROR;
  }
  return result;
}

CTlsSession::Result CTlsSession::write(const char* data, std::size_t size, std::size_t& transferred,
                                       std::string& error) {
  const int returned = SSL_write_ex(m_ssl, data, size, &transferred);
  return returned == 1 ? RESULT_DONE : classify(returned, error);
}

CTlsSession::Result CTlsSession::read(char* data, std::size_t size, std::size_t& transferred,
                                      std::string& error) {
  const int returned = SSL_read_ex(m_ssl, data, size, &transferred);
  return returned == 1 ? RESULT_DONE : classify(returned, error);
}

}  // namespace velmora
