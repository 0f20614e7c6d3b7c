// The save-data exchange against the tests' server, which keeps one copy per file name:
// uploads of newer local files, downloads of newer server copies, equal times, the
// answers that are errors, byte-wise query encoding, and the password kept out of logs.
#include "net/CSaveExchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../engine/EngineFixture.h"
#include "TestServer.h"
#include "file/Charset.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::runToEnd;
using test::TestServer;

// Reads the whole file as raw bytes, so CR LF pairs in save data compare exactly. A missing file
// gives an empty string.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Directories "a" and "b" stand for two machines that share one server account. The server process
// is shared by the whole test program, so each test uses its own file name to keep the server's
// copies apart.
class SaveExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test programs that run at the same time from sharing a
    // root.
    root = fs::temp_directory_path() / ("velmora-unison-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
  }
  void TearDown() override { fs::remove_all(root); }

  // Returns the result of unison: empty on success, a message otherwise. The defaults are the
  // account the server accepts.
  std::string exchange(const fs::path& folder, const std::string& file, const std::string& appname = "game",
                       const std::string& id = "player", const std::string& pass = "secret",
                       int charset = CharsetUtf8) {
    CSaveExchange exchange({folder.string(), charset, 2000});
    // reason is cleared so that after each call it holds only that call's text.
    reason.clear();
    return exchange.unison(file, server.url("/unison"), appname, id, pass, reason);
  }
  // The raw bytes of the server's previous request.
  std::string lastRequest() {
    CHttpSocket socket;
    // get returns false once the request is under way. The server answers /last with the bytes it
    // received in the request before this one.
    EXPECT_FALSE(socket.get(server.url("/last")));
    EXPECT_EQ(runToEnd(socket), CHttpSocket::STEP_COMPLETE);
    return socket.body();
  }
  void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  TestServer& server = TestServer::instance();
  fs::path root;
  std::string reason;
};

