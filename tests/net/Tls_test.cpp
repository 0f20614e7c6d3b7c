// HTTPS against local TLS servers whose certificates come from a test authority: a good
// certificate is accepted; a wrong host name, an expired certificate and a self-signed
// one each fail the request with the verifier's reason.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestServer.h"
#include "net/CTlsSession.h"

namespace velmora {
namespace {

using test::runToEnd;
using test::TestServer;

class TlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Read once, when the first secure connection builds the process's TLS context.
    ::setenv(CTlsSession::kExtraAuthorityVariable, VELMORA_TEST_DATA "/ca.pem", 1);
  }
  TestServer& server = TestServer::instance();
};

TEST_F(TlsTest, ACertificateFromTheAuthorityForTheHostIsAccepted) {
  for (const char* host : {"localhost", "127.0.0.1"}) {
    CHttpSocket socket;
    const std::string url =
        std::string("https://") + host + ":" + std::to_string(server.port("good")) + "/echo";
    ASSERT_FALSE(socket.get(url));
    ASSERT_EQ(runToEnd(socket), CHttpSocket::STEP_COMPLETE) << host << ": " << socket.failureReason();
    EXPECT_EQ(socket.statusCode(), 200);
    EXPECT_EQ(socket.body().substr(0, 16), "GET /echo HTTP/1");
  }
}

TEST_F(TlsTest, CertificatesThatDoNotVerifyFailTheRequest) {
  const struct {
    const char* listener;
    const char* reason;
  } cases[] = {
      {"wronghost", "hostname mismatch"},
      {"expired", "certificate has expired"},
      {"selfsigned", "self-signed certificate"},
  };
  for (const auto& c : cases) {
    CHttpSocket socket;
    ASSERT_FALSE(socket.get("https://localhost:" + std::to_string(server.port(c.listener)) + "/echo"));
    EXPECT_EQ(runToEnd(socket), CHttpSocket::STEP_SEND_FAILED) << c.listener;
    EXPECT_EQ(socket.failurePoint(), CClientSocket::FAIL_CONNECT) << c.listener;
    EXPECT_NE(socket.failureReason().find(c.reason), std::string::npos)
        << c.listener << ": " << socket.failureReason();
  }
}

TEST_F(TlsTest, PlainHttpToATlsPortFailsInsteadOfHanging) {
  CHttpSocket socket;
  socket.setTimeout(2000);
  ASSERT_FALSE(socket.get("http://127.0.0.1:" + std::to_string(server.port("good")) + "/echo"));
  const CHttpSocket::Step step = runToEnd(socket);
  EXPECT_TRUE(step == CHttpSocket::STEP_RECEIVE_FAILED || step == CHttpSocket::STEP_SEND_FAILED);
}

}  // namespace
}  // namespace velmora
