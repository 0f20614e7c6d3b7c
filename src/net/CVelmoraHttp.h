// CVelmoraHttp: the "httpget" and "httppost" tags and the one request in flight. A tag
// puts the script into the HTTP wait (status 8, waiting on the "http" source) and
// starts its request; every frame the request advances one non-blocking step, and when
// it ends (answered, failed, or cancelled through "s.http.cancel") the wait is over.
// Results land in the variables the tag named; a cancelled request sets nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "script/CScriptBlock.h"
#include "script/IEventHost.h"
#include "script/IFrameParticipant.h"
#include "script/IWaitSource.h"

namespace velmora {

class CFileFactory;
class CHttpSocket;
class IScriptHost;

class CVelmoraHttp : public IFrameParticipant, public IWaitSource {
 public:
  // The wait source of the HTTP tags.
  static constexpr const char* kWaitSource = "http";
  // The results of a request that did not complete.
  enum FailureCode { FAILED_TO_START = -1, FAILED_TO_SEND = -2, FAILED_TO_RECEIVE = -3 };

  struct TSettings {
    int timeout = 0;      // milliseconds without progress; 0 waits for ever
    bool noIpv4 = false;  // IPv4 literals go out as NAT64 addresses
    int charset = 0;      // the charset of download file names and failure texts
  };

  CVelmoraHttp(IScriptHost& host, std::shared_ptr<CFileFactory> files, TSettings settings);
  ~CVelmoraHttp() override;

  using Registrar = std::function<void(const std::string& name, IEventHost::TagHandler handler)>;
  void registerTags(const Registrar& registrar);

  void httpGet(const CScriptBlock& block) { startRequest(block, false); }
  void httpPost(const CScriptBlock& block) { startRequest(block, true); }
  bool busy() const { return m_socket != nullptr; }

  // One step of the request in flight, or its cancellation.
  void update(std::uint32_t now) override;
  // A restart drops the request without a result.
  void reset() override;
  bool stillWaiting(const std::string&) override { return busy(); }
  // A click does not end an HTTP wait: only the answer or a cancel does.
  void skip(const std::string&) override {}

  // The failure text of a request ("%s (%d,%d)") in the given charset.
  static std::string failureText(int code, int point, int systemCode, int charset);
  // "64:ff9b::" and the four bytes of an IPv4 literal; other hosts unchanged.
  static std::string nat64Host(const std::string& host);
  // Whether this machine has no usable IPv4 address (none, or only link-local).
  static bool machineLacksIpv4();

 private:
  void startRequest(const CScriptBlock& block, bool post);
  std::map<std::string, std::string> requestHeaders(const CScriptBlock& block) const;
  bool buildPostBody(const CScriptBlock& block, std::string& body, std::string& contentType);
  bool readWholeFile(const std::string& name, std::string& data) const;
  void deliver(int code, const std::string& data);
  void deliverFailure(int code);

  IScriptHost& m_host;
  std::shared_ptr<CFileFactory> m_files;
  TSettings m_settings;
  std::unique_ptr<CHttpSocket> m_socket;
  CScriptBlock m_block;
};

}  // namespace velmora
