// The "pluto" table offered to scripts: persist turns a Lua value into a string and
// unpersist turns the string back, keeping shared references and cycles. Persisted
// are nil, booleans, numbers, strings, tables (with their metatables) and Lua functions
// without upvalues (as bytecode); a table of permanents maps values that cannot be
// persisted (C functions, userdata) to keys, as persist(permanents, value) and
// unpersist(permanents-by-key, text). The format: "VLPL", a version byte, one value.
// Values are a tag byte and their data; every table and function gets the next
// reference number when it is first written, and a repeat is written as that number.
// Everything here runs inside Lua and is plain C: errors are Lua errors, and the output
// buffer is a userdata whose __gc frees it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

namespace velmora {

namespace {

// Only the four letters are written and checked; the terminating zero is never part of the data.
const char kSignature[] = "VLPL";
// unpersist refuses any other version byte.
const unsigned char kVersion = 1;
// Nesting deeper than this is refused instead of exhausting the C stack.
const int kMaxDepth = 1000;

// Tag values count up from 0 in this order, so reordering them would make existing persisted
// strings read as other types. TAG_NIL also marks the end of a table's pairs.
enum Tag : unsigned char {
  TAG_NIL,
  TAG_FALSE,
  TAG_TRUE,
  TAG_NUMBER,
  TAG_STRING,
  TAG_TABLE,
  TAG_REFERENCE,
  TAG_FUNCTION,
  TAG_PERMANENT
};

// Kept inside a Lua userdata, so that when a Lua error aborts persist, the collector still frees
// data through __gc.
struct Buffer {
  char* data;
  std::size_t size;
  std::size_t capacity;
};

// The fields are reset, so a second call frees nothing; the pointer is null by then.
int freeBuffer(lua_State* state) {
  auto* buffer = static_cast<Buffer*>(lua_touserdata(state, 1));
  std::free(buffer->data);
  buffer->data = nullptr;
  buffer->size = buffer->capacity = 0;
  return 0;
}

// false when memory runs out (the caller raises the error).
bool append(Buffer* buffer, const void* bytes, std::size_t size) {
  // Capacity starts at 256 and doubles until the bytes fit. For example, 300 bytes into an empty
  // buffer grow it to 512. A doubling that would overflow reports failure instead.
  if (buffer->capacity - buffer->size < size) {
    std::size_t capacity = buffer->capacity == 0 ? 256 : buffer->capacity;
    while (capacity - buffer->size < size) {
      if (capacity > SIZE_MAX / 2) return false;
      capacity *= 2;
    }
    // When realloc fails, the old block stays with the buffer and __gc still frees it.
    char* grown = static_cast<char*>(std::realloc(buffer->data, capacity));
    if (grown == nullptr) return false;
    buffer->data = grown;
    buffer->capacity = capacity;
  }
  std::memcpy(buffer->data + buffer->size, bytes, size);
  buffer->size += size;
  return true;
}

struct Writer {
  lua_State* state;
  Buffer* buffer;
  int permanents;  // stack index, 0 when none
  int references;  // stack index: value -> number
  // References are numbered from 1 in the order values are first met; the reader numbers them the
  // same way.
  double nextReference;
  // The current nesting of persistValue calls, checked against kMaxDepth.
  int depth;
};

void put(Writer& writer, const void* bytes, std::size_t size) {
  // luaL_error does not return: the whole persist call ends with a Lua error.
  if (!append(writer.buffer, bytes, size)) luaL_error(writer.state, "pluto.persist: out of memory");
}

void putByte(Writer& writer, unsigned char byte) {
  put(writer, &byte, 1);
}

// The size is written as four bytes, low byte first, whatever the host. For example, 300 is
// written as 2C 01 00 00.
void putSize(Writer& writer, std::size_t size) {
  if (size > UINT32_MAX) luaL_error(writer.state, "pluto.persist: string too long");
  const unsigned char bytes[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                  static_cast<unsigned char>(size >> 16),
                                  static_cast<unsigned char>(size >> 24)};
  put(writer, bytes, 4);
}

// lua_dump's writer: a nonzero result stops the dump and becomes lua_dump's result.
int dumpWriter(lua_State*, const void* bytes, std::size_t size, void* data) {
  return append(static_cast<Buffer*>(data), bytes, size) ? 0 : 1;
}

void persistValue(Writer& writer, int index);

// Writes the permanent's key, or the reference of a value already written; true then.
bool persistKnown(Writer& writer, int index) {
  lua_State* state = writer.state;
  // Permanents are checked before references, so a permanent is written by its key each time and
  // never as a reference number.
  if (writer.permanents != 0) {
    lua_pushvalue(state, index);
    lua_rawget(state, writer.permanents);
    if (!lua_isnil(state, -1)) {
      putByte(writer, TAG_PERMANENT);
      // The key found in the permanents table is persisted as an ordinary value, a string for
      // example.
      persistValue(writer, lua_gettop(state));
      lua_pop(state, 1);
      return true;
    }
    lua_pop(state, 1);
  }
  lua_pushvalue(state, index);
  lua_rawget(state, writer.references);
  if (lua_isnumber(state, -1)) {
    const double reference = lua_tonumber(state, -1);
    lua_pop(state, 1);
    putByte(writer, TAG_REFERENCE);
    // The number is copied as a raw double, in the host's byte layout, as numbers are.
    put(writer, &reference, sizeof reference);
    return true;
  }
  lua_pop(state, 1);
  // The value is numbered before its contents are written. A cycle back to it, such as t.self = t,
  // then becomes a reference instead of endless recursion.
  lua_pushvalue(state, index);
  lua_pushnumber(state, writer.nextReference++);
  lua_rawset(state, writer.references);
  return false;
}

void persistTable(Writer& writer, int index) {
  lua_State* state = writer.state;
  putByte(writer, TAG_TABLE);
  lua_pushnil(state);
  // After each lua_next the key is at top-1 and the value at the top. Both stay pushed while they
  // are written, and only the value is popped.
  while (lua_next(state, index) != 0) {
    persistValue(writer, lua_gettop(state) - 1);
    persistValue(writer, lua_gettop(state));
    lua_pop(state, 1);
  }
  putByte(writer, TAG_NIL);  // keys are never nil: the end of the pairs
  // The metatable is an ordinary value, so a metatable shared by several tables is written in full
  // once and as a reference after that.
  if (lua_getmetatable(state, index)) {
    persistValue(writer, lua_gettop(state));
    lua_pop(state, 1);
  } else {
    putByte(writer, TAG_NIL);
  }
}

void persistFunction(Writer& writer, int index) {
  lua_State* state = writer.state;
  // A C function gets here only when it is not in the permanents table.
  if (lua_iscfunction(state, index)) luaL_error(state, "pluto.persist: a C function can only be a permanent");
  // lua_getupvalue pushes the first upvalue if there is one. It is popped before the error is
  // raised.
  if (lua_getupvalue(state, index, 1) != nullptr) {
    lua_pop(state, 1);
    luaL_error(state, "pluto.persist: functions with upvalues cannot be persisted");
  }
  putByte(writer, TAG_FUNCTION);
  // The chunk's length is not known until lua_dump ends, so four placeholder bytes are reserved
  // here and filled in below.
  const std::size_t sizeAt = writer.buffer->size;
  putSize(writer, 0);
  lua_pushvalue(state, index);
  // lua_dump dumps the function on top of the stack and writes straight into the buffer through
  // dumpWriter.
  if (lua_dump(state, dumpWriter, writer.buffer) != 0) luaL_error(state, "pluto.persist: out of memory");
  lua_pop(state, 1);
  // Counts only the dumped bytes, leaving out the four placeholder bytes.
  const std::size_t size = writer.buffer->size - sizeAt - 4;
  if (size > UINT32_MAX) luaL_error(state, "pluto.persist: function too large");
  for (int i = 0; i < 4; ++i) writer.buffer->data[sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

void persistValue(Writer& writer, int index) {
  lua_State* state = writer.state;
  if (++writer.depth > kMaxDepth) luaL_error(state, "pluto.persist: nesting deeper than %d", kMaxDepth);
  // Each level pushes a few values; luaL_checkstack raises an error if the stack cannot grow.
  luaL_checkstack(state, 8, "pluto.persist");
  switch (lua_type(state, index)) {
    case LUA_TNIL:
      putByte(writer, TAG_NIL);
      break;
    case LUA_TBOOLEAN:
      putByte(writer, lua_toboolean(state, index) ? TAG_TRUE : TAG_FALSE);
      break;
    case LUA_TNUMBER: {
      const double number = lua_tonumber(state, index);
      putByte(writer, TAG_NUMBER);
      put(writer, &number, sizeof number);
      break;
    }
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(state, index, &size);
      putByte(writer, TAG_STRING);
      putSize(writer, size);
      put(writer, text, size);
      break;
    }
    case LUA_TTABLE:
      if (!persistKnown(writer, index)) persistTable(writer, index);
      break;
    case LUA_TFUNCTION:
      if (!persistKnown(writer, index)) persistFunction(writer, index);
      break;
    // Userdata, threads and light userdata can only be written as permanents.
    default:
      if (!persistKnown(writer, index))
        luaL_error(state, "pluto.persist: a %s can only be a permanent", luaL_typename(state, index));
      break;
  }
  --writer.depth;
}

// persist([permanents,] value): the value as a string.
int persist(lua_State* state) {
  const int arguments = lua_gettop(state);
  if (arguments < 1 || arguments > 2)
    return luaL_error(state, "pluto.persist: expects ([permanents,] value)");
  // With a single argument, a nil is inserted at 1, so the value is always at index 2 and
  // persist(v) behaves like persist(nil, v).
  if (arguments == 1) lua_pushnil(state), lua_insert(state, 1);
  if (!lua_isnil(state, 1)) luaL_checktype(state, 1, LUA_TTABLE);
  // The buffer ends up at index 3 and the references table at 4, once the metatable has been set
  // and popped.
  auto* buffer = static_cast<Buffer*>(lua_newuserdata(state, sizeof(Buffer)));
  buffer->data = nullptr;
  buffer->size = buffer->capacity = 0;
  lua_newtable(state);
  lua_pushcfunction(state, freeBuffer);
  lua_setfield(state, -2, "__gc");
  lua_setmetatable(state, -2);
  lua_newtable(state);  // references
  Writer writer{state, buffer, lua_isnil(state, 1) ? 0 : 1, lua_gettop(state), 1, 0};
  put(writer, kSignature, 4);
  putByte(writer, kVersion);
  persistValue(writer, 2);
  // The bytes are copied into a Lua string, which is returned from the top. The buffer userdata is
  // left for the collector.
  lua_pushlstring(state, buffer->data, buffer->size);
  return 1;
}

struct Reader {
  lua_State* state;
  const unsigned char* data;
  std::size_t size;
  std::size_t position;
  int permanents;
  // The reverse of the writer's table: reference number to value.
  int references;  // stack index: number -> value
  double nextReference;
  int depth;
};

void malformed(Reader& reader) {
  // luaL_error does not return, so code after a call to malformed never runs with bad data.
  luaL_error(reader.state, "pluto.unpersist: the data is truncated or malformed");
}

const unsigned char* take(Reader& reader, std::size_t size) {
  // Compares against the bytes that remain instead of adding to position, so a huge length read
  // from corrupt data cannot wrap around.
  if (reader.size - reader.position < size) malformed(reader);
  const unsigned char* at = reader.data + reader.position;
  reader.position += size;
  return at;
}

std::size_t takeSize(Reader& reader) {
  const unsigned char* bytes = take(reader, 4);
  // The reverse of putSize: four bytes, low byte first.
  return static_cast<std::size_t>(bytes[0]) | static_cast<std::size_t>(bytes[1]) << 8 |
         static_cast<std::size_t>(bytes[2]) << 16 | static_cast<std::size_t>(bytes[3]) << 24;
}

double takeNumber(Reader& reader) {
  double number = 0;
  // Copied out with memcpy because the bytes may not be aligned for a double.
  std::memcpy(&number, take(reader, sizeof number), sizeof number);
  return number;
}

// Numbers the value on top and leaves it there. It is called when a value is first met, as
// persistKnown does, so both sides give the same numbers.
void remember(Reader& reader) {
  lua_pushnumber(reader.state, reader.nextReference++);
  lua_pushvalue(reader.state, -2);
  lua_rawset(reader.state, reader.references);
}

void readValue(Reader& reader);

void readTable(Reader& reader) {
  lua_State* state = reader.state;
  lua_newtable(state);
  // The table is numbered before its pairs are read, so a reference to itself inside it resolves.
  remember(reader);
  const int table = lua_gettop(state);
  for (;;) {
    readValue(reader);
    // A nil key ends the pairs, mirroring the TAG_NIL that persistTable writes.
    if (lua_isnil(state, -1)) {
      lua_pop(state, 1);
      break;
    }
    // A NaN key, the one number that differs from itself, cannot be stored in a table, so it is
    // treated as malformed data.
    if (lua_type(state, -1) == LUA_TNUMBER && lua_tonumber(state, -1) != lua_tonumber(state, -1))
      malformed(reader);
    readValue(reader);
    lua_rawset(state, table);
  }
  // After the pairs comes either a metatable or nil; anything else is malformed.
  readValue(reader);
  if (lua_istable(state, -1)) {
    lua_setmetatable(state, table);
  } else if (lua_isnil(state, -1)) {
    lua_pop(state, 1);
  } else {
    malformed(reader);
  }
}

void readFunction(Reader& reader) {
  const std::size_t size = takeSize(reader);
  const unsigned char* code = take(reader, size);
  // A chunk that does not load raises the loader's own error message.
  if (luaL_loadbuffer(reader.state, reinterpret_cast<const char*>(code), size, "=pluto") != 0)
    lua_error(reader.state);
  // A function holds no nested values, so numbering it after it loads matches the order in which
  // the writer numbered it.
  remember(reader);
}

void readValue(Reader& reader) {
  lua_State* state = reader.state;
  if (++reader.depth > kMaxDepth) luaL_error(state, "pluto.unpersist: nesting deeper than %d", kMaxDepth);
  luaL_checkstack(state, 8, "pluto.unpersist");
  switch (*take(reader, 1)) {
    case TAG_NIL:
      lua_pushnil(state);
      break;
    case TAG_FALSE:
      lua_pushboolean(state, 0);
      break;
    case TAG_TRUE:
      lua_pushboolean(state, 1);
      break;
    case TAG_NUMBER:
      lua_pushnumber(state, takeNumber(reader));
      break;
    case TAG_STRING: {
      const std::size_t size = takeSize(reader);
      lua_pushlstring(state, reinterpret_cast<const char*>(take(reader, size)), size);
      break;
    }
    case TAG_TABLE:
      readTable(reader);
      break;
    case TAG_REFERENCE:
      // A number that has not been assigned yet reads as nil and is rejected as malformed.
      lua_pushnumber(state, takeNumber(reader));
      lua_rawget(state, reader.references);
      if (lua_isnil(state, -1)) malformed(reader);
      break;
    case TAG_FUNCTION:
      readFunction(reader);
      break;
    case TAG_PERMANENT:
      if (reader.permanents == 0) luaL_error(state, "pluto.unpersist: the data needs a table of permanents");
      readValue(reader);
      // The key read above is replaced by permanents[key]; a key that is missing there gives nil
      // without an error.
      lua_rawget(state, reader.permanents);
      break;
    default:
      malformed(reader);
  }
  --reader.depth;
}

// unpersist([permanents,] text): the value persisted in text.
int unpersist(lua_State* state) {
  const int arguments = lua_gettop(state);
  if (arguments < 1 || arguments > 2)
    return luaL_error(state, "pluto.unpersist: expects ([permanents,] text)");
  // Arguments are shifted as in persist, so the text is always at index 2.
  if (arguments == 1) lua_pushnil(state), lua_insert(state, 1);
  if (!lua_isnil(state, 1)) luaL_checktype(state, 1, LUA_TTABLE);
  std::size_t size = 0;
  const char* text = luaL_checklstring(state, 2, &size);
  // The references table is at index 3.
  lua_newtable(state);  // references
  Reader reader{state,
                reinterpret_cast<const unsigned char*>(text),
                size,
                0,
                lua_isnil(state, 1) ? 0 : 1,
                lua_gettop(state),
                1,
                0};
  // The signature and version are checked first. Input shorter than five bytes, including the
  // empty string, fails in take.
  if (std::memcmp(take(reader, 4), kSignature, 4) != 0 || *take(reader, 1) != kVersion) malformed(reader);
  readValue(reader);
  // Bytes left over after the single value are malformed.
  if (reader.position != reader.size) malformed(reader);
  return 1;
}

}  // namespace

void openPluto(lua_State* state) {
  static const luaL_Reg functions[] = {{"persist", persist}, {"unpersist", unpersist}, {nullptr, nullptr}};
  // luaL_register creates or fills the global table pluto and leaves it on the stack, so it is
  // popped.
  luaL_register(state, "pluto", functions);
  lua_pop(state, 1);
}

}  // namespace velmora
