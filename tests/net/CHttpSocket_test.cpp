// The HTTP socket against the tests' server: the exact request bytes, bodies split
// across packets, redirects, statuses, downloads, large bodies, and servers that close
// early, never answer, answer slowly or send an endless header.
#include "net/CHttpSocket.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestServer.h"

namespace velmora {
namespace {

using test::runToEnd;
using test::TestServer;

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every test shares the one server instance that TestServer::instance returns.
class HttpSocketTest : public ::testing::Test {
 protected:
  TestServer& server = TestServer::instance();
  std::string hostPort() const { return "127.0.0.1"; }
};

TEST_F(HttpSocketTest, GetSendsExactlyTheRequestBytes) {
  CHttpSocket socket;
  socket.setHeaders({{"X-Zeta", "last"}, {"Accept", "*/*"}});
  ASSERT_FALSE(socket.get(server.url("/echo?a=1&b=%20")));
  ASSERT_EQ(runToEnd(socket), CHttpSocket::STEP_COMPLETE) << socket.failureReason();
  EXPECT_EQ(socket.statusCode(), 200);
  // /echo answers with the request it received. Host, User-Agent, Connection and Cache-Control
  // come first, then the added headers in name order: Accept precedes X-Zeta although they were
  // set the other way round. The query is sent as given, with %20 left encoded.
  EXPECT_EQ(socket.body(),
            "GET /echo?a=1&b=%20 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "User-Agent: CHttpSocket/1.0 (Windows) Velmora Framework\r\n"
            "Connection: Keep-Alive\r\nCache-Control: no-cache\r\n"
            "Accept: */*\r\nX-Zeta: last\r\n\r\n");
}

TEST_F(HttpSocketTest, PostSendsLengthBeforeTheExtraHeadersAndTheBodyAfter) {
  CHttpSocket socket;
  socket.setHeaders({{"Content-Type", "application/x-www-form-urlencoded"}});
  ASSERT_FALSE(socket.post(server.url("/echo"), "a=1&b=2"));
  ASSERT_EQ(runToEnd(socket), CHttpSocket::STEP_COMPLETE) << socket.failureReason();
  // Content-Length, 7 for "a=1&b=2", sits after the fixed headers and before the added ones, and
  // the body follows the blank line.
  EXPECT_EQ(socket.body(),
            "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "User-Agent: CHttpSocket/1.0 (Windows) Velmora Framework\r\n"
            "Connection: Keep-Alive\r\nCache-Control: no-cache\r\nContent-Length: 7\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n\r\na=1&b=2");
}

TEST(HttpTarget, PortsPathsAndSchemes) {
  const struct {
    const char* url;
    const char* host;
    int port;
    bool secure;
    const char* path;
  } cases[] = {
      {"http://example.com", "example.com", 80, false, "/"},
      {"http://example.com:8080/a/b?x=1", "example.com", 8080, false, "/a/b?x=1"},
      {"http://example.com:0/a", "example.com", 80, false, "/a"},
      {"https://example.com/s", "example.com", 443, true, "/s"},
      {"HTTPS://example.com:8443", "example.com", 8443, true, "/"},
      {"http://[::1]:81/v6", "::1", 81, false, "/v6"},
  };
  // Each URL is expected to parse. An absent port gives 80 or 443 by scheme, port 0 gives 80, the
  // scheme is matched in any case, a missing path becomes "/", and IPv6 brackets are stripped from
  // the host.
  for (const auto& c : cases) {
    CHttpSocket::TTarget target;
    ASSERT_TRUE(CHttpSocket::targetOf(c.url, target)) << c.url;
    EXPECT_EQ(target.host, c.host) << c.url;
    EXPECT_EQ(target.port, c.port) << c.url;
    EXPECT_EQ(target.secure, c.secure) << c.url;
    EXPECT_EQ(target.path, c.path) << c.url;
  }
  CHttpSocket::TTarget target;
  // A URL that is empty, has no scheme, uses port 99999 or has a non-digit port is rejected.
  for (const char* bad : {"", "/only/a/path", "http://host:99999/", "http://host:8o/"})
    EXPECT_FALSE(CHttpSocket::targetOf(bad, target)) << bad;
  target.host = "::1";
  target.path = "/";
  // formatRequest puts the brackets back around an IPv6 host in the Host line.
  EXPECT_EQ(CHttpSocket::formatRequest("GET", target, {}, "").substr(0, 32),
            "GET / HTTP/1.1\r\nHost: [::1]\r\nUse");
}

TEST_F(HttpSocketTest, BodiesSplitAcrossPacketsArriveWhole) {
  // One path sends a chunked body and the other a fixed body of 100 bytes built from ten copies of
  // the digits.
  for (const auto& [path, body] : {std::pair<std::string, std::string>{"/chunked", "Hello, chunked world"},
                                   {"/fixed", [] {
                                      std::string text;
                                      for (int i = 0; i < 10; ++i) text += "0123456789";
                                      return text;
                                    }()}}) {
    CHttpSocket socket;
    ASSERT_FALSE(socket.get(server.url(path)));
    ASSERT_EQ(runToEnd(socket), CHttpSocket::STEP_COMPLETE) << path << ": " << socket.failureReason();
    EXPECT_EQ(socket.body(), body) << path;
  }
}

TEST_F(HttpSocketTest, StatusesOtherThanOkAreAnswersWithTheirBody) {
  // Non-2xx statuses still complete with STEP_COMPLETE and carry their body. An empty reply
  // completes with resultLength 0.
  for (int code : {404, 500, 418}) {
    CHttpSocket socket;
    ASSERT_FALSE(socket.get(server.url("/status?code=" + std::to_string(code))));
    ASSERT_EQ(runToEnd(socket), CHttpSocket::STEP_COMPLETE);
    EXPECT_EQ(socket.statusCode(), code);
    EXPECT_EQ(socket.body(), "status " + std::to_string(code));
  }
  CHttpSocket empty;
  ASSERT_FALSE(empty.get(server.url("/empty")));
  EXPECT_EQ(runToEnd(empty), CHttpSocket::STEP_COMPLETE);
  EXPECT_EQ(empty.resultLength(), 0u);
}

TEST_F(HttpSocketTest, GetFollowsRedirectsAndPostDoesNot) {
  const std::string target = server.url("/status?code=201");
  // GET follows 301, 302 and 303 to the 201 status and counts a single redirect. A POST is not
  // redirected and ends with the 302 itself and its body, "moved".
  for (const char* code : {"301", "302", "303"}) {
    CHttpSocket socket;
    ASSERT_FALSE(socket.get(server.url("/redirect?code=" + std::string(code) + "&to=" + target)));
    ASSERT_EQ(runToEnd(socket), CHttpSocket::STEP_COMPLETE) << code;
    EXPECT_EQ(socket.statusCode(), 201) << code;
    EXPECT_EQ(socket.redirects(), 1);
  }
  // A location without a host stays on the same server.
  CHttpSocket relative;
  ASSERT_FALSE(relative.get(server.url("/redirect?to=/status%3Fcode=202")));
  ASSERT_EQ(runToEnd(relative), CHttpSocket::STEP_COMPLETE);
  EXPECT_EQ(relative.statusCode(), 202);

  CHttpSocket post;
  ASSERT_FALSE(post.post(server.url("/redirect?to=" + target), "x=1"));
  ASSERT_EQ(runToEnd(post), CHttpSocket::STEP_COMPLETE);
  EXPECT_EQ(post.statusCode(), 302);
  EXPECT_EQ(post.body(), "moved");

  CHttpSocket loop;
  // A redirect with no target keeps redirecting. It ends in FAIL_TOO_MANY_REDIRECTS, reported
  // through STEP_RECEIVE_FAILED.
  ASSERT_FALSE(loop.get(server.url("/redirect")));
  EXPECT_EQ(runToEnd(loop), CHttpSocket::STEP_RECEIVE_FAILED);
  EXPECT_EQ(loop.failurePoint(), CHttpSocket::FAIL_TOO_MANY_REDIRECTS);
}

TEST_F(HttpSocketTest, ThreeMegabyteBodiesInMemoryAndAsDownloadsIntoNewFolders) {
  const std::size_t size = 3 * 1024 * 1024;
  CHttpSocket memory;
  ASSERT_FALSE(memory.get(server.url("/big?size=" + std::to_string(size))));
  ASSERT_EQ(runToEnd(memory), CHttpSocket::STEP_COMPLETE) << memory.failureReason();
  ASSERT_EQ(memory.body().size(), size);
  // The body is 3 * 1024 * 1024 = 3145728 bytes, and byte i is i % 251. Sampling every 4099th byte
  // checks positions that are not aligned to any power of two.
  for (std::size_t i = 0; i < size; i += 4099)
    ASSERT_EQ(static_cast<unsigned char>(memory.body()[i]), i % 251);
  // The receive buffer has grown past its initial size to hold the body.
  EXPECT_GT(memory.receiveSize(), CClientSocket::kInitialReceiveSize);

  const auto folder = std::filesystem::temp_directory_path() / ("velmora-dl-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  const std::string name = (folder / "new" / "nested" / "big.bin").string();
  CHttpSocket download;
  // The download goes to a file under folders that do not exist yet. On success the body stays
  // empty while resultLength counts the bytes written.
  download.setDownloadFile(name, 2);
  ASSERT_FALSE(download.get(server.url("/big?size=" + std::to_string(size))));
  ASSERT_EQ(runToEnd(download), CHttpSocket::STEP_COMPLETE) << download.failureReason();
  EXPECT_TRUE(download.body().empty());
  EXPECT_EQ(download.resultLength(), size);
  EXPECT_EQ(std::filesystem::file_size(name), size);

  // A download cut short leaves the file that was there before, and no partial file.
  CHttpSocket broken;
  broken.setDownloadFile(name, 2);
  ASSERT_FALSE(broken.get(server.url("/close-early")));
  EXPECT_EQ(runToEnd(broken), CHttpSocket::STEP_RECEIVE_FAILED);
  EXPECT_EQ(broken.failurePoint(), CHttpResponseParser::FAIL_CLOSED_EARLY);
  EXPECT_EQ(std::filesystem::file_size(name), size);
  // After the failed download, the folder still holds exactly one entry, the earlier 3 MiB file,
  // so nothing partial is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "new" / "nested"),
                          std::filesystem::directory_iterator()),
            1);

