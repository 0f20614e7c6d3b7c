// The HTTP tags in a running engine: the script waits in status 8 while the request
// runs, the results land in the named variables, form fields become the body, and
// "s.http.cancel" continues the script without touching the results.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../engine/EngineFixture.h"
#include "TestServer.h"
#include "file/Charset.h"
#include "net/CVelmoraHttp.h"

namespace velmora::test {
namespace {

class HttpTagsTest : public EngineTest {
 protected:
  // Runs frames until the script leaves the HTTP wait (or a bound passes).
  void runWhileWaiting() {
    // The bound of 10000 frames with 1 ms sleeps caps the wait at roughly ten seconds plus frame
    // time. A request that never ends then fails the test instead of hanging it.
    for (int frame = 0; frame < 10000 && engine->status() == IScriptHost::STATUS_HTTP; ++frame) {
      run(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Boots and runs one frame to reach the tag, waits out the request, then runs one more frame so
  // the script moves past the tag.
  void runScript(const ScriptBuilder& script) {
    addScript("main.iet", script);
    bootAndRun(1);
    runWhileWaiting();
    run(1);
  }
  TestServer& server = TestServer::instance();
};

TEST_F(HttpTagsTest, GetWaitsForTheAnswerAndStoresCodeAndBody) {
  ScriptBuilder script;
  script.tag("httpget", {{"url", server.url("/echo")},
                         {"header_key0", "X-One"},
                         {"header_value0", "1"},
                         {"header_key1", "X-Two"},
                         {"varname_code", "code"},
                         {"varname_data", "data"}});
  script.tag("record", {{"after", "1"}});
  addScript("main.iet", script);
  bootAndRun(1);
  // After one frame the script is parked in the HTTP status, and the record tag after it has not
  // run yet.
  EXPECT_EQ(engine->status(), IScriptHost::STATUS_HTTP);
  EXPECT_TRUE(recorded.empty());
  runWhileWaiting();
  run(1);
  EXPECT_EQ(recorded, std::vector<std::string>{"after=1"});
  // The status code is stored as a decimal string.
  EXPECT_EQ(vars->getString("code"), "200");
  // /echo answers with the request it received, so data holds the headers that were sent.
  const std::string data = vars->getString("data");
  EXPECT_NE(data.find("X-One: 1\r\n"), std::string::npos);
  EXPECT_EQ(data.find("X-Two"), std::string::npos);  // a key without its value is not sent
}

TEST_F(HttpTagsTest, PostSendsFieldsAsAFormOrAsMultipartOnceAFileJoins) {
  ScriptBuilder form;
  form.tag("httppost", {{"url", server.url("/echo")},
                        {"key0", "a"},
                        {"value0", "1"},
                        {"key1", "b"},
                        {"value1", "2"},
                        {"varname_data", "data"}});
  // With only key/value pairs, the fields go out as a urlencoded body, joined with "&" in index
  // order.
  runScript(form);
  std::string data = vars->getString("data");
  EXPECT_NE(data.find("Content-Type: application/x-www-form-urlencoded\r\n\r\na=1&b=2"), std::string::npos)
      << data;

  const auto file =
      std::filesystem::temp_directory_path() / ("velmora-up-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file, std::ios::binary) << "file bytes";
  ScriptBuilder multipart;
  // Adding a file entry at index 2 switches the whole body to multipart/form-data. The file's part
  // is named by key2 and labelled with the file's base name.
  multipart.tag("httppost", {{"url", server.url("/echo")},
                             {"key0", "a"},
                             {"value0", "1"},
                             {"key1", "b"},
                             {"value1", "2"},
                             {"key2", "up"},
                             {"file2", file.string()},
                             {"varname_data", "data"}});
  runScript(multipart);
  std::filesystem::remove(file);
  data = vars->getString("data");
  const std::size_t type = data.find("Content-Type: multipart/form-data; boundary=");
  ASSERT_NE(type, std::string::npos) << data;
  // 44 is the length of "Content-Type: multipart/form-data; boundary=" (13 + 1 + 20 + 1 + 9), so
  // the boundary text starts here.
  const std::size_t boundaryStart = type + 44;
  const std::string boundary = data.substr(boundaryStart, data.find("\r\n", boundaryStart) - boundaryStart);
  // The first blank line ends the echoed request's headers, and everything after it is the body.
  const std::string body = data.substr(data.find("\r\n\r\n") + 4);
  // Parts appear in index order, and the body ends with the closing "--boundary--" line.
  EXPECT_EQ(body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" +
                      boundary + "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n--" + boundary +
                      "\r\nContent-Disposition: form-data; name=\"up\"; filename=\"" +
                      file.filename().string() + "\"\r\n\r\nfile bytes\r\n--" + boundary + "--\r\n");
}

TEST_F(HttpTagsTest, FailuresSetNegativeCodesWithTheirTexts) {
  enableLog(1);
  startEngine(CVelmora::Services());
  // Each URL fails at a different stage. A URL without a host gives -1, a refused connection gives
  // -2 and a server that closes early gives -3, each with its own fixed text.
  const struct {
    std::string url;
    int code;
    std::string text;
  } cases[] = {
      {"http:///nohost", -1, "ドメインが見つからないか、不正なURLです (115,0)"},
      {"http://127.0.0.1:1/", -2, "サーバとの通信に失敗しました (298,111)"},
      {server.url("/close-early"), -3, "サーバからの受信に失敗しました (165,0)"},
  };
  for (const auto& c : cases) {
    ScriptBuilder script;
    script.tag("httpget", {{"url", c.url}, {"varname_code", "code"}, {"varname_data", "data"}});
    runScript(script);
    // The negative codes are stored as strings, like the success code.
    EXPECT_EQ(vars->getString("code"), std::to_string(c.code)) << c.url;
    // The text arrives in the engine's charset.
    EXPECT_EQ(convertCharset(vars->getString("data"), engine->charset(), CharsetUtf8), c.text) << c.url;
  }
  // Each of the three failures writes at least one log line.
  EXPECT_GE(logLines.size(), 3u);
}

TEST_F(HttpTagsTest, CancelContinuesTheScriptAndLeavesTheResultsAlone) {
  ScriptBuilder script;
  // /never gives no answer within these frames, so the script stays in the HTTP wait until it is
  // cancelled.
  script.tag("httpget", {{"url", server.url("/never")}, {"varname_code", "code"}, {"varname_data", "data"}});
  script.tag("record", {{"after", "1"}});
  addScript("main.iet", script);
  // A preset value shows that the cancel does not write the code.
  vars->setString("code", "untouched");
  bootAndRun(5);
  ASSERT_EQ(engine->status(), IScriptHost::STATUS_HTTP);
  // Setting s.http.cancel releases the wait. Two frames let the script continue into the record
  // tag.
  vars->setInt("s.http.cancel", 1);
  run(2);
  EXPECT_EQ(recorded, std::vector<std::string>{"after=1"});
  EXPECT_EQ(vars->getString("code"), "untouched");
  // The data variable is never created.
  EXPECT_FALSE(vars->exists("data"));
}

}  // namespace
}  // namespace velmora::test

namespace velmora {
namespace {

TEST(HttpNat64, Ipv4LiteralsBecomeNat64AddressesAndNamesStay) {
  EXPECT_EQ(CVelmoraHttp::nat64Host("192.0.2.33"), "64:ff9b::c000:0221");
  EXPECT_EQ(CVelmoraHttp::nat64Host("10.1.255.0"), "64:ff9b::0a01:ff00");
  EXPECT_EQ(CVelmoraHttp::nat64Host("example.com"), "example.com");
  EXPECT_EQ(CVelmoraHttp::nat64Host("::1"), "::1");
  EXPECT_EQ(CVelmoraHttp::nat64Host("1.2.3"), "1.2.3");
}

}  // namespace
}  // namespace velmora
