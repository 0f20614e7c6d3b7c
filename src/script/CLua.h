// CLua: the engine's one Lua 5.1 state. It holds the standard libraries, the "pluto"
// table, the socket library, the API object that every engine call passes as its first
// argument, and the three script filters. Every entry into Lua is a protected call, so
// a Lua error never unwinds through C++ frames; each entry stores the error message as
// the response text and reports failure. A count hook ends any one call from the engine
// that runs past its time (or instruction) budget, so a script that never returns
// cannot freeze the game.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CScriptParameters.h"

struct lua_State;
struct lua_Debug;

namespace velmora {

class CScriptBlock;

class CLua {
 public:
  // Where luaLog writes and what it asks of the engine; absent functions mean "off".
  struct TSettings {
    int charset = 0;
    std::function<int()> debugMode;
    std::function<int()> debugLevel;
    std::function<int()> logDepth;
    // Receives a finished line (engine charset, "\n" included), bypassing the log filter.
    std::function<void(const std::string& line)> writeLog;
    // The runaway guard: a call from the engine that runs longer than this many
    // milliseconds (0: no limit) or executes more than this many Lua instructions
    // (0: no limit; counted in steps of kGuardStep) is ended with an error.
    std::uint32_t callTimeLimitMs = 10000;
    std::uint64_t callInstructionLimit = 0;
    // Loads the socket library into the state (off in unit tests that do not need it).
    bool loadSocket = true;
  };

  // A method of the API object. body runs with the object at stack index 1 and the
  // arguments after it; it returns the number of results pushed. Bodies keep no C++
  // object with a destructor alive across a Lua call that can raise.
  struct TMethod {
    const char* name;
    int (*body)(lua_State* state, void* context);
    int minArguments;
    int maxArguments;
  };

  static constexpr int kGuardStep = 1000;

  explicit CLua(TSettings settings);
  virtual ~CLua();
  CLua(const CLua&) = delete;
  CLua& operator=(const CLua&) = delete;

  lua_State* state() const { return m_state; }
  int charset() const { return m_settings.charset; }

  // Adds the methods to the API object (methods must outlive the state).
  void registerMethods(const TMethod* methods, std::size_t count, void* context);

  // Each returns true on error, with the Lua message as the response text.
  bool runScript(const std::string& text);
  // Runs bytes as a chunk named chunkName (include from a pack file).
  bool runChunk(const std::string& bytes, const std::string& chunkName);
  // Runs a file from disk through Lua's own loader (chunk name "@" + path).
  bool runFile(const std::string& path);
  bool callFunction(const std::string& name, const CScriptParameters& parameters);
  bool filterTag(const CScriptBlock& block, bool& consumed);
  bool filterEvent(const CScriptBlock& block, int& result);
  bool filterLog(const std::string& line, bool& swallowed);

  // The filters, set from the API (value at index on the stack; the type is checked by
  // the caller). Setting replaces the previous value.
  void setTagFilter(lua_State* state, int index);
  void setEventFilter(lua_State* state, int index);
  void setLogFilter(lua_State* state, int index);
  bool hasLogFilter() const;

  // A debug line for Lua code and the bridge's own messages. text is in the engine
  // charset; unless raw, the Lua function that called the running method gives the
  // position prefix ("file(line): " or "Lua: ").
  void luaLog(int level, const std::string& text, bool raw);
  // luaLog of a UTF-8 literal (the bridge's messages), converted to the engine charset.
  void luaLogMessage(int level, const char* utf8Message);

  const std::string& responseText() const { return m_response; }
  void setResponseText(std::string text) { m_response = std::move(text); }

  // The file and line of the Lua function that called the running method, when it was
  // loaded from a file ("@" source); empty file otherwise. Only valid inside a method.
  void callerPosition(std::string& file, int& line) const;

  // The API object's class name and its string form.
  static const char* const kClassName;

 private:
  struct TCall;
  static int protectedEntry(lua_State* state);
  static void guardHook(lua_State* state, lua_Debug* debug);

  void openLibraries();
  void openSocket();
  void createApiObject();
  // Runs call inside lua_cpcall; on error stores the message and returns true.
  bool enter(TCall& call);
  void storeError();
  bool guardExpired();
  void pushApiObject();
  void releaseReference(int& reference);

  std::string m_response;
  lua_State* m_state = nullptr;
  TSettings m_settings;
  int m_tagFilter;
  int m_eventFilter;
  int m_logFilter;
  int m_apiObject;
  int m_methods;
  // The runaway guard's state for the outermost entry now running.
  int m_depth = 0;
  std::uint32_t m_entryTime = 0;
  std::uint64_t m_instructions = 0;
  bool m_inLogFilter = false;
  bool m_guardTripped = false;
  std::string m_guardMessage;
};

}  // namespace velmora
