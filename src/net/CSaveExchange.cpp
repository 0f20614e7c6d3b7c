// The save-data exchange: the information request, then a download written through the
// save storage (atomic, name-checked) or a multipart upload of the local file.
#include "net/CSaveExchange.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "file/CFileName.h"
#include "file/Charset.h"
#include "net/CHttpSocket.h"
#include "net/CMimeMultiPart.h"
#include "platform/FileSystem.h"
#include "save/CSaveStorage.h"
#include "script/CScriptBlock.h"
#include "script/IScriptVariables.h"
#include "script/ITagContext.h"

namespace velmora {

namespace {

// These are UTF-8 literals, and ours() converts them to the engine charset before they are
// returned to the caller.
const char* const kConnectFailed = "サーバへの接続に失敗しました";
const char* const kExchangeFailed = "サーバとの通信中に問題が発生しました";
const char* const kBadInfoAnswer = "情報取得中にサーバが不正な応答を返しました";
const char* const kCannotOpen = "指定されたファイルが開けません";
const char* const kBadUploadAnswer = "アップロード中にサーバが不正な応答を返しました";

// Every step before a connection exists (the connection's own failure included) means
// the server could not be reached.
bool isStartFailure(int point) {
  // Unlike the HTTP tags' check, FAIL_TIMEOUT_CONNECT and FAIL_CONNECT are included here, so those
  // failures end in kConnectFailed rather than kExchangeFailed.
  return point == CClientSocket::FAIL_RESOLVE || point == CClientSocket::FAIL_SOCKET ||
         point == CClientSocket::FAIL_CONNECT_AT_ONCE || point == CClientSocket::FAIL_TIMEOUT_CONNECT ||
         point == CClientSocket::FAIL_CONNECT;
}

// Appends the whole file to data in 64 KiB chunks. It returns false when the file cannot be opened
// or when a read error, rather than end of file, stopped the loop.
bool readFile(const std::string& path, int charset, std::string& data) {
  std::FILE* stream = platform::openForRead(path, charset);
  if (stream == nullptr) return false;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) data.append(buffer, got);
  const bool ok = !std::ferror(stream);
  std::fclose(stream);
  return ok;
}

}  // namespace

// Each byte outside the unreserved set becomes "%" and two uppercase hex digits. For example, a
// space (0x20) gives "%20", and byte 0xE3 gives "%E3" because 0xE3 >> 4 is 14 ('E') and 0xE3 & 15
// is 3.
std::string CSaveExchange::encodeQueryValue(const std::string& value) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~';
    if (kept) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

long long CSaveExchange::localFileTime(const std::string& path, int charset) {
  std::time_t time = 0;
  std::tm local{};
  // When the platform call reports true the result is 0, which is older than any positive server
  // time, so unison downloads.
  if (platform::fileModificationTime(path, charset, time, local)) return 0;
  // The local wall-clock date and time read as if it were UTC, as peers expect.
  local.tm_isdst = 0;
  return static_cast<long long>(::timegm(&local));
}

// Polls until the socket completes or fails, with no limit of its own, so the socket's timeout
// bounds the wait. On failure reason becomes "text (point,code)".
CSaveExchange::Outcome CSaveExchange::run(CHttpSocket& socket, std::string& reason) const {
  for (;;) {
    switch (socket.step()) {
      case CHttpSocket::STEP_COMPLETE:
        return OUTCOME_DONE;
      case CHttpSocket::STEP_PENDING:
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
      default:
        reason = socket.failureReason() + " (" + std::to_string(socket.failurePoint()) + "," +
                 std::to_string(socket.failureCode()) + ")";
        return isStartFailure(socket.failurePoint()) ? OUTCOME_NOT_STARTED : OUTCOME_FAILED;
    }
  }
}

std::string CSaveExchange::ours(const char* message) const {
  return fromUtf8(message, m_settings.charset);
}

std::string CSaveExchange::query(const std::string& mode, const std::string& name, const std::string& appname,
                                 const std::string& id, const std::string& pass) const {
  // mode goes in unencoded, since callers pass only the fixed words "info" and "down". The other
  // four values are percent-encoded.
  return "?mode=" + mode + "&appname=" + encodeQueryValue(appname) + "&id=" + encodeQueryValue(id) +
         "&pass=" + encodeQueryValue(pass) + "&filename=" + encodeQueryValue(name);
}

std::vector<std::string> CSaveExchange::fields(const std::string& body) const {
  // Splits the server's answer at commas, passing the engine charset to splitText; for example
  // "OK,500" gives {"OK", "500"}.
  return splitText(m_settings.charset, body, ",");
}

