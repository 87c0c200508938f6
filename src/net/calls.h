#pragma once
// The remote-call table: every call between client and server, defined once with its direction,
// its arguments and their wire types, and how it is delivered. The encoder, the decoder, the
// server's dispatch and the client's typed senders all read this table.
#include <cstdint>
#include <span>
#include <string_view>

namespace wz {

enum class CallId : uint8_t {
  c_join,
  c_login,
  c_play,
  c_delete_hero,
  c_move,
  c_skill,
  c_interact,
  c_respawn,
  c_equip,
  c_unequip,
  c_sell,
  c_socket,
  c_fuse,
  c_unsocket,
  c_add_socket,
  c_upgrade,
  c_buy,
  c_party,
  c_chat,
  x_craft,
  x_potion,
  c_snap_ack,
  s_welcome,
  s_snapshot,
  s_event,
  s_delta,
};
inline constexpr int CALL_COUNT = int(CallId::s_delta) + 1;
inline constexpr int MAX_CALL_ARGS = 4;

// How a value travels: integers as MessagePack integers, reals as float64, positions as two
// float32, colours as four float32, dictionaries as maps with text keys.
enum class ArgType : uint8_t { integer, real, boolean, text, position, colour, dictionary };

enum class Direction : uint8_t { to_server, to_client };

// Unreliable-but-ordered calls carry complete state each time, so a newer one may replace an
// older one that is still waiting to be written.
enum class Delivery : uint8_t { reliable, unreliable_ordered };

// What the sender must be doing for a call to reach the world. Dispatch checks it once; a call
// in the wrong state is dropped there (counted as delivered, as any call the world turns down).
enum class Needs : uint8_t {
  nothing,      // the server's own calls, never dispatched
  not_playing,  // logging in: no hero of the connection in the world
  logged_in,    // at the hero list: logged in, no hero in the world yet
  in_world,     // everything a hero does
};

struct ArgDef {
  std::string_view name;
  ArgType type;
};

struct CallDef {
  CallId id;
  std::string_view name;
  Direction direction;
  Delivery delivery;
  std::span<const ArgDef> args;
  Needs needs;
};

std::span<const CallDef> call_table();
const CallDef& call_def(CallId id);
// The call of that name, or nullptr.
const CallDef* find_call(std::string_view name);
std::string_view call_name(CallId id);
std::string_view arg_type_name(ArgType type);

}  // namespace wz
