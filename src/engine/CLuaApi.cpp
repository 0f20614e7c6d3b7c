// The API object's methods. Each entry of kMethods is a thin body that reads its
// arguments through a CLuaApi member and pushes the result; bodies hold no C++ object
// with a destructor, so that a Lua error raised while pushing skips nothing.
#include "engine/CLuaApi.h"

#include <algorithm>
#include <cmath>
#include <lua.hpp>

#include "engine/ILuaHost.h"
#include "file/CVelmoraPackFile.h"
#include "file/TextEncoding.h"
#include "input/CVelmoraInput.h"
#include "input/CVelmoraTouch.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "render/CPng.h"
#include "render/CSurfaceManager.h"
#include "script/CLua.h"
#include "script/ISystemUi.h"
#include "script/LuaBinding.h"

namespace velmora {

using luabind::argBoolean;
using luabind::argNumber;
using luabind::argString;
using luabind::isTable;

// Only references are held, so the CLua and the host must outlive this object, since every method
// reaches them.
CLuaApi::CLuaApi(CLua& lua, ILuaHost& host) : m_lua(lua), m_host(host) {}

// ---------------------------------------------------------------------------
// Files

void CLuaApi::include(lua_State* state) {
  std::string name;
  if (!argString(state, 2, name)) {
    m_lua.luaLogMessage(1, "includeの引数が不正です");
    return;
  }
  // A loose file runs through Lua's own loader, so its chunk name is its path; any
  // failure there is retried (and reported) from the file's bytes.
  CFile loose;
  loose.setCharset(m_host.charset());
  // include stops here only when the resolved path is non-empty and runFile returns false. Every
  // other outcome falls through to reading the bytes through the pack file below.
  if (!loose.open(name.c_str())) {
    loose.close();
    const std::string path = platform::resolvePath(name, m_host.charset());
    if (!path.empty() && !m_lua.runFile(path)) return;
  }
  CVelmoraPackFile file;
  file.setCharset(m_host.charset());
  std::string bytes;
  // open is tested the same way readFile negates it. A failed open and a failed read both get the
  // same not-found message.
  if (file.open(name.c_str()) || !file.readAll(bytes)) {
    m_lua.luaLogMessage(1, "includeで対象のファイルが見つかりません");
    return;
  }
  // runChunk returns true on an error, and the response text is then logged at level 1.
  if (m_lua.runChunk(bytes, name)) m_lua.luaLog(1, m_lua.responseText(), false);
}

bool CLuaApi::readFile(lua_State* state, bool& found) {
  std::string name;
  if (!argString(state, 2, name)) return false;
  CVelmoraPackFile file;
  file.setCharset(m_host.charset());
  // found is true only when the pack opens the name and reads it whole into text. A missing file
  // still counts as a good argument, so the body can log its own not-found message.
  found = !file.open(name.c_str()) && file.readAll(text);
  return true;
}

bool CLuaApi::isFileExists(lua_State* state, bool& exists) {
  std::string name;
  if (!argString(state, 2, name)) return false;
  CVelmoraPackFile file;
  file.setCharset(m_host.charset());
  // Existence means the pack file opens; nothing is read.
  exists = !file.open(name.c_str());
  return true;
}

bool CLuaApi::setMagicPath(lua_State* state) {
  std::string name;
  std::string path;
  // The argument is a sequence whose element 1 is the required name and element 2 the path. The
  // result of reading element 2 is not checked.
  if (!isTable(state, 2) || !luabind::rawIndexString(state, 2, 1, name)) return false;
  luabind::rawIndexString(state, 2, 2, path);
  CVelmoraPackFile::setMagicPath(name, path);
  return true;
}

bool CLuaApi::loadPngComments(lua_State* state, bool& loaded) {
  std::string name;
  if (!argString(state, 2, name)) return false;
  CVelmoraPackFileFactory files;
  std::string error;
  // comments is cleared first, so a failed load leaves no entries from an earlier call.
  comments.clear();
  // loadComments returns nonzero on failure with its message in error, which is logged here. The
  // argument still counts as good, so the body returns nil without a second message.
  loaded = !CPng::loadComments(files, name, comments, error);
  if (!loaded) m_lua.luaLogMessage(1, error.c_str());
  return true;
}

// ---------------------------------------------------------------------------
// Log, debugging and the response text

bool CLuaApi::debug(lua_State* state) {
  // A plain string argument logs at level 0 and not raw; only the table form can set level, data
  // and raw.
  double level = 0;
  bool raw = false;
  text.clear();
  // text is cleared so that a table without a data key logs an empty line rather than the previous
  // result.
  if (!argString(state, 2, text)) {
    if (!isTable(state, 2)) return false;
    lua_pushnil(state);
    while (lua_next(state, 2) != 0) {
      bool good = false;
      // Only string keys are read. A non-string key, an unknown key, or a known key whose value
      // has the wrong type fails the whole call.
      if (lua_type(state, -2) == LUA_TSTRING) {
        std::string key;
        argString(state, -2, key);
        if (key == "level") good = argNumber(state, -1, level);
        if (key == "data") good = argString(state, -1, text);
        if (key == "raw") good = argBoolean(state, -1, raw);
      }
      lua_pop(state, 1);
      // lua_next left the key on the stack, so leaving the loop early must pop it as well, or the
      // stack keeps an extra value.
      if (!good) {
        lua_pop(state, 1);
        return false;
      }
    }
  }
  // Arguments are checked even when debug mode is off; only the logging is skipped.
  if (m_host.debugMode() != 0) m_lua.luaLog(static_cast<int>(level), text, raw);
  return true;
}

// A line match wins over the label: the target is the first block of the caret's current file
// whose line equals the given one. Failing that, a non-empty label is looked up, and -1 is
// returned when neither is given.
int CLuaApi::findDebugSkipTarget(double line, const std::string& label) const {
  const CCaret& caret = m_host.caret();
  const CScriptStore::Blocks* blocks = m_host.scripts().blocks(caret.file);
  if (blocks != nullptr) {
    for (std::size_t i = 0; i < blocks->size(); ++i)
      if ((*blocks)[i].line() == line) return static_cast<int>(i);
  }
  if (!label.empty()) return m_host.scripts().labelIndex(caret.file, label);
  return -1;
}

bool CLuaApi::debugSkip(lua_State* state) {
  if (!isTable(state, 2)) return false;
  double index = 0;
  double line = 0;
  std::string label;
  const bool hasIndex = luabind::rawNumber(state, 2, "index", index);
  const bool hasLine = luabind::rawNumber(state, 2, "line", line);
  luabind::rawString(state, 2, "label", label);
  int target = -1;
  // An index is used as given, with no range check here; otherwise line and label are searched.
  // -0.5 stands in for an absent line so that the scan matches no whole line number and only the
  // label decides.
  if (hasIndex) {
    target = static_cast<int>(index);
  } else if (hasLine || !label.empty()) {
    target = findDebugSkipTarget(hasLine ? line : -0.5, label);
  }
  // A missing target gets its own message but returns true, so the body does not add the generic
  // bad-argument message.
  if (target < 0) {
    m_lua.luaLogMessage(
        1,
        "debugSkipのターゲットを見つけられませんでした。lineパラメータまたはlabelパラメータを確認して"
        "ください");
    return true;
  }
  m_host.setDebugSkipTarget(target);
  return true;
}

bool CLuaApi::setHttpResponse(lua_State* state) {
  if (!argString(state, 2, text)) return false;
  // The string is kept in text and handed to CLua, which returns it later from responseText.
  m_lua.setResponseText(text);
  return true;
}

// ---------------------------------------------------------------------------
// Encodings

bool CLuaApi::convertEncoding(lua_State* state) {
  // The table holds from, to and source. to must name a known encoding, while an unknown or
  // missing from makes the encoding be detected from the source.
  if (!isTable(state, 2)) return false;
  std::string from;
  std::string to;
  std::string source;
  luabind::rawString(state, 2, "from", from);
  luabind::rawString(state, 2, "to", to);
  luabind::rawString(state, 2, "source", source);
  const int target = encodingFromName(to);
  if (target == EncodingUnknown) return false;
  int origin = encodingFromName(from);
  if (origin == EncodingUnknown)
    origin = detectEncoding(source.data(), std::min<std::size_t>(source.size(), 8192));
  text = velmora::convertEncoding(source, origin, target);
  return true;
}

// ---------------------------------------------------------------------------
// Tags and variables

void CLuaApi::blockOrigin(std::string& file, int& line) const {
  file.clear();
  line = -1;
  if (m_host.debugMode() == 0) return;
  int current = 0;
  m_lua.callerPosition(file, current);
  if (!file.empty()) line = -std::max(current, 1);
}

bool CLuaApi::buildTag(lua_State* state) {
  std::string file;
  int line = -1;
  blockOrigin(file, line);
  // The block is built into m_block and the caller then runs or queues it, so each build must be
  // followed by its use before the next build.
  return luabind::blockFromValue(state, 2, file, line, m_block);
}

void CLuaApi::runBuiltTag() {
  // Moving into a local empties m_block before the tag runs. A tag call made while this tag
  // executes can then build into m_block without changing the block being run.
  CScriptBlock block = std::move(m_block);
  m_host.executeTag(block);
}

void CLuaApi::enqueueBuiltTag() {
  // The block moves to the host's queue, leaving m_block empty for the next build.
  m_host.enqueueTag(std::move(m_block));
}

bool CLuaApi::var(lua_State* state) {
  std::string name;
  if (!argString(state, 2, name)) return false;
  // With the engine host, a variable that does not exist gives an empty string, so var cannot tell
  // missing from empty.
  text = m_host.variable(name);
  return true;
}

// ---------------------------------------------------------------------------
// Script status and position

bool CLuaApi::setScriptStatus(lua_State* state) {
  double status = 0;
  if (!argNumber(state, 2, status)) return false;
  // The number is truncated toward zero; for example 2.9 sets status 2.
  m_host.setScriptStatus(static_cast<int>(status));
  return true;
}

bool CLuaApi::setScriptStack(lua_State* state) {
  if (!isTable(state, 2)) return false;
  std::string file;
  double index = 0;
  CCaret& caret = m_host.caret();
  // Only the keys present are written to the caret; a table with just index moves within the
  // current file.
  if (luabind::rawString(state, 2, "file", file)) caret.file = file;
  if (luabind::rawNumber(state, 2, "index", index)) caret.index = static_cast<int>(index);
  return true;
}

const CScriptBlock* CLuaApi::scriptBlock(lua_State* state) {
  if (!isTable(state, 2)) {
    m_lua.luaLogMessage(1, "getScriptBlockの引数が不正です");
    return nullptr;
  }
  std::string file;
  double index = 0;
  luabind::rawString(state, 2, "file", file);
  luabind::rawNumber(state, 2, "index", index);
  const CScriptStore::Blocks* blocks = m_host.scripts().blocks(file);
  // The index is range-checked as a number before the cast, so negatives and values past the end
  // are refused while a fraction truncates. With 5 blocks, 4.9 selects block 4 and 5 is refused.
  if (blocks == nullptr || index < 0 || index >= static_cast<double>(blocks->size())) {
    m_lua.luaLogMessage(1, "getScriptBlockの引数が不正です。指定されたブロックは見つかりません");
    return nullptr;
  }
  return &(*blocks)[static_cast<std::size_t>(index)];
}

bool CLuaApi::setEventHandler(lua_State* state) {
  if (!isTable(state, 2)) return false;
  static const struct {
    const char* key;
    Handler slot;
  } kKeys[] = {{"onEnterFrame", ON_ENTER_FRAME},
               {"onClickWait", ON_CLICK_WAIT_IN},
               {"onClickWaitIn", ON_CLICK_WAIT_IN},
               {"onClickWaitOut", ON_CLICK_WAIT_OUT},
               {"onSave", ON_SAVE},
               {"onLoad", ON_LOAD},
               {"onDebugSkipOut", ON_DEBUG_SKIP_OUT}};
  std::string name;
  // Each present key overwrites its slot, and absent keys keep their handlers. onClickWait and
  // onClickWaitIn share one slot, and when both are given onClickWaitIn wins because it is read
  // later.
  for (const auto& key : kKeys) {
    if (luabind::rawString(state, 2, key.key, name)) m_handlers[key.slot] = name;
  }
  return true;
}

bool CLuaApi::restoreFontCache(lua_State* state) {
  std::string directory;
  if (!argString(state, 2, directory)) return false;
  // A cache that cannot be restored is logged by the cache; the game goes on without it.
  m_host.restoreFontCache(directory);
  return true;
}

// ---------------------------------------------------------------------------
// Surfaces

bool CLuaApi::surfaceCall(lua_State* state, int which) {
  std::string name;
  if (!argString(state, 2, name)) return false;
  CSurfaceManager* surfaces = m_host.surfaces();
  // Without a surface manager the call is accepted and does nothing.
  if (surfaces == nullptr) return true;
  // The manager keeps bound surfaces by name until they are released by name.
  if (which == 0) surfaces->bindSurface(name, false);
  if (which == 1) surfaces->bindSurface(name, true);
  if (which == 2) surfaces->cancel(name);
  return true;
}

bool CLuaApi::isLoadingSurface(lua_State* state) {
  CSurfaceManager* surfaces = m_host.surfaces();
  if (surfaces == nullptr) return false;
  std::string name;
  // With a name it asks about that surface, and without one whether anything loads. A non-string
  // argument is treated like no argument, and no manager answers false.
  return argString(state, 2, name) ? surfaces->isLoadingSurface(name) : surfaces->isLoading();
}

// ---------------------------------------------------------------------------
// Input

bool CLuaApi::keyQuestion(lua_State* state, int question, bool& answer) {
  double code = 0;
  if (!argNumber(state, 2, code)) return false;
  CVelmoraInput* input = m_host.input();
  answer = false;
  // Without input the answer is false, but the argument still counts as good.
  if (input == nullptr) return true;
  const int key = static_cast<int>(code);
  // The key code is truncated to int and passed unchecked. Questions 0 to 3 select push, down,
  // down edge and up edge, and any other value asks isDecide.
  switch (question) {
    case 0:
      answer = input->isPush(key);
      break;
    case 1:
      answer = input->isDown(key);
      break;
    case 2:
      answer = input->isDownEdge(key);
      break;
    case 3:
      answer = input->isUpEdge(key);
      break;
    default:
      answer = input->isDecide(key);
      break;
  }
  return true;
}

bool CLuaApi::overrideKey(lua_State* state) {
  if (!isTable(state, 2)) return false;
  double key = 0;
  double status = 0;
  const bool hasKey = luabind::rawNumber(state, 2, "key", key);
  const bool hasStatus = luabind::rawNumber(state, 2, "status", status);
  // The range 0 to 319 is checked before the input is looked up, so a bad key fails even when
  // there is no input.
  if (hasKey && (key < 0 || key > 319)) return false;
  CVelmoraInput* input = m_host.input();
  if (input == nullptr) return true;
  const int code = static_cast<int>(key);
  // Key with status overrides one key, and status alone overrides all keys. Key alone clears that
  // key's override, and an empty table clears every override.
  if (hasStatus) {
    if (hasKey) {
      input->overrideKey(code, static_cast<int>(status));
    } else {
      input->overrideAllKeys(static_cast<int>(status));
    }
  } else if (hasKey) {
    input->clearOverride(code);
  } else {
    input->clearAllOverrides();
  }
  return true;
}

// ---------------------------------------------------------------------------
// The desktop

bool CLuaApi::callShellExecute(lua_State* state) {
  if (!isTable(state, 2)) return false;
  std::string file;
  std::string option;
  bool block = false;
  luabind::rawString(state, 2, "file", file);
  luabind::rawString(state, 2, "option", option);
  luabind::rawBoolean(state, 2, "block", block);
  const int charset = m_host.charset();
  // File and option come from script text in the game charset and go to the system in UTF-8. block
  // stays false unless the table sets it.
  m_host.systemUi().shellExecute(velmora::convertEncoding(file, charset, EncodingUtf8),
                                 velmora::convertEncoding(option, charset, EncodingUtf8), block);
  return true;
}

bool CLuaApi::writeClipboard(lua_State* state) {
  if (!argString(state, 2, text)) return false;
  // The converted copy goes to the clipboard, while text keeps the script's original string.
  m_host.systemUi().writeClipboard(velmora::convertEncoding(text, m_host.charset(), EncodingUtf8));
  return true;
}

// ---------------------------------------------------------------------------
// The method bodies

namespace {

using Body = int (*)(lua_State* state, CLuaApi& api);

template <Body body>
int bind(lua_State* state, void* context) {
  // context is the CLuaApi passed to registerMethods in registerLuaApi, so the API must outlive
  // the registered methods.
  return body(state, *static_cast<CLuaApi*>(context));
}

int badArgument(lua_State* state, CLuaApi& api, const char* message, int results) {
  api.lua().luaLogMessage(1, message);
  // One nil is pushed per declared result, so a failed call still returns the count the caller
  // expects; convertEncoding yields a single nil.
  for (int i = 0; i < results; ++i) lua_pushnil(state);
  return results;
}

int pushText(lua_State* state, CLuaApi& api) {
  // lua_pushlstring takes the size, so text with embedded zero bytes is pushed whole.
  lua_pushlstring(state, api.text.data(), api.text.size());
  return 1;
}

int includeMethod(lua_State* state, CLuaApi& api) {
  api.include(state);
  return 0;
}

int debugMethod(lua_State* state, CLuaApi& api) {
  return api.debug(state) ? 0 : badArgument(state, api, "debugの引数が不正です", 0);
}

int debugSkipMethod(lua_State* state, CLuaApi& api) {
  return api.debugSkip(state) ? 0 : badArgument(state, api, "debugSkipの引数が不正です", 0);
}

int setHttpResponseMethod(lua_State* state, CLuaApi& api) {
  return api.setHttpResponse(state) ? 0 : badArgument(state, api, "setHttpResponseの引数が不正です", 0);
}

int nowMethod(lua_State* state, CLuaApi&) {
  // The millisecond clock is masked to 31 bits so the value stays non-negative. It wraps to 0
  // after 2147483647 ms, about 24.8 days.
  lua_pushnumber(state, platform::milliseconds() & 0x7FFFFFFFu);
  return 1;
}

int randomMethod(lua_State* state, CLuaApi& api) {
  // The generator's 32-bit output modulo 65536 gives 0 to 65535. 2^32 is a multiple of 65536, so
  // each value is equally likely.
  lua_pushnumber(state, api.host().randomGenerator()() % 65536u);
  return 1;
}

int convertEncodingMethod(lua_State* state, CLuaApi& api) {
  if (!api.convertEncoding(state)) return badArgument(state, api, "convertEncodingの引数が不正です", 1);
  return pushText(state, api);
}

int fileMethod(lua_State* state, CLuaApi& api) {
  bool found = false;
  if (!api.readFile(state, found)) return badArgument(state, api, "fileの引数が不正です", 1);
  // A readable argument naming a missing file gets its own message, yet still returns nil.
  if (!found) return badArgument(state, api, "指定されたファイルが見つかりません", 1);
  return pushText(state, api);
}

int isFileExistsMethod(lua_State* state, CLuaApi& api) {
  bool exists = false;
  if (!api.isFileExists(state, exists)) return badArgument(state, api, "isFileExistsの引数が不正です", 1);
  lua_pushboolean(state, exists);
  return 1;
}

int setMagicPathMethod(lua_State* state, CLuaApi& api) {
  return api.setMagicPath(state) ? 0 : badArgument(state, api, "setMagicPathの引数が不正です", 0);
}

int tagMethod(lua_State* state, CLuaApi& api) {
  if (!api.buildTag(state)) return badArgument(state, api, "tagの引数が不正です", 0);
  // The built block runs at once here, whereas enqueueTag below queues it instead.
  api.runBuiltTag();
  return 0;
}

int enqueueTagMethod(lua_State* state, CLuaApi& api) {
  if (!api.buildTag(state)) return badArgument(state, api, "tagの引数が不正です", 0);
  api.enqueueBuiltTag();
  return 0;
}

int varMethod(lua_State* state, CLuaApi& api) {
  if (!api.var(state)) return badArgument(state, api, "varの引数が不正です", 1);
  return pushText(state, api);
}

int setTagFilterMethod(lua_State* state, CLuaApi& api) {
  if (!isTable(state, 2)) return badArgument(state, api, "setTagFilterの引数が不正です", 0);
  // Only the table type is checked here; CLua reads the table itself.
  api.lua().setTagFilter(state, 2);
  return 0;
}

int setEventFilterMethod(lua_State* state, CLuaApi& api) {
  if (!luabind::isFunction(state, 2)) return badArgument(state, api, "setEventFilterの引数が不正です", 0);
  api.lua().setEventFilter(state, 2);
  return 0;
}

int setLogFilterMethod(lua_State* state, CLuaApi& api) {
  if (!luabind::isFunction(state, 2)) return badArgument(state, api, "setLogFilterの引数が不正です", 0);
  api.lua().setLogFilter(state, 2);
  return 0;
}

int getScriptStatusMethod(lua_State* state, CLuaApi& api) {
  lua_pushnumber(state, api.host().scriptStatus());
  return 1;
}

int setScriptStatusMethod(lua_State* state, CLuaApi& api) {
  return api.setScriptStatus(state) ? 0 : badArgument(state, api, "setScriptStatusの引数が不正です", 0);
}

int getScriptWaitReasonMethod(lua_State* state, CLuaApi& api) {
  const CCaret& caret = api.host().caret();
  lua_newtable(state);
  // time is set only while caret.waitTime is set.
  if (caret.waitTime) luabind::setNumberField(state, "time", caret.waitDeadline);
  // Each registered wait names its source; text waits are the two text tweens, every
  // other source (sound, video...) answers with what it waits for.
  for (const CCaret::TWaitOn& wait : caret.waits) {
    if (wait.source == CCaret::kTextWait)
      luabind::setNumberField(state, wait.target == "second" ? "textClearTween" : "textTween", 1);
    else
      luabind::setStringField(state, wait.source.c_str(), wait.target);
  }
  return 1;
}

int getScriptStackMethod(lua_State* state, CLuaApi& api) {
  const std::deque<CCaret>& stack = api.host().callStack();
  // The result is an array with the call-stack frames in deque order at 1..n and the current caret
  // at n+1. With two saved frames, the current position sits at index 3.
  lua_createtable(state, static_cast<int>(stack.size()) + 1, 0);
  int position = 1;
  for (const CCaret& caret : stack) {
    luabind::pushCaretTable(state, caret);
    lua_rawseti(state, -2, position++);
  }
  luabind::pushCaretTable(state, api.host().caret());
  lua_rawseti(state, -2, position);
  return 1;
}

int setScriptStackMethod(lua_State* state, CLuaApi& api) {
  return api.setScriptStack(state) ? 0 : badArgument(state, api, "setScriptStackの引数が不正です", 0);
}

int getScriptBlockMethod(lua_State* state, CLuaApi& api) {
  const CScriptBlock* block = api.scriptBlock(state);
  if (block == nullptr) {
    // A bad or unknown block answers an empty table rather than nil, after scriptBlock has logged
    // why.
    lua_newtable(state);
  } else {
    luabind::pushBlockTable(state, *block);
  }
  return 1;
}

int restoreFontCacheMethod(lua_State* state, CLuaApi& api) {
  return api.restoreFontCache(state) ? 0 : badArgument(state, api, "loadFontCacheの引数が不正です", 0);
}

int setEventHandlerMethod(lua_State* state, CLuaApi& api) {
  return api.setEventHandler(state) ? 0 : badArgument(state, api, "setEventHandlerの引数が不正です", 0);
}

int bindSurfaceMethod(lua_State* state, CLuaApi& api) {
  return api.surfaceCall(state, 0) ? 0 : badArgument(state, api, "bindSurfaceの引数が不正です", 0);
}

int bindSurfaceAsyncMethod(lua_State* state, CLuaApi& api) {
  return api.surfaceCall(state, 1) ? 0 : badArgument(state, api, "bindSurfaceAsyncの引数が不正です", 0);
}

int unbindSurfaceMethod(lua_State* state, CLuaApi& api) {
  return api.surfaceCall(state, 2) ? 0 : badArgument(state, api, "unbindSurfaceの引数が不正です", 0);
}

int clearSurfaceLoadQueueMethod(lua_State*, CLuaApi& api) {
  if (CSurfaceManager* surfaces = api.host().surfaces()) surfaces->clearSurfaceLoadQueue();
  return 0;
}

int isLoadingSurfaceMethod(lua_State* state, CLuaApi& api) {
  lua_pushboolean(state, api.isLoadingSurface(state));
  return 1;
}

int loadPngCommentsMethod(lua_State* state, CLuaApi& api) {
  bool loaded = false;
  if (!api.loadPngComments(state, loaded))
    return badArgument(state, api, "loadPngCommentsの引数が不正です", 1);
  if (!loaded) {
    lua_pushnil(state);
    return 1;
  }
  lua_newtable(state);
  // Each map key becomes a table key, with its text as the value.
  for (const auto& comment : api.comments)
    luabind::setStringField(state, comment.first.c_str(), comment.second);
  return 1;
}

template <int question>
int keyMethod(lua_State* state, CLuaApi& api) {
  // The array is indexed by the template argument, which kMethods keeps in 0..4 to match
  // keyQuestion's cases.
  static const char* const kMessages[] = {"isPushの引数が不正です", "isDownの引数が不正です",
                                          "isDownEdgeの引数が不正です", "isUpEdgeの引数が不正です",
                                          "isDecideの引数が不正です"};
  bool answer = false;
  if (!api.keyQuestion(state, question, answer)) return badArgument(state, api, kMessages[question], 1);
  lua_pushboolean(state, answer);
  return 1;
}

int getMousePointMethod(lua_State* state, CLuaApi& api) {
  CVelmoraInput* input = api.host().input();
  // With no input, the point is a default-built TPoint.
  const TPoint<float> point = input != nullptr ? input->getMousePoint() : TPoint<float>();
  lua_createtable(state, 0, 2);
  luabind::setNumberField(state, "x", point.x);
  luabind::setNumberField(state, "y", point.y);
  return 1;
}

// Without input the engine has no touches, and the settings have nothing to set.
int getTouchCountMethod(lua_State* state, CLuaApi& api) {
  CVelmoraTouch* touch = api.host().touch();
  lua_pushnumber(state, touch != nullptr ? touch->getTouchCount() : 0);
  return 1;
}

// Game point of each contact: (client - offset) * scale, rounded to the nearest pixel.
int getTouchPointMethod(lua_State* state, CLuaApi& api) {
  CVelmoraTouch* touch = api.host().touch();
  CVelmoraInput* input = api.host().input();
  lua_newtable(state);
  // Both are needed, since touch gives the contacts and input the offset and scale. Without
  // either, the result is an empty table.
  if (touch == nullptr || input == nullptr) return 1;
  // Walks the contacts in place: no copy with a destructor may live across a Lua call.
  for (const auto& [id, contact] : touch->contacts()) {
    const TPoint<int> client = contact.current.point;
    // The table is keyed by contact id, so it need not be a sequence.
    lua_pushnumber(state, id);
    lua_createtable(state, 0, 2);
    luabind::setNumberField(state, "x",
                            std::floor((client.x - input->getOffsetX()) * input->getScale() + 0.5));
    luabind::setNumberField(state, "y",
                            std::floor((client.y - input->getOffsetY()) * input->getScale() + 0.5));
    lua_settable(state, -3);
  }
  return 1;
}

int setUseMultiTouchMethod(lua_State* state, CLuaApi& api) {
  // lua_type refuses numeric strings that lua_tonumber would accept, and the number is truncated
  // to int.
  if (lua_type(state, 2) != LUA_TNUMBER)
    return badArgument(state, api, "setUseMultiTouchの引数が不正です", 0);
  if (CVelmoraTouch* touch = api.host().touch())
    touch->setUseMultiTouch(static_cast<int>(lua_tonumber(state, 2)));
  return 0;
}

int setUseTouchHoldMethod(lua_State* state, CLuaApi& api) {
  if (lua_type(state, 2) != LUA_TBOOLEAN)
    return badArgument(state, api, "setUseTouchHoldの引数が不正です", 0);
  // Only a real boolean passes, and the setting is dropped when there is no touch device.
  if (CVelmoraTouch* touch = api.host().touch()) touch->setUseTouchHold(lua_toboolean(state, 2) != 0);
  return 0;
}

int setFlickSensitivityMethod(lua_State* state, CLuaApi& api) {
  if (lua_type(state, 2) != LUA_TNUMBER)
    return badArgument(state, api, "setFlickSensitivityの引数が不正です", 0);
  if (CVelmoraTouch* touch = api.host().touch())
    touch->setFlickSensitivity(static_cast<int>(lua_tonumber(state, 2)));
  return 0;
}

int overrideKeyMethod(lua_State* state, CLuaApi& api) {
  return api.overrideKey(state) ? 0 : badArgument(state, api, "overrideKeyの引数が不正です", 0);
}

int callShellExecuteMethod(lua_State* state, CLuaApi& api) {
  return api.callShellExecute(state) ? 0 : badArgument(state, api, "callShellExecuteの引数が不正です", 0);
}

int writeClipboardMethod(lua_State* state, CLuaApi& api) {
  return api.writeClipboard(state) ? 0 : badArgument(state, api, "writeClipboardの引数が不正です", 0);
}

int dumpMemoryStatusMethod(lua_State* state, CLuaApi& api) {
  // The method logs at level 2 and returns nil; nothing is measured.
  api.lua().luaLogMessage(2, "dumpMemoryStatusはVitaのみをサポートします");
  lua_pushnil(state);
  return 1;
}

// The methods in the order of the API table; minimum and maximum argument counts.
const CLua::TMethod kMethods[] = {
    {"include", bind<includeMethod>, 1, 1},
    {"debug", bind<debugMethod>, 1, 1},
    {"debugSkip", bind<debugSkipMethod>, 1, 1},
    {"setHttpResponse", bind<setHttpResponseMethod>, 1, 1},
    {"now", bind<nowMethod>, 0, 0},
    {"random", bind<randomMethod>, 0, 0},
    {"convertEncoding", bind<convertEncodingMethod>, 1, 1},
    {"file", bind<fileMethod>, 1, 1},
    {"isFileExists", bind<isFileExistsMethod>, 1, 1},
    {"setMagicPath", bind<setMagicPathMethod>, 1, 1},
    {"tag", bind<tagMethod>, 1, 1},
    {"enqueueTag", bind<enqueueTagMethod>, 1, 1},
    {"var", bind<varMethod>, 1, 1},
    {"setTagFilter", bind<setTagFilterMethod>, 1, 1},
    {"setEventFilter", bind<setEventFilterMethod>, 1, 1},
    {"setLogFilter", bind<setLogFilterMethod>, 1, 1},
    {"getScriptStatus", bind<getScriptStatusMethod>, 0, 0},
    {"setScriptStatus", bind<setScriptStatusMethod>, 1, 1},
    {"getScriptWaitReason", bind<getScriptWaitReasonMethod>, 0, 0},
    {"getScriptStack", bind<getScriptStackMethod>, 0, 0},
    {"setScriptStack", bind<setScriptStackMethod>, 1, 1},
    {"getScriptBlock", bind<getScriptBlockMethod>, 1, 1},
    {"restoreFontCache", bind<restoreFontCacheMethod>, 1, 1},
    {"setEventHandler", bind<setEventHandlerMethod>, 1, 1},
    {"bindSurface", bind<bindSurfaceMethod>, 1, 1},
    {"bindSurfaceAsync", bind<bindSurfaceAsyncMethod>, 1, 1},
    {"unbindSurface", bind<unbindSurfaceMethod>, 1, 1},
    {"clearSurfaceLoadQueue", bind<clearSurfaceLoadQueueMethod>, 0, 0},
    {"isLoadingSurface", bind<isLoadingSurfaceMethod>, 0, 1},
    {"loadPngComments", bind<loadPngCommentsMethod>, 1, 1},
    {"isPush", bind<keyMethod<0>>, 1, 1},
    {"isDown", bind<keyMethod<1>>, 1, 1},
    {"isDownEdge", bind<keyMethod<2>>, 1, 1},
    {"isUpEdge", bind<keyMethod<3>>, 1, 1},
    {"isDecide", bind<keyMethod<4>>, 1, 1},
    {"getMousePoint", bind<getMousePointMethod>, 0, 0},
    {"getTouchCount", bind<getTouchCountMethod>, 0, 0},
    {"getTouchPoint", bind<getTouchPointMethod>, 0, 0},
    {"setUseMultiTouch", bind<setUseMultiTouchMethod>, 1, 1},
    {"setUseTouchHold", bind<setUseTouchHoldMethod>, 1, 1},
    {"setFlickSensitivity", bind<setFlickSensitivityMethod>, 1, 1},
    {"overrideKey", bind<overrideKeyMethod>, 1, 1},
    {"callShellExecute", bind<callShellExecuteMethod>, 1, 1},
    {"writeClipboard", bind<writeClipboardMethod>, 1, 1},
    {"dumpMemoryStatus", bind<dumpMemoryStatusMethod>, 0, 0},
};

}  // namespace

void registerLuaApi(CLuaApi& api) {
  // The count comes from the array's size, so a new entry in kMethods is registered with no other
  // change. &api becomes the context that bind passes back.
  api.lua().registerMethods(kMethods, sizeof kMethods / sizeof kMethods[0], &api);
}

}  // namespace velmora