std::string CSaveExchange::unison(const std::string& file, const std::string& server,
                                  const std::string& appname, const std::string& id, const std::string& pass,
                                  std::string& reason) {
  CFileName path(file);
  // The server only ever sees path.fileName(), while file stays the save-folder path used for the
  // local file.
  path.setCharset(m_settings.charset);
  const std::string name = path.fileName();

  CHttpSocket info;
  info.setTimeout(m_settings.timeout);
  if (info.get(server + query("info", name, appname, id, pass))) {
    reason = info.failureReason();
    return ours(kConnectFailed);
  }
  const Outcome outcome = run(info, reason);
  if (outcome != OUTCOME_DONE)
    return outcome == OUTCOME_NOT_STARTED ? ours(kConnectFailed) : ours(kExchangeFailed);
  const std::vector<std::string> answer = fields(info.body());
  // An "NG" answer returns the server's second field untouched, in whatever charset it was sent.
  // Any answer with fewer than two fields, or a first field other than OK or NG, is malformed.
  if (answer.size() >= 2 && answer[0] == "NG") return answer[1];
  if (answer.size() < 2 || answer[0] != "OK") return ours(kBadInfoAnswer);
  // A non-numeric time parses as 0.
  const long long serverTime = std::atoll(answer[1].c_str());

  // The name is checked before any local path is built from it; the info request has already been
  // sent by this point.
  if (!CSaveStorage::isValidName(file)) {
    reason = "the file name leaves the save folder";
    return ours(kCannotOpen);
  }
  const CSaveStorage storage(m_settings.saveFolder, m_settings.charset);
  const long long localTime = localFileTime(storage.pathOf(file), m_settings.charset);
  // For example, server time 500 with local time 0 downloads; both at 500 moves nothing and
  // returns ""; local 600 uploads with filetime 600.
  if (localTime < serverTime) return download(server + query("down", name, appname, id, pass), file, reason);
  if (localTime == serverTime) return std::string();
  return upload(server, file, name, appname, id, pass, localTime, reason);
}

std::string CSaveExchange::download(const std::string& url, const std::string& file,
                                    std::string& reason) const {
  CHttpSocket socket;
  socket.setTimeout(m_settings.timeout);
  if (socket.get(url)) {
    reason = socket.failureReason();
    return ours(kConnectFailed);
  }
  const Outcome outcome = run(socket, reason);
  if (outcome != OUTCOME_DONE)
    return outcome == OUTCOME_NOT_STARTED ? ours(kConnectFailed) : ours(kExchangeFailed);
  // An error page is no save file: the local file stays as it was.
  if (socket.statusCode() != 200) {
    reason = "the server answered the download with status " + std::to_string(socket.statusCode());
    return ours(kExchangeFailed);
  }
  const CSaveStorage storage(m_settings.saveFolder, m_settings.charset);
  // write reports true on failure; the whole received body is handed to the save storage in one
  // call.
  if (storage.write(file, socket.body().data(), socket.body().size(), reason)) return ours(kCannotOpen);
  return std::string();
}

std::string CSaveExchange::upload(const std::string& server, const std::string& file, const std::string& name,
                                  const std::string& appname, const std::string& id, const std::string& pass,
                                  long long localTime, std::string& reason) const {
  const CSaveStorage storage(m_settings.saveFolder, m_settings.charset);
  std::string data;
  // The file is held in memory whole, and the joined body below holds another copy of it.
  if (!readFile(storage.pathOf(file), m_settings.charset, data)) {
    reason = "cannot read the local file";
    return ours(kCannotOpen);
  }
  // The text fields precede the file part. The file part's header carries its own Content-Type on
  // a second line, and join adds the blank line after it. Its filename is the save-folder path
  // file, whereas the "filename" field carries only the bare name.
  const std::vector<CMimeMultiPart> parts = {
      CMimeMultiPart::field("mode", "up"),
      CMimeMultiPart::field("appname", appname),
      CMimeMultiPart::field("id", id),
      CMimeMultiPart::field("pass", pass),
      CMimeMultiPart::field("filename", name),
      CMimeMultiPart::field("filetime", std::to_string(localTime)),
      CMimeMultiPart("Content-Disposition: form-data; name=\"file\"; filename=\"" + file +
                         "\"\r\nContent-Type: application/octet-stream",
                     std::move(data)),
  };
  // The boundary is the current time in seconds written as decimal digits, and the same value goes
  // into the Content-Type header.
  const std::string boundary = std::to_string(static_cast<long long>(std::time(nullptr)));
  CHttpSocket socket;
  socket.setTimeout(m_settings.timeout);
  socket.setHeaders({{"Content-Type", CMimeMultiPart::contentType(boundary)}});
  if (socket.post(server, CMimeMultiPart::join(parts, boundary))) {
    reason = socket.failureReason();
    return ours(kConnectFailed);
  }
  const Outcome outcome = run(socket, reason);
  if (outcome != OUTCOME_DONE)
    return outcome == OUTCOME_NOT_STARTED ? ours(kConnectFailed) : ours(kExchangeFailed);
  const std::vector<std::string> answer = fields(socket.body());
  if (answer.size() >= 2 && answer[0] == "NG") return answer[1];
  // Success needs only a first field "OK", while an NG answer again needs a second field to carry
  // the message.
  if (!answer.empty() && answer[0] == "OK") return std::string();
  return ours(kBadUploadAnswer);
}

void runUnisonTag(ITagContext& context, CSaveExchange& exchange, const CScriptBlock& block) {
  std::string reason;
  const std::string message =
      exchange.unison(block.get("file", ""), block.get("server", ""), block.get("appname", ""),
                      block.get("id", ""), block.get("pass", ""), reason);
  // Success stores nothing in "s.result", so a value left by an earlier failure remains.
  if (message.empty()) return;
  // The log shows the tag, but never its password.
  CScriptBlock shown = block;
  if (shown.has("pass")) shown.set("pass", "****");
  // The log line takes UTF-8, so the message is converted for it, while "s.result" receives the
  // message unconverted.
  const std::string text = convertCharset(message, context.charset(), CharsetUtf8);
  // reason is empty when the server itself answered NG, since run only fills it on a socket
  // failure.
  if (reason.empty())
    context.logBlock(1, shown, "%s", text.c_str());
  else
    context.logBlock(1, shown, "%s: %s", text.c_str(), reason.c_str());
  context.variables().setString("s.result", message);
}

}  // namespace velmora
