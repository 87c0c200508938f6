/*
 * Converts both ways by recursion, with a depth counter passed down that ends runaway nesting. The
 * two public functions note the stack top first and restore it when a conversion throws, so the
 * helpers may throw with half-built tables still on the stack. After success a push leaves exactly
 * one new value and a read leaves the stack as it was.
 */
#include "bot/lua_json.h"

#include <cmath>
#include <string_view>

#include <lua.hpp>

namespace wz {

namespace {

// The outermost value has depth 0, so depths 0 to 32 pass and 33 throws. A table that contains
// itself ends here too.
constexpr int MAX_DEPTH = 32;

void push_value(lua_State* L, const json& v, int depth) {
  if (depth > MAX_DEPTH) throw LuaValueError("record nested too deeply");
  // Each open level keeps its table, and for objects also a key, on the stack while its children
  // are pushed, so every level reserves its own slots.
  lua_checkstack(L, 4);
  switch (v.type()) {
    case json::value_t::boolean:
      lua_pushboolean(L, v.get<bool>());
      break;
    case json::value_t::number_integer:
      lua_pushinteger(L, lua_Integer(v.get<int64_t>()));
      break;
    case json::value_t::number_unsigned:
      lua_pushinteger(L, lua_Integer(v.get<uint64_t>()));
      break;
    case json::value_t::number_float:
      lua_pushnumber(L, v.get<double>());
      break;
    case json::value_t::string: {
      const std::string& s = v.get_ref<const std::string&>();
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case json::value_t::array: {
      lua_createtable(L, int(v.size()), 0);
      lua_Integer i = 1;
      for (const json& e : v) {
        push_value(L, e, depth + 1);
        lua_rawseti(L, -2, i++);
      }
      break;
    }
    case json::value_t::object: {
      lua_createtable(L, 0, int(v.size()));
      for (auto it = v.begin(); it != v.end(); ++it) {
        lua_pushlstring(L, it.key().data(), it.key().size());
        push_value(L, it.value(), depth + 1);
        // A null member arrives here as nil, and storing nil leaves the key absent from the table.
        lua_rawset(L, -3);
      }
      break;
    }
    default:
      lua_pushnil(L);
  }
}

json table_to_json(lua_State* L, int index, int depth);

json value_to_json(lua_State* L, int index, int depth) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
      return nullptr;
    case LUA_TBOOLEAN:
      return bool(lua_toboolean(L, index));
    case LUA_TNUMBER:
      // The Lua subtype is kept: 3 becomes a JSON integer, 3.0 a real.
      if (lua_isinteger(L, index)) return int64_t(lua_tointeger(L, index));
      {
        const double d = lua_tonumber(L, index);
        if (!std::isfinite(d)) throw LuaValueError("a number that is not finite");
        return d;
      }
    case LUA_TSTRING: {
      size_t len = 0;
      const char* s = lua_tolstring(L, index, &len);
      // The explicit length keeps zero bytes inside the string.
      return std::string(s, len);
    }
    case LUA_TTABLE:
      return table_to_json(L, index, depth);
    default:
      throw LuaValueError(std::string("a ") + lua_typename(L, lua_type(L, index)) +
                          " cannot travel in a record");
  }
}

json table_to_json(lua_State* L, int index, int depth) {
  if (depth > MAX_DEPTH) throw LuaValueError("table nested too deeply (or a cycle)");
  // Callers pass -1, which would point at something else once the loops push keys.
  index = lua_absindex(L, index);
  lua_checkstack(L, 4);
  // First pass: is it a sequence 1..n?
  lua_Integer count = 0, max_key = 0;
  bool sequence = true;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    ++count;
    if (lua_type(L, -2) == LUA_TNUMBER && lua_isinteger(L, -2) && lua_tointeger(L, -2) >= 1) {
      if (lua_tointeger(L, -2) > max_key) max_key = lua_tointeger(L, -2);
    } else {
      sequence = false;
    }
    // Only the value is popped; lua_next needs the key to find the next pair.
    lua_pop(L, 1);
  }
  // An empty JSON array therefore comes back from Lua as an empty object.
  if (count == 0) return json::object();
  // Keys are distinct, so with all of them integers from 1 up, equality means no gaps. Keys 1, 2,
  // 4 give count 3 and max_key 4, and the object pass below then refuses them.
  if (sequence && max_key == count) {
    json out = json::array();
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_rawgeti(L, index, i);
      out.push_back(value_to_json(L, -1, depth + 1));
      lua_pop(L, 1);
    }
    return out;
  }
  json out = json::object();
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // The type is tested before lua_tolstring, which would turn a number key into a string in
    // place and confuse lua_next.
    if (lua_type(L, -2) != LUA_TSTRING) {
      lua_pop(L, 2);
      throw LuaValueError("a record table mixes text keys with other keys");
    }
    size_t len = 0;
    const char* k = lua_tolstring(L, -2, &len);
    std::string key(k, len);
    json v = value_to_json(L, -1, depth + 1);
    out[key] = std::move(v);
    lua_pop(L, 1);
  }
  return out;
}

}  // namespace

void push_json(lua_State* L, const json& value) {
  const int top = lua_gettop(L);
  try {
    push_value(L, value, 0);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
}

json lua_to_json(lua_State* L, int index) {
  const int top = lua_gettop(L);
  index = lua_absindex(L, index);
  try {
    return value_to_json(L, index, 0);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
}

}  // namespace wz
