// Argument readers and table pushers of the Lua binding.
#include "script/LuaBinding.h"

#include <cmath>
#include <cstring>
#include <lua.hpp>

#include "script/CCaret.h"
#include "script/CScriptBlock.h"

namespace velmora::luabind {

// Only real strings pass: a number is refused instead of being converted, because lua_tolstring
// would rewrite the stack slot in place. The length is taken as well, so embedded zero bytes
// survive, and out stays untouched on false.
bool argString(lua_State* state, int index, std::string& out) {
  if (lua_type(state, index) != LUA_TSTRING) return false;
  std::size_t size = 0;
  const char* text = lua_tolstring(state, index, &size);
  out.assign(text, size);
  return true;
}

// A numeric string such as "3" gives false here, so callers see only values that are numbers in
// Lua; out stays untouched on false.
bool argNumber(lua_State* state, int index, double& out) {
  if (lua_type(state, index) != LUA_TNUMBER) return false;
  out = lua_tonumber(state, index);
  return true;
}

// This is a type test, not a truth test: nil and every other non-boolean give false.
bool argBoolean(lua_State* state, int index, bool& out) {
  if (lua_type(state, index) != LUA_TBOOLEAN) return false;
  out = lua_toboolean(state, index) != 0;
  return true;
}

bool isTable(lua_State* state, int index) {
  return lua_type(state, index) == LUA_TTABLE;
}

bool isFunction(lua_State* state, int index) {
  return lua_type(state, index) == LUA_TFUNCTION;
}

namespace {

// Pushes the raw field (nil when absent); the caller pops it. The table is scanned
// instead of indexed with a pushed key, because pushing a key may allocate and so raise;
// argument tables are small.
void rawField(lua_State* state, int table, const char* key) {
  // The relative index is made absolute before anything is pushed, because the key pushed next
  // would shift it. For example, table -1 with top 4 becomes 4.
  const int absolute = table > 0 ? table : lua_gettop(state) + table + 1;
  const std::size_t keySize = std::strlen(key);
  lua_pushnil(state);
  // lua_next leaves the key at -2 and the value at -1. When the traversal is over, it pops the key
  // and pushes nothing.
  while (lua_next(state, absolute) != 0) {
    if (lua_type(state, -2) == LUA_TSTRING) {
      std::size_t size = 0;
      const char* name = lua_tolstring(state, -2, &size);
      if (size == keySize && std::memcmp(name, key, size) == 0) {
        // One value stays pushed whether or not the field is found, so callers always pop exactly
        // one.
        lua_remove(state, -2);  // leaves the value
        return;
      }
    }
    // Pops the value but keeps the key, which lua_next needs to find the following pair.
    lua_pop(state, 1);
  }
  // The traversal has ended with the stack back at its starting height, so nil stands for the
  // absent field.
  lua_pushnil(state);
}

}  // namespace

// found is also false when the field exists with another type, such as key = 5 read as a string.
bool rawString(lua_State* state, int table, const char* key, std::string& out) {
  rawField(state, table, key);
  const bool found = argString(state, -1, out);
  lua_pop(state, 1);
  return found;
}

bool rawNumber(lua_State* state, int table, const char* key, double& out) {
  rawField(state, table, key);
  const bool found = argNumber(state, -1, out);
  lua_pop(state, 1);
  return found;
}

bool rawBoolean(lua_State* state, int table, const char* key, bool& out) {
  rawField(state, table, key);
  const bool found = argBoolean(state, -1, out);
  lua_pop(state, 1);
  return found;
}

// Used for element 1 of argument tables. In {"jump", file = "a"} it reads "jump".
bool rawIndexString(lua_State* state, int table, int key, std::string& out) {
  lua_rawgeti(state, table, key);
  const bool found = argString(state, -1, out);
  lua_pop(state, 1);
  return found;
}

// Worked through the steps: 3.7 becomes 3, and -0.5 becomes -1. 16777217 is not exact in a float,
// so it comes out as 16777216.
std::string numberParameter(double value) {
  // Parameters are kept as the single-precision value rounded down, as scripts have
  // always seen them (integers past 2^24 may change).
  const double rounded = std::floor(static_cast<double>(static_cast<float>(value)));
  // Infinity and NaN become "0".
  if (!std::isfinite(rounded)) return "0";
  // This keeps the cast to long long inside its range, whose limit is about 9.22e18.
  if (rounded >= 9.2e18 || rounded <= -9.2e18) return "0";
  return std::to_string(static_cast<long long>(rounded));
}

bool blockFromValue(lua_State* state, int index, const std::string& file, int line, CScriptBlock& out) {
  const int type = lua_type(state, index);
  if (type != LUA_TSTRING && type != LUA_TTABLE) return false;
  // out is rebuilt from scratch, so no name or parameters from an earlier use remain. The name
  // stays empty until it is set.
  out = CScriptBlock(std::string(), line);
  out.setFile(file);
  std::string text;
  // A plain string is only the name. For example, "stop" gives block stop with no parameters.
  if (type == LUA_TSTRING) {
    argString(state, index, text);
    out.setName(text);
    return true;
  }
  // Made absolute because lua_rawgeti and the traversal push values above the table.
  const int table = index > 0 ? index : lua_gettop(state) + index + 1;
  // Element 1 has a number key, so the loop below never takes it as a parameter. Without a string
  // there, the name stays empty and the call still returns true.
  if (rawIndexString(state, table, 1, text)) out.setName(text);
  lua_pushnil(state);
  while (lua_next(state, table) != 0) {
    // Only string keys are parameters; lua_tolstring would convert a number key in place
    // and break the traversal, so the key's type is tested first.
    if (lua_type(state, -2) == LUA_TSTRING) {
      std::string name;
      argString(state, -2, name);
      double number = 0;
      // Booleans, tables and other values are skipped silently. For example, {"wait", time = 1.5}
      // gives time "1".
      if (argString(state, -1, text)) {
        out.set(name, text);
      } else if (argNumber(state, -1, number)) {
        out.set(name, numberParameter(number));
      }
    }
    // Pops the value and keeps the key for lua_next.
    lua_pop(state, 1);
  }
  return true;
}

void pushString(lua_State* state, const std::string& text) {
  // The explicit length keeps embedded zero bytes.
  lua_pushlstring(state, text.data(), text.size());
}

void setNumberField(lua_State* state, const char* key, double value) {
  // The table has to be on top before the call; after the push it sits at -2, where lua_setfield
  // takes it.
  lua_pushnumber(state, value);
  lua_setfield(state, -2, key);
}

void setStringField(lua_State* state, const char* key, const std::string& value) {
  pushString(state, value);
  lua_setfield(state, -2, key);
}

void pushParameterTable(lua_State* state, const CScriptParameters& parameters) {
  // The hash part is sized to the parameter count. Each lua_rawset pops the key and value and
  // leaves the table on top.
  lua_createtable(state, 0, static_cast<int>(parameters.size()));
  for (const auto& entry : parameters) {
    pushString(state, entry.first);
    pushString(state, entry.second);
    lua_rawset(state, -3);
  }
}

void pushBlockTable(lua_State* state, const CScriptBlock& block) {
  // Result shape: {command = name, line = number, parameter = {name = value, ...}}.
  lua_createtable(state, 0, 3);
  setStringField(state, "command", block.name());
  setNumberField(state, "line", block.line());
  pushParameterTable(state, block.parameters());
  lua_setfield(state, -2, "parameter");
}

void pushCaretTable(lua_State* state, const CCaret& caret) {
  lua_createtable(state, 0, 3);
  setStringField(state, "file", caret.file);
  setNumberField(state, "index", caret.index);
  // reservedCommands is an array numbered from 1, in the order of caret.injected.
  lua_createtable(state, static_cast<int>(caret.injected.size()), 0);
  int position = 1;
  for (const CScriptBlock& block : caret.injected) {
    pushBlockTable(state, block);
    // Pops the block table into the array, which is again at -1 for the next block.
    lua_rawseti(state, -2, position++);
  }
  // The array is on top and the caret table is just below it, as lua_setfield expects.
  lua_setfield(state, -2, "reservedCommands");
}

}  // namespace velmora::luabind
