// CSaveExchange: keeps one file of the save folder in step with its copy on a server
// (the "unison" tag). The server reports its copy's time; an older local file is
// replaced by the server's copy, a newer one is uploaded, equal times move nothing.
// The exchange runs to its end before returning (it sleeps 1 ms between polls and
// gives up after the configured time without progress). The password goes only into
// the requests, never into a log line or a returned message.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora {

class CHttpSocket;
class CScriptBlock;
class ITagContext;

class CSaveExchange {
 public:
  // A server that makes no progress for this long fails the exchange when no other
  // limit is configured: the game is frozen while the exchange runs.
  static constexpr int kDefaultTimeout = 30000;

  struct TSettings {
    std::string saveFolder;  // engine name of the save folder
    int charset = 0;
    int timeout = kDefaultTimeout;
  };

  explicit CSaveExchange(TSettings settings) : m_settings(std::move(settings)) {}

  // "" on success, otherwise the message in the engine charset (ours, or the server's own
  // text as it sent it). reason receives the technical cause for the log.
  std::string unison(const std::string& file, const std::string& server, const std::string& appname,
                     const std::string& id, const std::string& pass, std::string& reason);

  // Every byte but ASCII letters, digits, "-", ".", "_" and "~" as "%XX".
  static std::string encodeQueryValue(const std::string& value);
  // The local time as a calendar value: the file's last-write time in local time,
  // counted as seconds since 1970; 0 when the file cannot be read.
  static long long localFileTime(const std::string& path, int charset);

 private:
  enum Outcome { OUTCOME_DONE, OUTCOME_NOT_STARTED, OUTCOME_FAILED };
  Outcome run(CHttpSocket& socket, std::string& reason) const;
  std::string query(const std::string& mode, const std::string& name, const std::string& appname,
                    const std::string& id, const std::string& pass) const;
  std::vector<std::string> fields(const std::string& body) const;
  std::string download(const std::string& url, const std::string& file, std::string& reason) const;
  std::string upload(const std::string& server, const std::string& file, const std::string& name,
                     const std::string& appname, const std::string& id, const std::string& pass,
                     long long localTime, std::string& reason) const;

  std::string ours(const char* message) const;

  TSettings m_settings;
};

// The "unison" tag: runs the exchange with the tag's parameters (absent ones count as
// ""); a failure is logged (with the password masked) and stored in "s.result".
void runUnisonTag(ITagContext& context, CSaveExchange& exchange, const CScriptBlock& block);

}  // namespace velmora