TEST_F(SaveExchangeTest, UploadThenEqualTimesThenDownloadElsewhere) {
  // Nothing on either side: the server reports 0 and nothing moves.
  EXPECT_EQ(exchange(root / "a", "first.dat"), "");
  // The exchange created no local file either.
  EXPECT_FALSE(fs::exists(root / "a" / "first.dat"));

  // The "\r\n--" inside the data checks that file bytes pass into the multipart body unchanged,
  // even when they look like the start of a boundary line.
  write(root / "a" / "first.dat", "save bytes\r\n--not a boundary");
  EXPECT_EQ(exchange(root / "a", "first.dat"), "") << reason;
  const std::string upload = lastRequest();
  // rfind with start position 0 can only match at the very beginning, so this is a starts-with
  // check.
  EXPECT_EQ(upload.rfind("POST /unison HTTP/1.1\r\n", 0), 0u) << upload;
  EXPECT_NE(upload.find("name=\"mode\"\r\n\r\nup\r\n"), std::string::npos);
  EXPECT_NE(upload.find("name=\"filename\"\r\n\r\nfirst.dat\r\n"), std::string::npos);
  EXPECT_NE(
      upload.find("name=\"file\"; filename=\"first.dat\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                  "save bytes\r\n--not a boundary\r\n"),
      std::string::npos);

  // The server now has the local file's time: nothing is sent after the query.
  EXPECT_EQ(exchange(root / "a", "first.dat"), "");
  EXPECT_NE(lastRequest().find("GET /unison?mode=info&"), std::string::npos);

  // Another machine without the file takes the server's copy.
  EXPECT_EQ(exchange(root / "b", "first.dat"), "") << reason;
  // Folder b has no local file, so the server's copy is written there byte for byte.
  EXPECT_EQ(fileText(root / "b" / "first.dat"), "save bytes\r\n--not a boundary");
}

TEST_F(SaveExchangeTest, ErrorAnswersBecomeTheirMessages) {
  write(root / "a" / "errors.dat", "x");
  // Each case picks the server's behaviour through its appname, id or pass. "broken" gets an OK
  // answer without a time, "upbad" gets an odd answer to the upload, and a wrong pass gets the
  // server's own text back unchanged.
  const struct {
    const char* name;
    std::string appname, id, pass;
    std::string message;
  } cases[] = {
      {"server's own text", "game", "player", "wrong", "wrong password"},
      {"OK without a time", "broken", "player", "secret", "情報取得中にサーバが不正な応答を返しました"},
      {"upload answered oddly", "game", "upbad", "secret", "アップロード中にサーバが不正な応答を返しました"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(exchange(root / "a", "errors.dat", c.appname, c.id, c.pass), c.message) << c.name;

  // Port 1 on loopback has no listener, so connecting fails. A string that is not a URL gives the
  // same message.
  CSaveExchange nowhere({(root / "a").string(), CharsetUtf8, 2000});
  EXPECT_EQ(nowhere.unison("errors.dat", "http://127.0.0.1:1/unison", "game", "player", "secret", reason),
            "サーバへの接続に失敗しました");
  CSaveExchange noHost({(root / "a").string(), CharsetUtf8, 2000});
  EXPECT_EQ(noHost.unison("errors.dat", "not a url", "game", "player", "secret", reason),
            "サーバへの接続に失敗しました");
}

TEST_F(SaveExchangeTest, ADownloadCutShortKeepsTheLocalFile) {
  write(root / "a" / "cut.dat", "server copy");
  ASSERT_EQ(exchange(root / "a", "cut.dat"), "") << reason;
  write(root / "b" / "cut.dat", "older local copy");
  // Dating the local copy 400 days back makes the server's copy newer, so the next exchange
  // downloads. Appname "cut" makes the server end that download early.
  fs::last_write_time(root / "b" / "cut.dat",
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  EXPECT_EQ(exchange(root / "b", "cut.dat", "cut"), "サーバとの通信中に問題が発生しました");
  // The failed download leaves the old bytes in place, not a partial file.
  EXPECT_EQ(fileText(root / "b" / "cut.dat"), "older local copy");
  // The name check of the save folder holds for names the server would fill.
  EXPECT_EQ(exchange(root / "b", "../escape.dat"), "指定されたファイルが開けません");
}

TEST_F(SaveExchangeTest, QueryValuesAreEncodedByteByByteButTheFormIsNot) {
  // Only letters, digits and "-._~" stay as they are. Every other byte becomes %XX in upper case:
  // a space is %20, not "+", and each byte of a multi-byte sequence is encoded on its own, so E3
  // 81 82 gives %E3%81%82.
  EXPECT_EQ(CSaveExchange::encodeQueryValue("aZ09-._~ /%&\xE3\x81\x82"), "aZ09-._~%20%2F%25%26%E3%81%82");
  // A Shift_JIS game: the id's bytes are its own, and our messages come in its charset.
  write(root / "a" / "sjis.dat", "sjis");
  // The id holds a space and two bytes above 0x7F, which must pass through untouched.
  const std::string id = "a b\x82\xA0";
  EXPECT_EQ(exchange(root / "a", "sjis.dat", "game", id, "secret", CharsetShiftJis), "");
  // In the multipart upload the id is sent as its raw bytes, without encoding.
  EXPECT_NE(lastRequest().find("name=\"id\"\r\n\r\n" + id + "\r\n"), std::string::npos);
  const std::string message = exchange(root / "a", "sjis.dat", "broken", id, "secret", CharsetShiftJis);
  // The message comes back in the game's charset, so it is converted to UTF-8 before it is
  // compared.
  EXPECT_EQ(convertCharset(message, CharsetShiftJis, CharsetUtf8),
            "情報取得中にサーバが不正な応答を返しました");
  // The info query of the "broken" exchange encodes the same id byte by byte: the space as %20,
  // then %82%A0.
  EXPECT_NE(lastRequest().find("&id=a%20b%82%A0&"), std::string::npos);
}

class UnisonTagTest : public test::EngineTest {};

TEST_F(UnisonTagTest, FailuresGoToTheLogAndResultWithoutThePassword) {
  enableLog(3);
  const fs::path folder = fs::temp_directory_path() / ("velmora-unison-tag-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The unison tag saves into SaveDataPath, which points here at a temporary folder.
  CDynamicVariables::instance().setString("SaveDataPath", folder.string());
  startEngine(CVelmora::Services());
  test::ScriptBuilder script;
  script.tag("unison", {{"file", "tag.dat"},
                        {"server", TestServer::instance().url("/unison")},
                        {"appname", "game"},
                        {"id", "player"},
                        {"pass", "hunter2"}});
  addScript("main.iet", script);
  // A starting value proves that the tag overwrote s.result.
  vars->setString("s.result", "before");
  bootAndRun(2);
  fs::remove_all(folder);
  // The server rejects this pass, just as it rejected "wrong" above, and its text lands in
  // s.result.
  EXPECT_EQ(vars->getString("s.result"), "wrong password");
  bool logged = false;
  // Every log line is checked for the password, and at least one line must carry the server's
  // message.
  for (const std::string& line : logLines) {
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    logged = logged || line.find("wrong password") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace velmora
