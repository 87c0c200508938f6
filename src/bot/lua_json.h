#pragma once
// Records between the bot script and the wire: JSON values become Lua tables (objects with text
// keys, arrays as sequences from 1) and back. A table that cannot be a record is refused with a
// LuaValueError, which the host turns into a script error after its own objects are gone.
#include <stdexcept>
#include <string>

#include "core/record.h"

struct lua_State;

namespace wz {

struct LuaValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Pushes the value; null becomes nil (inside arrays too, which leaves a hole).
void push_json(lua_State* L, const json& value);
// The value at stack index `index`: nil -> null, booleans, integers, reals, strings, tables. A
// table whose keys are exactly 1..n is an array, an empty table an empty object, anything else
// must have text keys. Functions, userdata, cycles and non-finite reals are refused.
json lua_to_json(lua_State* L, int index);

}  // namespace wz
