// The thin binding over the Lua C API that the API object's methods are written with.
// Readers (arg*, raw*) never raise a Lua error: they use raw access and no allocation,
// so C++ objects may live in the frames that call them. Pushers may raise (only when
// Lua runs out of memory) and are called where no C++ object with a destructor is alive.
#pragma once

#include <cstddef>
#include <string>

#include "core/CScriptParameters.h"

struct lua_State;

namespace velmora {

class CScriptBlock;
class CCaret;

namespace luabind {

// The string at index (strings only, numbers are not converted); false otherwise.
bool argString(lua_State* state, int index, std::string& out);
bool argNumber(lua_State* state, int index, double& out);
bool argBoolean(lua_State* state, int index, bool& out);
bool isTable(lua_State* state, int index);
bool isFunction(lua_State* state, int index);

// Raw field reads of the table at index (no metamethods); false when the field is
// absent or of another type.
bool rawString(lua_State* state, int table, const char* key, std::string& out);
bool rawNumber(lua_State* state, int table, const char* key, double& out);
bool rawBoolean(lua_State* state, int table, const char* key, bool& out);
bool rawIndexString(lua_State* state, int table, int key, std::string& out);

// The block built from the value at index: a string names a block without parameters;
// a table gives its element 1 as the name and its string-keyed strings and numbers as
// parameters (numbers through a single-precision float, rounded down). False for any
// other value. file and line become the block's origin.
bool blockFromValue(lua_State* state, int index, const std::string& file, int line, CScriptBlock& out);
// The decimal text a number parameter becomes.
std::string numberParameter(double value);

void pushString(lua_State* state, const std::string& text);
// name to value, all strings.
void pushParameterTable(lua_State* state, const CScriptParameters& parameters);
// "command", "line", "parameter".
void pushBlockTable(lua_State* state, const CScriptBlock& block);
// "file", "index", "reservedCommands".
void pushCaretTable(lua_State* state, const CCaret& caret);
// Sets field key of the table on top of the stack.
void setNumberField(lua_State* state, const char* key, double value);
void setStringField(lua_State* state, const char* key, const std::string& value);

}  // namespace luabind
}  // namespace velmora