  const std::string fresh = (folder / "fresh.bin").string();
  CHttpSocket brokenFresh;
  brokenFresh.setDownloadFile(fresh, 2);
  ASSERT_FALSE(brokenFresh.get(server.url("/close-early")));
  EXPECT_EQ(runToEnd(brokenFresh), CHttpSocket::STEP_RECEIVE_FAILED);
  // With no earlier file, a cut-short download leaves no file at all.
  EXPECT_FALSE(std::filesystem::exists(fresh));
  std::filesystem::remove_all(folder);
}

TEST_F(HttpSocketTest, BrokenServersEndInFailureValues) {
  const struct {
    const char* path;
    int timeout;
    CHttpSocket::Step step;
    int point;
  } cases[] = {
      {"/close-early", 0, CHttpSocket::STEP_RECEIVE_FAILED, CHttpResponseParser::FAIL_CLOSED_EARLY},
      {"/never", 300, CHttpSocket::STEP_RECEIVE_FAILED, CClientSocket::FAIL_TIMEOUT_RECEIVE},
      {"/slow", 300, CHttpSocket::STEP_RECEIVE_FAILED, CClientSocket::FAIL_TIMEOUT_RECEIVE},
      {"/hugeheader", 0, CHttpSocket::STEP_RECEIVE_FAILED, CHttpResponseParser::FAIL_HEADER_TOO_LARGE},
  };
  // /never and /slow get a 300 timeout and fail on receive time. The other two fail through the
  // parser. Every case ends disconnected with a non-empty reason.
  for (const auto& c : cases) {
    CHttpSocket socket;
    socket.setTimeout(c.timeout);
    ASSERT_FALSE(socket.get(server.url(c.path)));
    EXPECT_EQ(runToEnd(socket), c.step) << c.path;
    EXPECT_EQ(socket.failurePoint(), c.point) << c.path;
    EXPECT_FALSE(socket.failureReason().empty()) << c.path;
    EXPECT_FALSE(socket.connected()) << c.path;
  }
}

TEST_F(HttpSocketTest, NothingListeningFailsToConnect) {
  // A port the server bound and closed again has no listener.
  CHttpSocket socket;
  ASSERT_FALSE(socket.get("http://127.0.0.1:1/"));
  EXPECT_EQ(runToEnd(socket), CHttpSocket::STEP_SEND_FAILED);
  // A refused connection may be reported at once or on a later step, so either failure point is
  // accepted, and the system error is ECONNREFUSED in both.
  EXPECT_TRUE(socket.failurePoint() == CClientSocket::FAIL_CONNECT ||
              socket.failurePoint() == CClientSocket::FAIL_CONNECT_AT_ONCE);
  EXPECT_EQ(socket.failureCode(), ECONNREFUSED);
}

TEST_F(HttpSocketTest, CancellingMidRequestEndsIt) {
  CHttpSocket socket;
  ASSERT_FALSE(socket.get(server.url("/never")));
  // Once the request is out, the wait for the answer is what gets cancelled.
  for (int i = 0; i < 5000 && !(socket.connected() && socket.sendQueueEmpty()); ++i) {
    socket.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(socket.connected());
  EXPECT_EQ(socket.step(), CHttpSocket::STEP_PENDING);
  socket.cancel();
  // A cancelled wait is reported as a receive timeout.
  EXPECT_EQ(runToEnd(socket), CHttpSocket::STEP_RECEIVE_FAILED);
  EXPECT_EQ(socket.failurePoint(), CClientSocket::FAIL_TIMEOUT_RECEIVE);
}

TEST_F(HttpSocketTest, AKeptConnectionServesTheNextRequestAndCloseEndsIt) {
  CHttpSocket socket;
  ASSERT_FALSE(socket.get(server.url("/status?code=200")));
  ASSERT_EQ(runToEnd(socket), CHttpSocket::STEP_COMPLETE);
  // After a complete answer the connection is kept and used for the next request. The /close reply
  // ends it, so connected turns false.
  EXPECT_TRUE(socket.connected());
  ASSERT_FALSE(socket.get(server.url("/close")));
  ASSERT_EQ(runToEnd(socket), CHttpSocket::STEP_COMPLETE);
  EXPECT_EQ(socket.body(), "closing");
  EXPECT_FALSE(socket.connected());
}

}  // namespace
}  // namespace velmora
