/*
 * Holds the constant table that describes each remote call and answers lookups in it by id or by
 * name. Lookup by id is plain indexing, which works because the rows stand in the order of CallId;
 * compile-time checks stop the build if a row is missing, misplaced or inconsistent. Lookup by
 * name scans the rows and is how decode_call gets from a received name to its definition. The
 * table never changes, so references, spans and names taken from it stay valid for the whole run.
 */
#include "net/calls.h"

#include <array>

namespace wz {

namespace {

using A = ArgType;
constexpr Direction TO_SERVER = Direction::to_server;
constexpr Direction TO_CLIENT = Direction::to_client;
constexpr Delivery RELIABLE = Delivery::reliable;
constexpr Delivery UNRELIABLE = Delivery::unreliable_ordered;
constexpr Needs LOGGING_IN = Needs::not_playing;
constexpr Needs AT_LIST = Needs::logged_in;
constexpr Needs PLAYING = Needs::in_world;
// Marks the calls that go to the client; table_in_order accepts it on those rows and on no others.
constexpr Needs NONE = Needs::nothing;

// The order of the entries is the order on the wire: entry i travels as element i + 1 of the
// call's array, after the name. The table rows hold spans over these arrays, so the arrays must
// live as long as the table.
constexpr ArgDef JOIN_ARGS[] = {
    {"char_name", A::text}, {"cls", A::text}, {"secondary", A::text}, {"secret", A::text}};
constexpr ArgDef LOGIN_ARGS[] = {{"account", A::text}, {"secret", A::text}};
constexpr ArgDef PLAY_ARGS[] = {
    {"char_name", A::text}, {"cls", A::text}, {"secondary", A::text}, {"look", A::dictionary}};
constexpr ArgDef DELETE_ARGS[] = {{"char_name", A::text}};
constexpr ArgDef MOVE_ARGS[] = {{"pos", A::position}, {"yaw", A::real}, {"seq", A::integer}};
constexpr ArgDef SKILL_ARGS[] = {{"slot", A::integer}, {"target", A::integer}};
constexpr ArgDef ITEM_ARGS[] = {{"item_id", A::integer}};
// Here slot is a text, while SKILL_ARGS has an integer of the same name. The encoder and decoder
// go by position and type; the name serves encode_call's warning.
constexpr ArgDef SLOT_ARGS[] = {{"slot", A::text}};
constexpr ArgDef SOCKET_ARGS[] = {{"item_id", A::integer}, {"rune_id", A::integer}};
constexpr ArgDef RUNE_ARGS[] = {{"rune_id", A::integer}};
constexpr ArgDef INDEX_ARGS[] = {{"index", A::integer}};
constexpr ArgDef PARTY_ARGS[] = {{"cmd", A::text}, {"arg", A::text}};
constexpr ArgDef CHAT_ARGS[] = {{"text", A::text}};
constexpr ArgDef WELCOME_ARGS[] = {{"my_id", A::integer}, {"data", A::dictionary}};
constexpr ArgDef DATA_ARGS[] = {{"data", A::dictionary}};
constexpr ArgDef ACK_ARGS[] = {{"number", A::integer}};
constexpr ArgDef DELTA_ARGS[] = {
    {"number", A::integer}, {"base", A::integer}, {"data", A::dictionary}};
constexpr std::span<const ArgDef> NO_ARGS;

// In the order of CallId; the static_assert below keeps the two in step.
constexpr CallDef CALLS[] = {
    {CallId::c_join, "c_join", TO_SERVER, RELIABLE, JOIN_ARGS, LOGGING_IN},
    {CallId::c_login, "c_login", TO_SERVER, RELIABLE, LOGIN_ARGS, LOGGING_IN},
    {CallId::c_play, "c_play", TO_SERVER, RELIABLE, PLAY_ARGS, AT_LIST},
    {CallId::c_delete_hero, "c_delete_hero", TO_SERVER, RELIABLE, DELETE_ARGS, AT_LIST},
    {CallId::c_move, "c_move", TO_SERVER, UNRELIABLE, MOVE_ARGS, PLAYING},
    {CallId::c_skill, "c_skill", TO_SERVER, RELIABLE, SKILL_ARGS, PLAYING},
    {CallId::c_interact, "c_interact", TO_SERVER, RELIABLE, NO_ARGS, PLAYING},
    {CallId::c_respawn, "c_respawn", TO_SERVER, RELIABLE, NO_ARGS, PLAYING},
    {CallId::c_equip, "c_equip", TO_SERVER, RELIABLE, ITEM_ARGS, PLAYING},
    {CallId::c_unequip, "c_unequip", TO_SERVER, RELIABLE, SLOT_ARGS, PLAYING},
    {CallId::c_sell, "c_sell", TO_SERVER, RELIABLE, ITEM_ARGS, PLAYING},
    {CallId::c_socket, "c_socket", TO_SERVER, RELIABLE, SOCKET_ARGS, PLAYING},
    {CallId::c_fuse, "c_fuse", TO_SERVER, RELIABLE, RUNE_ARGS, PLAYING},
    {CallId::c_unsocket, "c_unsocket", TO_SERVER, RELIABLE, ITEM_ARGS, PLAYING},
    {CallId::c_add_socket, "c_add_socket", TO_SERVER, RELIABLE, ITEM_ARGS, PLAYING},
    {CallId::c_upgrade, "c_upgrade", TO_SERVER, RELIABLE, ITEM_ARGS, PLAYING},
    {CallId::c_buy, "c_buy", TO_SERVER, RELIABLE, INDEX_ARGS, PLAYING},
    {CallId::c_party, "c_party", TO_SERVER, RELIABLE, PARTY_ARGS, PLAYING},
    {CallId::c_chat, "c_chat", TO_SERVER, RELIABLE, CHAT_ARGS, PLAYING},
    {CallId::x_craft, "x_craft", TO_SERVER, RELIABLE, INDEX_ARGS, PLAYING},
    {CallId::x_potion, "x_potion", TO_SERVER, RELIABLE, NO_ARGS, PLAYING},
    {CallId::c_snap_ack, "c_snap_ack", TO_SERVER, UNRELIABLE, ACK_ARGS, PLAYING},
    {CallId::s_welcome, "s_welcome", TO_CLIENT, RELIABLE, WELCOME_ARGS, NONE},
    {CallId::s_snapshot, "s_snapshot", TO_CLIENT, UNRELIABLE, DATA_ARGS, NONE},
    {CallId::s_event, "s_event", TO_CLIENT, RELIABLE, DATA_ARGS, NONE},
    {CallId::s_delta, "s_delta", TO_CLIENT, UNRELIABLE, DELTA_ARGS, NONE},
};
// The row count is checked on its own first, because table_in_order indexes the table up to
// CALL_COUNT.
static_assert(std::size(CALLS) == CALL_COUNT);

constexpr bool table_in_order() {
  for (int i = 0; i < CALL_COUNT; ++i) {
    // Each row must sit at the index of its id, as c_move does at 4, or call_def would return
    // another call's definition. The argument limit matters because the decoder writes into a
    // fixed array of MAX_CALL_ARGS slots.
    if (int(CALLS[i].id) != i || CALLS[i].args.size() > MAX_CALL_ARGS) return false;
    // Only calls to the server are dispatched, and each of them names its state.
    if ((CALLS[i].direction == TO_SERVER) != (CALLS[i].needs != NONE)) return false;
  }
  return true;
}
static_assert(table_in_order());

}  // namespace

std::span<const CallDef> call_table() {
  return CALLS;
}

// There is no range check: id must be one of the CallId enumerators, not a number cast from
// outside.
const CallDef& call_def(CallId id) {
  return CALLS[int(id)];
}

// Matches the whole name exactly, including case. An unknown name gives nullptr, which decode_call
// reports as unknown_call.
const CallDef* find_call(std::string_view name) {
  // Linear over 24 short names beats hashing at this size.
  for (const CallDef& def : CALLS) {
    if (def.name == name) return &def;
  }
  return nullptr;
}

std::string_view call_name(CallId id) {
  return CALLS[int(id)].name;
}

std::string_view arg_type_name(ArgType type) {
  switch (type) {
    case ArgType::integer:
      return "integer";
    case ArgType::real:
      return "real";
    case ArgType::boolean:
      return "boolean";
    case ArgType::text:
      return "text";
    case ArgType::position:
      return "position";
    case ArgType::colour:
      return "colour";
    case ArgType::dictionary:
      return "dictionary";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "?";
}

}  // namespace wz
