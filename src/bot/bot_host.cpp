/*
 * Runs a Lua script as a game client. The constructor builds the global table `wz`, whose
 * functions are C closures that carry a pointer to one shared State. Network handlers fill that
 * State with events, the latest snapshot and the hero's position, and the script reads it back
 * through the `wz` functions. A binding reports an error by throwing, and guarded() turns the
 * exception into a Lua error. run_file() loads a script and calls its `run` function, run_text()
 * runs a chunk directly, and both end in finish(), which turns the outcome into an exit code.
 */
#include "bot/bot_host.h"

#include <chrono>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <functional>
#include <stdexcept>
#include <thread>

#include <lua.hpp>

#include "bot/lua_json.h"
#include "core/auth.h"
#include "core/log.h"
#include "core/paths.h"
#include "net/calls.h"
#include "net/net_client.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

// Events waiting for the script; past this the oldest go (a script that never reads them must
// not grow without bound).
constexpr size_t MAX_QUEUED_EVENTS = 20000;
// Seconds wz.connect waits for an answer when the script names no time-out.
constexpr double CONNECT_WAIT = 20.0;
constexpr const char* HOST_KEY = "wz.host";

// Raised by binding code instead of lua_error, so no C++ object is skipped by Lua's longjmp:
// the guard below catches it, lets every local die, and only then raises the Lua error.
struct ApiError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

// Everything the bindings share. Each closure holds a raw pointer to it and the network handlers
// capture `this`, so it must stay at one address and outlive both the Lua state and the client.
struct BotHost::State {
  BotHost* host = nullptr;
  std::unique_ptr<NetClient> net;
  // The zero point of wz.now().
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::string tag = "bot";

  // Set by the handlers below and cleared by api_connect() before each attempt, so `failed` and
  // `lost` describe the latest connection.
  bool connected = false;
  bool failed = false;
  bool lost = false;

  std::deque<json> events;
  uint64_t events_dropped = 0;
  // Only the newest snapshot is kept. snapshot_fresh says whether one has arrived since the script
  // last called wz.snapshot().
  json snapshot;
  bool snapshot_fresh = false;
  uint64_t snapshots = 0;
  // Null until the server's welcome arrives; wz.welcome and the "welcome" wait both test for that.
  json welcome;
  int64_t my_id = 0;

  // The own hero as this client predicts it: moves go out with `seq`, a snapshot with another
  // sequence number puts the hero where the server says.
  Vec2 pos;
  double yaw = 0.0;
  int64_t seq = 0;
  bool flying = false;

  // Set by os.exit. A script can catch the error that os.exit raises, so this flag is what makes
  // the exit stick: check_exit() refuses further work and finish() reports exit_code whatever the
  // script returned.
  bool exit_requested = false;
  int exit_code = 0;

  bool host_stop() const;

  // Must run once per client, because a second run would attach each handler twice and queue every
  // event double. api_connect() therefore calls it only where it creates the client.
  void wire(NetClient& c) {
    c.connected_ok.connect([this] { connected = true; });
    c.connection_failed.connect([this] { failed = true; });
    c.disconnected.connect([this] {
      lost = true;
      connected = false;
    });
    c.welcomed.connect([this](int64_t id, const json& data) {
      my_id = id;
      welcome = data;
      pos = {get_real(data, "x"), get_real(data, "z")};
      seq = 0;  // moves count only after the first snapshot names the server's number
    });
    c.snapshot_received.connect([this](const json& data) {
      snapshot = data;
      snapshot_fresh = true;
      ++snapshots;
      auto me = data.find(SnapKey::own);
      // A snapshot without an own row still replaces the stored one but leaves the predicted hero
      // alone.
      if (me == data.end() || !me->is_object()) return;
      const int64_t s = get_int(*me, OwnKey::seq);
      flying = get_bool(*me, OwnKey::flying);
      // With the same number the server has not moved the hero on its own, so the local position,
      // which may be ahead, stays. If seq is 4 and the snapshot says 5, its x and z replace the
      // prediction, and later moves are sent with 5.
      if (s != seq) {
        seq = s;
        pos = {get_real(*me, OwnKey::x), get_real(*me, OwnKey::z)};
      }
    });
    c.event_received.connect([this](const json& ev) {
      // The check comes before the push, so the queue never holds more than the limit, and the
      // count lets a script see through wz.status() that it missed something.
      if (events.size() >= MAX_QUEUED_EVENTS) {
        events.pop_front();
        ++events_dropped;
      }
      events.push_back(ev);
    });
  }
};

namespace {

// Finds the State through the closure's first upvalue, so it works only in functions the
// constructor pushed with that pointer.
BotHost::State& st(lua_State* L) {
  return *static_cast<BotHost::State*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// ---- argument reading that throws instead of longjmp-ing ----

double num_arg(lua_State* L, int i, const char* what) {
  // Checks the real type because lua_tonumber() would also accept the text "5". NaN and infinity
  // are refused too, so the callers can calculate without testing again.
  if (lua_type(L, i) != LUA_TNUMBER) throw ApiError(std::string(what) + " must be a number");
  const double v = lua_tonumber(L, i);
  if (!std::isfinite(v)) throw ApiError(std::string(what) + " must be a finite number");
  return v;
}

// Nil and a missing argument both give the fallback, so a script can pass nil to reach a later
// argument.
double opt_num(lua_State* L, int i, double fallback, const char* what) {
  return lua_isnoneornil(L, i) ? fallback : num_arg(L, i, what);
}

std::string str_arg(lua_State* L, int i, const char* what) {
  // Numbers are refused, not converted: lua_tolstring() would change the value on the stack into a
  // string. The explicit length keeps zero bytes inside the text.
  if (lua_type(L, i) != LUA_TSTRING) throw ApiError(std::string(what) + " must be a text");
  size_t len = 0;
  const char* s = lua_tolstring(L, i, &len);
  return std::string(s, len);
}

// Rethrows a conversion failure as ApiError, with the argument's name in front so the script's
// author can find it.
json record_arg(lua_State* L, int i, const char* what) {
  if (lua_type(L, i) != LUA_TTABLE) throw ApiError(std::string(what) + " must be a table");
  try {
    return lua_to_json(L, i);
  } catch (const LuaValueError& e) {
    throw ApiError(std::string(what) + ": " + e.what());
  }
}

// For bindings that cannot work without a client. It checks only that wz.connect created one, not
// that the connection is up.
NetClient& net(lua_State* L) {
  BotHost::State& s = st(L);
  if (!s.net) throw ApiError("not connected: call wz.connect(url) first");
  return *s.net;
}

// Called first by the bindings that wait, move or send, so a script that caught the os.exit error
// cannot carry on playing.
void check_exit(lua_State* L) {
  if (st(L).exit_requested) throw ApiError("the bot is exiting");
}

// Runs the loop until done() or the time is up, returning early on a stop request.
bool pump(lua_State* L, const std::function<bool()>& done, double seconds) {
  // The clock loop below has no stop check of its own. Callers put host_stop() into `done`, and a
  // new caller must do the same or its wait cannot be cut short there.
  BotHost::State& s = st(L);
  if (!s.net) {
    // Nothing to wait for but the clock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked once more, so a condition that came true during the last sleep still counts.
    return done();
  }
  return s.net->wait_until(done, seconds);
}

// Accepts {3, 4}, {x = 3, z = 4} or a mix, since each coordinate is looked up by position first
// and by name second. The raw reads run no metamethods, which could raise a Lua error across these
// C++ frames. `i` must be a positive index, because the pushes below shift negative ones.
Vec2 table_pos(lua_State* L, int i, const char* what) {
  if (lua_type(L, i) != LUA_TTABLE) throw ApiError(std::string(what) + " must be a table {x, z}");
  double v[2] = {0, 0};
  const char* keys[2] = {"x", "z"};
  for (int k = 0; k < 2; ++k) {
    lua_rawgeti(L, i, k + 1);
    if (lua_type(L, -1) != LUA_TNUMBER) {
      lua_pop(L, 1);
      lua_pushstring(L, keys[k]);
      lua_rawget(L, i);
    }
    const bool ok = lua_type(L, -1) == LUA_TNUMBER;
    v[k] = ok ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    // Thrown only after the pop, so the stack is level on both ways out.
    if (!ok || !std::isfinite(v[k]))
      throw ApiError(std::string(what) + " must be a table {x, z} of finite numbers");
  }
  return {v[0], v[1]};
}

// ---- the API ----

int api_connect(lua_State* L) {
  check_exit(L);
  BotHost::State& s = st(L);
  const std::string url = str_arg(L, 1, "wz.connect: the address");
  const double timeout = opt_num(L, 2, CONNECT_WAIT, "wz.connect: the time-out");
  // The client is created on the first call and kept for later ones, so its settings and handlers
  // are put in place once.
  if (!s.net) {
    s.net = std::make_unique<NetClient>();
    s.net->set_delta_snapshots(true);
    s.net->set_compression(true);
    s.wire(*s.net);
  }
  // Cleared before connecting, so the wait below cannot be ended by the result of an earlier
  // attempt. The null welcome and zero id also hold back moves until the new server has greeted
  // the client.
  s.connected = s.failed = s.lost = false;
  s.welcome = nullptr;
  s.my_id = 0;
  s.seq = 0;
  NetResult r = s.net->connect_to(url);
  // Failure follows the Lua habit of nil plus a message, so a script can retry without pcall. Only
  // wrong arguments and an exit in progress raise an error here.
  if (!r.ok()) {
    lua_pushnil(L);
    lua_pushstring(L, r.text.c_str());
    return 2;
  }
  // Runs the client until a handler sets a flag, the host wants to stop or the time is up.
  s.net->wait_until([&] { return s.connected || s.failed || s.host_stop(); }, timeout);
  if (s.connected) {
    lua_pushboolean(L, 1);
    return 1;
  }
  const std::string why = s.failed ? s.net->last_error() : "no answer in time";
  // An attempt that is still open is given up here, so it cannot succeed after the script has been
  // told it failed.
  if (!s.failed) s.net->close();
  lua_pushnil(L);
  lua_pushstring(L, why.empty() ? "connection failed" : why.c_str());
  return 2;
}

// Closes the connection but keeps the client object, so a later wz.connect can use it again.
int api_close(lua_State* L) {
  BotHost::State& s = st(L);
  if (s.net) s.net->close();
  s.connected = false;
  return 0;
}

int api_online(lua_State* L) {
  BotHost::State& s = st(L);
  lua_pushboolean(L, s.net && s.net->is_online());
  return 1;
}

// Converts Lua argument `i` to the wire type of the call's argument.
void convert_arg(lua_State* L, int i, const CallDef& def, int k, CallArg& out) {
  // `k` counts the call's arguments from 0, while `i` is the Lua stack index. In api_send() the
  // first argument has k = 0 and i = 2, because the call's name sits at index 1.
  const ArgDef& a = def.args[k];
  // Always throws, so the code after a failed check runs only with a value of the right type.
  auto fail = [&](const char* want) {
    throw ApiError("wz.send: argument " + std::to_string(k + 1) + " (" + std::string(a.name) +
                   ") of " + std::string(def.name) + " must be " + want + ", not " +
                   lua_typename(L, lua_type(L, i)));
  };
  switch (a.type) {
    case ArgType::integer:
      if (lua_type(L, i) != LUA_TNUMBER) fail("an integer");
      // A Lua integer is passed on exactly, without a detour through double.
      if (lua_isinteger(L, i)) {
        out = int64_t(lua_tointeger(L, i));
      } else {
        const double d = lua_tonumber(L, i);
        // A float passes only when it is whole: 3.0 becomes 3 and 3.5 is refused. The limit lies
        // just below 2^53 (about 9.007e15), up to which a double holds every whole number exactly.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) fail("an integer");
        out = int64_t(d);
      }
      break;
    case ArgType::real:
      if (lua_type(L, i) != LUA_TNUMBER || !std::isfinite(lua_tonumber(L, i)))
        fail("a finite number");
      out = double(lua_tonumber(L, i));
      break;
    case ArgType::boolean:
      if (lua_type(L, i) != LUA_TBOOLEAN) fail("a boolean");
      out = bool(lua_toboolean(L, i));
      break;
    case ArgType::text:
      if (lua_type(L, i) != LUA_TSTRING) fail("a text");
      out = str_arg(L, i, "text");
      break;
    case ArgType::position: {
      if (lua_type(L, i) != LUA_TTABLE) fail("a position {x, z}");
      Vec2 p = table_pos(L, i, "wz.send: a position");
      out = GroundPos(p);
      break;
    }
    case ArgType::dictionary: {
      if (lua_type(L, i) != LUA_TTABLE) fail("a table");
      json j = record_arg(L, i, "wz.send: a dictionary");
      // A table can also convert to something other than an object, and the call needs named
      // fields.
      if (!j.is_object()) fail("a table with text keys");
      out = std::move(j);
      break;
    }
    case ArgType::colour:
      fail("a colour (no client call takes one)");
  }
}

// The case numbers are positions in the CallArg variant. If its alternatives are reordered, this
// switch must change with them, or std::get throws for the wrong type.
ArgIn arg_in(const CallArg& a) {
  switch (a.index()) {
    case 0:
      return ArgIn(std::get<int64_t>(a));
    case 1:
      return ArgIn(std::get<double>(a));
    case 2:
      return ArgIn(std::get<bool>(a));
    case 3:
      return ArgIn(std::get<std::string>(a));
    case 4:
      return ArgIn(std::get<GroundPos>(a));
    case 5:
      return ArgIn(std::get<Colour>(a));
    default:
      return ArgIn(std::get<json>(a));
  }
}

int api_send(lua_State* L) {
  check_exit(L);
  const std::string name = str_arg(L, 1, "wz.send: the call's name");
  // Name, direction, argument count and types are checked before the client is fetched, so a wrong
  // call is reported as such even when there is no connection.
  const CallDef* def = find_call(name);
  if (!def) throw ApiError("wz.send: there is no call named '" + name + "'");
  if (def->direction != Direction::to_server)
    throw ApiError("wz.send: " + name + " is sent by the server, not by a client");
  // The name itself does not count. Trailing nils do, because lua_gettop() includes them.
  const int given = lua_gettop(L) - 1;
  if (given != int(def->args.size())) {
    std::string names;
    for (const ArgDef& a : def->args) names += (names.empty() ? "" : ", ") + std::string(a.name);
    throw ApiError("wz.send: " + name + " takes " + std::to_string(def->args.size()) +
                   " argument(s) (" + names + "), got " + std::to_string(given));
  }
  std::array<CallArg, MAX_CALL_ARGS> args;
  for (int k = 0; k < given; ++k) convert_arg(L, k + 2, *def, k, args[k]);
  NetClient& c = net(L);
  bool sent = false;
  // A braced list has its length fixed at compile time, so each count needs a case of its own. The
  // last one passes exactly four; a call with more arguments would need another case.
  switch (given) {
    case 0:
      sent = c.call(def->id, {});
      break;
    case 1:
      sent = c.call(def->id, {arg_in(args[0])});
      break;
    case 2:
      sent = c.call(def->id, {arg_in(args[0]), arg_in(args[1])});
      break;
    case 3:
      sent = c.call(def->id, {arg_in(args[0]), arg_in(args[1]), arg_in(args[2])});
      break;
    default:
      sent = c.call(def->id, {arg_in(args[0]), arg_in(args[1]), arg_in(args[2]), arg_in(args[3])});
  }
  lua_pushboolean(L, sent);
  return 1;
}

// Predicts the move locally with the shared world rules, sends the result and returns where the
// hero now stands. That can differ from the point asked for, so a script should go on from the
// returned x and z.
int api_move(lua_State* L) {
  check_exit(L);
  BotHost::State& s = st(L);
  const double x = num_arg(L, 1, "wz.move: x");
  const double z = num_arg(L, 2, "wz.move: z");
  const Vec2 to = WorldLayout::step(s.pos, {x, z}, s.flying).pos;
  const Vec2 d = to - s.pos;
  // The hero faces the way it moved, with 0 along +z: a step of (0, 1) gives yaw 0 and (1, 0)
  // gives about 1.571. A step of 0.001 or less has no useful direction and keeps the old yaw. A
  // yaw given by the script overrides both.
  double yaw = d.length_squared() > 1e-6 ? std::atan2(d.x, d.z) : s.yaw;
  yaw = opt_num(L, 3, yaw, "wz.move: yaw");
  s.pos = to;
  s.yaw = yaw;
  bool sent = false;
  // Before the welcome my_id is 0 and nothing is sent, though the local position has already
  // changed; the third result tells the script which happened.
  if (s.net && s.my_id != 0) sent = s.net->c_move(GroundPos(to), yaw, s.seq);
  lua_pushnumber(L, to.x);
  lua_pushnumber(L, to.z);
  lua_pushboolean(L, sent);
  return 3;
}

// Returns the predicted position, not the one in the last snapshot, together with the sequence
// number that the next move will carry.
int api_pos(lua_State* L) {
  BotHost::State& s = st(L);
  lua_pushnumber(L, s.pos.x);
  lua_pushnumber(L, s.pos.z);
  lua_pushnumber(L, s.yaw);
  lua_pushinteger(L, s.seq);
  return 4;
}

// Waits the full time unless the host wants to stop. The client runs meanwhile, so handlers may
// queue events and replace the snapshot. The result is false once a stop is wanted, which allows
// loops such as `while wz.wait(0.1) do`.
int api_wait(lua_State* L) {
  check_exit(L);
  const double secs = std::max(0.0, opt_num(L, 1, 0.0, "wz.wait: seconds"));
  BotHost::State& s = st(L);
  pump(
      L, [&] { return s.host_stop(); }, secs);
  lua_pushboolean(L, !s.host_stop());
  return 1;
}

int api_wait_for(lua_State* L) {
  check_exit(L);
  BotHost::State& s = st(L);
  const std::string what = str_arg(L, 1, "wz.wait_for: what");
  const double secs = std::max(0.0, opt_num(L, 2, 5.0, "wz.wait_for: seconds"));
  std::function<bool()> done;
  // How far the queue has been searched for an event type, so that each pass looks only at what
  // came in since the one before.
  size_t scanned = 0;
  // These four words are taken, so an event whose type equals one of them cannot be waited for by
  // its type.
  if (what == "welcome") {
    done = [&] { return !s.welcome.is_null(); };
  } else if (what == "snapshot") {
    done = [&] { return s.snapshot_fresh; };
  } else if (what == "event") {
    done = [&] { return !s.events.empty(); };
  } else if (what == "connected") {
    done = [&] { return s.connected; };
  } else {
    // An event type: true once one of that type is waiting in the queue.
    done = [&] {
      // Returns without moving past the match. If the event sits at index 1, `scanned` stays 1 and
      // the second done() call below finds it again. The event also stays in the queue for
      // wz.events().
      for (; scanned < s.events.size(); ++scanned)
        if (get_text(s.events[scanned], "t") == what) return true;
      return false;
    };
  }
  // The pump also ends on a stop or a lost connection, so done() is asked again and only the
  // awaited condition itself gives true.
  const bool ok = pump(
                      L, [&] { return done() || s.host_stop() || s.lost; }, secs) &&
                  done();
  lua_pushboolean(L, ok);
  return 1;
}

// Hands over the whole queue as an array, oldest first, and leaves it empty. A script that waits
// for one event type therefore receives the other waiting events here as well.
int api_events(lua_State* L) {
  BotHost::State& s = st(L);
  std::deque<json> taken;
  taken.swap(s.events);
  lua_createtable(L, int(taken.size()), 0);
  lua_Integer i = 1;
  for (const json& e : taken) {
    push_json(L, e);
    lua_rawseti(L, -2, i++);
  }
  return 1;
}

int api_snapshot(lua_State* L) {
  BotHost::State& s = st(L);
  // From now on waiting for "snapshot" means waiting for a newer one. Calling this again without a
  // wait returns the same data.
  s.snapshot_fresh = false;
  if (s.snapshot.is_null()) {
    lua_pushnil(L);
    return 1;
  }
  push_json(L, s.snapshot);
  return 1;
}

// Returns the hero's id and the welcome data, or a single nil while no welcome has arrived since
// the last wz.connect.
int api_welcome(lua_State* L) {
  BotHost::State& s = st(L);
  if (s.welcome.is_null()) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushinteger(L, s.my_id);
  push_json(L, s.welcome);
  return 2;
}

// Builds a new table on each call, so a script may keep or change the one it got. Before the first
// wz.connect there is no client, and `online` is false and `error` empty.
int api_status(lua_State* L) {
  BotHost::State& s = st(L);
  lua_createtable(L, 0, 8);
  auto set_b = [&](const char* k, bool v) {
    lua_pushboolean(L, v);
    lua_setfield(L, -2, k);
  };
  auto set_i = [&](const char* k, lua_Integer v) {
    lua_pushinteger(L, v);
    lua_setfield(L, -2, k);
  };
  set_b("online", s.net && s.net->is_online());
  set_b("lost", s.lost);
  set_i("snapshots", lua_Integer(s.snapshots));
  set_i("events_queued", lua_Integer(s.events.size()));
  set_i("events_dropped", lua_Integer(s.events_dropped));
  set_i("my_id", s.my_id);
  const std::string err = s.net ? s.net->last_error() : std::string();
  lua_pushstring(L, err.c_str());
  lua_setfield(L, -2, "error");
  return 1;
}

// Seconds on the steady clock since the host was built, so a change of the system time does not
// disturb a script's timing.
int api_now(lua_State* L) {
  BotHost::State& s = st(L);
  lua_pushnumber(L,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count());
  return 1;
}

int api_stopping(lua_State* L) {
  lua_pushboolean(L, st(L).host_stop());
  return 1;
}

// Takes one finished text. The Lua side of wz.log joins its arguments first, because tostring may
// run script code.
int api_print(lua_State* L) {
  BotHost::State& s = st(L);
  const std::string text = str_arg(L, 1, "wz.log: the line");
  log_line("[%s] %s", s.tag.c_str(), text.c_str());
  return 0;
}

int api_set_tag(lua_State* L) {
  st(L).tag = str_arg(L, 1, "wz.set_tag: the tag");
  return 0;
}

// Stands in for os.exit. No argument or true gives 0, false gives 1, and a number is cut to an
// integer. It throws so that the script unwinds like any failed one, and finish() then reads the
// stored code instead of treating the error as a failure.
int api_exit(lua_State* L) {
  BotHost::State& s = st(L);
  int code = 0;
  if (lua_type(L, 1) == LUA_TBOOLEAN)
    code = lua_toboolean(L, 1) ? 0 : 1;
  else if (lua_type(L, 1) == LUA_TNUMBER)
    code = int(lua_tonumber(L, 1));
  s.exit_requested = true;
  s.exit_code = code;
  throw ApiError("os.exit(" + std::to_string(code) + ")");
}

// Looks up an option of the command line. The type of the default picks the form of the answer:
// none or a text gives the option's text, a number gives a number, and a boolean asks only whether
// the option is present.
int api_arg(lua_State* L) {
  BotHost::State& s = st(L);
  const std::string key = str_arg(L, 1, "wz.arg: the option");
  const Args& a = s.host->args();
  if (lua_isnoneornil(L, 2) || lua_type(L, 2) == LUA_TSTRING) {
    // Without a value the script's own default comes back, or nil when it gave none.
    if (!a.has_value(key)) {
      if (lua_isnoneornil(L, 2))
        lua_pushnil(L);
      else
        lua_pushvalue(L, 2);
      return 1;
    }
    const std::string v = a.get(key);
    lua_pushstring(L, v.c_str());
    return 1;
  }
  // The default's value plays no part here: with true as the default, an absent option still gives
  // false.
  if (lua_type(L, 2) == LUA_TBOOLEAN) {
    lua_pushboolean(L, a.has(key));
    return 1;
  }
  // A default of another type, such as a table, ends here with an error.
  const double fallback = num_arg(L, 2, "wz.arg: the default");
  lua_pushnumber(L, a.has_value(key) ? a.get_real(key, fallback) : fallback);
  return 1;
}

// ---- rules ----

int api_resolve(lua_State* L) {
  const Vec2 p{num_arg(L, 1, "wz.resolve: x"), num_arg(L, 2, "wz.resolve: z")};
  const double r = opt_num(L, 3, GameData::PLAYER_RADIUS, "wz.resolve: radius");
  const Vec2 out = WorldLayout::resolve(p, r);
  lua_pushnumber(L, out.x);
  lua_pushnumber(L, out.z);
  return 2;
}

int api_zone_of(lua_State* L) {
  lua_pushinteger(
      L, WorldLayout::zone_of({num_arg(L, 1, "wz.zone_of: x"), num_arg(L, 2, "wz.zone_of: z")}));
  return 1;
}

int api_height(lua_State* L) {
  lua_pushnumber(L,
                 WorldLayout::height(num_arg(L, 1, "wz.height: x"), num_arg(L, 2, "wz.height: z")));
  return 1;
}

int api_in_arena(lua_State* L) {
  lua_pushboolean(
      L, WorldLayout::in_arena({num_arg(L, 1, "wz.in_arena: x"), num_arg(L, 2, "wz.in_arena: z")}));
  return 1;
}

// Returns the skill records as an array in bar order. Without a secondary class an empty text is
// passed on, and without swaps an empty object.
int api_skill_bar(lua_State* L) {
  const std::string cls = str_arg(L, 1, "wz.skill_bar: the class");
  const std::string sec = lua_isnoneornil(L, 2) ? "" : str_arg(L, 2, "wz.skill_bar: secondary");
  json swaps = json::object();
  if (!lua_isnoneornil(L, 3)) swaps = record_arg(L, 3, "wz.skill_bar: swaps");
  json out = json::array();
  for (std::string_view key : GameData::skill_bar(cls, sec, swaps))
    out.push_back(GameData::skill_json(key));
  push_json(L, out);
  return 1;
}

int api_item_stats(lua_State* L) {
  const json item = record_arg(L, 1, "wz.item_stats: the item");
  const StatBonus b = Loot::item_stats(item);
  push_json(L, json{{"atk", b.atk}, {"hp", b.hp}, {"mp", b.mp}});
  return 1;
}

int api_item_info(lua_State* L) {
  const json item = record_arg(L, 1, "wz.item_info: the item");
  const std::string cls = lua_isnoneornil(L, 2) ? "" : str_arg(L, 2, "wz.item_info: the class");
  json out = {{"name", Loot::item_name(item)},
              {"slot", std::string(Loot::slot(item))},
              {"rune", Loot::is_rune(item)}};
  // Present only when a class was given, so a script can tell nil (not asked) from false (cannot
  // equip).
  if (!cls.empty()) out["can_equip"] = Loot::can_equip(item, cls);
  push_json(L, out);
  return 1;
}

// Looks for the place in a fixed order: quest giver key, NPC key, "spawn", "arena", and last the
// shown names. The first match wins, so a key takes precedence over an equal display name.
int api_place(lua_State* L) {
  const std::string key = str_arg(L, 1, "wz.place: the key");
  std::optional<Vec2> p;
  if (const GameData::QuestGiver* g = GameData::find_quest_giver(key))
    p = g->pos;
  else if (const GameData::NpcSpot* n = GameData::find_npc(key))
    p = n->pos;
  else if (key == "spawn")
    p = GameData::SPAWN_POINT;
  else if (key == "arena")
    p = GameData::ARENA_CENTER;
  // Also by the name the snapshot shows (`qgiver` carries the giver's name).
  for (const GameData::QuestGiver& g : GameData::QUEST_GIVERS)
    if (!p && g.name == key) p = g.pos;
  // The `!p` test keeps an earlier hit, so a quest giver comes before an NPC of the same name.
  for (const GameData::NpcSpot& n : GameData::NPC_SPOTS)
    if (!p && n.name == key) p = n.pos;
  if (!p) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushnumber(L, p->x);
  lua_pushnumber(L, p->z);
  return 2;
}

// Returns x and z as two numbers, or one nil when no target place is known for that type.
int api_hunt_place(lua_State* L) {
  const std::string type = str_arg(L, 1, "wz.hunt_place: the monster type");
  std::optional<Vec2> p = GameData::quest_target(type);
  if (!p) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushnumber(L, p->x);
  lua_pushnumber(L, p->z);
  return 2;
}

int api_mob_for_level(lua_State* L) {
  // A fractional level is cut, so 7.9 asks for level 7. The result is a string_view, which need
  // not end in a zero byte, so it is pushed with its length.
  const std::string_view t = GameData::mob_for_level(int64_t(num_arg(L, 1, "wz.mob_for_level")));
  lua_pushlstring(L, t.data(), t.size());
  return 1;
}

int api_mob_info(lua_State* L) {
  const GameData::MobType* m = GameData::find_mob(str_arg(L, 1, "wz.mob_info: the type"));
  // An unknown type gives nil rather than an error, so scripts can probe for one.
  if (!m) {
    lua_pushnil(L);
    return 1;
  }
  push_json(L, json{{"key", m->key},
                    {"name", m->name},
                    {"level", m->level},
                    {"hp", m->hp},
                    {"dmg", m->dmg},
                    {"aggro", m->aggro},
                    {"boss", m->boss},
                    {"scale", m->scale},
                    {"static", m->is_static}});
  return 1;
}

// The account's secret for a bot: WZ_BOT_SECRET when set, else a random one made on first use
// and kept, readable by the owner only, in the per-user data folder, so no password is built in
// and the same bot can log in again later.
int api_secret(lua_State* L) {
  const std::string account = str_arg(L, 1, "wz.secret: the account");
  // The variable wins for every account, and then no file is read or written.
  const std::string env = getenv_or("WZ_BOT_SECRET", "");
  if (!env.empty()) {
    lua_pushstring(L, env.c_str());
    return 1;
  }
  // The file name keeps letters, digits and '_' (lower case) and spells other bytes in hex, so
  // no account text can reach outside the folder.
  std::string file;
  // "Bob-1" becomes "bob%2d1". '%' is itself spelled in hex, so the marker cannot be confused with
  // a character of the name. Names that differ only in letter case share one file. The bytes are
  // unsigned because isalnum() must not get negative values, and because %02x then gives exactly
  // two digits, which fit hex[4] with the closing zero.
  for (unsigned char c : account) {
    if (std::isalnum(c) || c == '_') {
      file += char(std::tolower(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", c);
      file += hex;
    }
  }
  if (file.empty()) throw ApiError("wz.secret: the account name is empty");
  const std::string dir = user_data_dir() + "/bot_secrets";
  if (!make_dirs(dir)) throw ApiError("wz.secret: cannot create " + dir);
  const std::string path = dir + "/" + file + ".txt";
  std::string secret;
  {
    std::ifstream in(path);
    // A missing file leaves the text empty, which the length check below treats like a secret that
    // is too short: a new one is made and stored.
    std::getline(in, secret);
  }
  if (secret.size() < size_t(Auth::MIN_PASSWORD)) {
    secret = Auth::random_hex(16);
    // The mode 0600 applies when the file is created; a file that already exists keeps its
    // permissions.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw ApiError("wz.secret: cannot write " + path);
    const std::string line = secret + "\n";
    // A short write also counts as failure. The result is kept so that the descriptor is closed
    // before the throw.
    const bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    if (!ok) throw ApiError("wz.secret: cannot write " + path);
  }
  lua_pushstring(L, secret.c_str());
  return 1;
}

// Wraps a binding as a plain Lua C function. The text is copied into a local array because
// luaL_error() leaves by longjmp in a C build of Lua, and that would skip the destructor of a
// std::string. Messages longer than 599 characters are cut.
template <int (*F)(lua_State*)>
int guarded(lua_State* L) {
  char message[600];
  bool failed = false;
  int results = 0;
  {
    try {
      results = F(L);
    } catch (const std::exception& e) {
      std::snprintf(message, sizeof message, "%s", e.what());
      failed = true;
    }
  }
  // Raised outside the try block, when the exception object is already gone. The "%s" keeps a
  // percent sign in the message from being read as a format.
  if (failed) return luaL_error(L, "%s", message);
  return results;
}

struct ApiEntry {
  const char* name;
  lua_CFunction fn;
};

// Each entry becomes wz.<name>. A new binding needs a row here and should go through guarded<>, or
// its exceptions would pass through Lua's own frames. api_exit is missing because the constructor
// installs it as os.exit.
constexpr ApiEntry API[] = {
    {"connect", guarded<api_connect>},
    {"close", guarded<api_close>},
    {"online", guarded<api_online>},
    {"send", guarded<api_send>},
    {"move", guarded<api_move>},
    {"pos", guarded<api_pos>},
    {"wait", guarded<api_wait>},
    {"wait_for", guarded<api_wait_for>},
    {"events", guarded<api_events>},
    {"snapshot", guarded<api_snapshot>},
    {"welcome", guarded<api_welcome>},
    {"status", guarded<api_status>},
    {"now", guarded<api_now>},
    {"stopping", guarded<api_stopping>},
    {"_print", guarded<api_print>},
    {"set_tag", guarded<api_set_tag>},
    {"arg", guarded<api_arg>},
    {"resolve", guarded<api_resolve>},
    {"zone_of", guarded<api_zone_of>},
    {"height", guarded<api_height>},
    {"in_arena", guarded<api_in_arena>},
    {"skill_bar", guarded<api_skill_bar>},
    {"item_stats", guarded<api_item_stats>},
    {"item_info", guarded<api_item_info>},
    {"place", guarded<api_place>},
    {"hunt_place", guarded<api_hunt_place>},
    {"mob_for_level", guarded<api_mob_for_level>},
    {"mob_info", guarded<api_mob_info>},
    {"secret", guarded<api_secret>},
};

// Helpers that are plain Lua: formatting through tostring may run any metamethod, which is
// safe only outside C++ frames.
constexpr const char* PRELUDE = R"lua(
local wz = ...
function wz.log(...)
  local parts = table.pack(...)
  for i = 1, parts.n do parts[i] = tostring(parts[i]) end
  wz._print(table.concat(parts, " ", 1, parts.n))
end
function wz.logf(fmt, ...) wz._print(string.format(fmt, ...)) end
wz.call = wz.send
)lua";

// Takes itself off before raising, so the error comes once and the message handler can run without
// being interrupted again.
void interrupt_hook(lua_State* L, lua_Debug*) {
  lua_sethook(L, nullptr, 0, 0);
  luaL_error(L, "interrupted");
}

// The message handler for lua_pcall, which runs before the stack unwinds, while the failing calls
// can still be listed. An error value that is no text is replaced by its type name, and level 1
// leaves this handler out of the trace.
int traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) msg = luaL_typename(L, 1);
  luaL_traceback(L, L, msg, 1);
  return 1;
}

}  // namespace

// Two sources count: interrupt() sets the flag, and an optional callback of the host is asked each
// time. The callback runs on each pass of a wait, so it should be quick.
bool BotHost::State::host_stop() const {
  return host->stop_requested_ || (host->stop_check_ && host->stop_check_());
}

// Builds the `wz` table on the Lua stack, publishes it and then runs the prelude on it. The State
// exists before the first closure is made, since each of them stores its address.
BotHost::BotHost(Args args) : args_(std::move(args)), state_(std::make_unique<State>()) {
  state_->host = this;
  L_ = luaL_newstate();
  if (!L_) throw std::runtime_error("cannot create the Lua state");
  luaL_openlibs(L_);
  lua_pushlightuserdata(L_, state_.get());
  lua_setfield(L_, LUA_REGISTRYINDEX, HOST_KEY);

  lua_createtable(L_, 0, int(std::size(API)) + 8);
  for (const ApiEntry& e : API) {
    // The upvalue that st() reads back in every binding.
    lua_pushlightuserdata(L_, state_.get());
    lua_pushcclosure(L_, e.fn, 1);
    lua_setfield(L_, -2, e.name);
  }
  auto set_num = [&](const char* k, double v) {
    lua_pushnumber(L_, v);
    lua_setfield(L_, -2, k);
  };
  set_num("PLAYER_SPEED", GameData::PLAYER_SPEED);
  set_num("PLAYER_RADIUS", GameData::PLAYER_RADIUS);
  set_num("VIEW_RADIUS", GameData::VIEW_RADIUS);
  set_num("TALK_RANGE", GameData::TALK_RANGE);
  set_num("LOOT_PICKUP_RADIUS", GameData::LOOT_PICKUP_RADIUS);
  set_num("ARENA_RADIUS", GameData::ARENA_RADIUS);
  set_num("TICK_RATE", GameData::TICK_RATE);
  // The snapshot's row columns by name, as Lua indexes them (from 1): wz.HERO.hp, wz.MOB.x, …
  for (const RowKind& kind : row_kinds()) {
    // Turns column names into positions, so scripts need not hard-code them: the first column gets
    // 1, the second 2.
    lua_createtable(L_, 0, int(kind.columns.size()));
    for (size_t i = 0; i < kind.columns.size(); ++i) {
      lua_pushinteger(L_, lua_Integer(i + 1));
      lua_setfield(L_, -2, std::string(kind.columns[i]).c_str());
    }
    lua_setfield(L_, -2, std::string(kind.name).c_str());
  }
  // And its keys: wz.SNAP.heroes is "p".
  const std::pair<const char*, std::string_view> snap_keys[] = {
      {"heroes", SnapKey::heroes},
      {"monsters", SnapKey::monsters},
      {"own", SnapKey::own},
      {"ground", SnapKey::ground},
      {"gone_spots", SnapKey::gone_spots}};
  lua_createtable(L_, 0, int(std::size(snap_keys)));
  for (const auto& [name, key] : snap_keys) {
    lua_pushlstring(L_, key.data(), key.size());
    lua_setfield(L_, -2, name);
  }
  lua_setfield(L_, -2, "SNAP");
  // lua_setglobal() pops a value, so a copy is pushed first and the table itself stays on the
  // stack as the prelude's argument.
  lua_pushvalue(L_, -1);
  lua_setglobal(L_, "wz");

  // os.exit would end the process from inside the host's frames; here it ends the script.
  lua_getglobal(L_, "os");
  lua_pushlightuserdata(L_, state_.get());
  lua_pushcclosure(L_, guarded<api_exit>, 1);
  lua_setfield(L_, -2, "exit");
  lua_pop(L_, 1);

  if (luaL_loadbuffer(L_, PRELUDE, std::strlen(PRELUDE), "=wz") != LUA_OK)
    throw std::runtime_error("bot prelude does not load");
  lua_insert(L_, -2);  // the chunk below the wz table, its one argument
  // The call takes the chunk and its argument off the stack and asks for no results, so
  // construction ends with an empty stack.
  if (lua_pcall(L_, 1, 0, 0) != LUA_OK) throw std::runtime_error("bot prelude failed");
}

// lua_close() may run finalizers of the script, and those can still call `wz` functions. The
// client is therefore closed first but destroyed last, so such a call finds a valid object.
BotHost::~BotHost() {
  if (state_->net) state_->net->close();
  lua_close(L_);
  state_->net.reset();
}

// Both steps are needed. The hook fires only while Lua code runs, so a script inside wz.wait is
// released by the flag, through host_stop(), and meets the hook when the binding returns. With a
// count of 1 a busy loop without calls is reached too.
void BotHost::interrupt() {
  stop_requested_ = true;
  lua_sethook(L_, interrupt_hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
}

// Expects the message handler to be gone already, so that results start at index 1. Each way out
// clears the stack.
BotResult BotHost::finish(int status, bool) {
  BotResult r;
  State& s = *state_;
  // Tested before the status, because os.exit arrives here as a Lua error and would otherwise be
  // reported as a failed script.
  if (s.exit_requested) {
    r.code = s.exit_code;
    lua_settop(L_, 0);
    return r;
  }
  if (status != LUA_OK) {
    const char* msg = lua_tostring(L_, -1);
    r.code = 1;
    // Copied into the result before the stack is cleared, because Lua may free the string once
    // nothing refers to it.
    r.error = msg ? msg : "error object is not a text";
    lua_settop(L_, 0);
    return r;
  }
  // The first result decides: nothing, true or 0 is success.
  if (lua_gettop(L_) >= 1) {
    // false gives 1, and a number is cut to an integer, so 2.9 gives 2. A value of another type
    // leaves the code as it was.
    if (lua_type(L_, 1) == LUA_TBOOLEAN)
      r.code = lua_toboolean(L_, 1) ? 0 : 1;
    else if (lua_type(L_, 1) == LUA_TNUMBER)
      r.code = int(lua_tonumber(L_, 1));
  }
  lua_settop(L_, 0);
  return r;
}

// Runs a chunk and judges it by its own return values, without looking for a `run` function. Code
// 2 means the text did not load; an error while running gives 1.
BotResult BotHost::run_text(const std::string& text, const std::string& chunk_name) {
  lua_settop(L_, 0);
  // Pushed first so that it has the fixed index 1, which lua_pcall() takes as its last argument.
  lua_pushcfunction(L_, traceback);
  if (luaL_loadbuffer(L_, text.data(), text.size(), chunk_name.c_str()) != LUA_OK) {
    BotResult r{2, lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "cannot load the script"};
    lua_settop(L_, 0);
    return r;
  }
  const int status = lua_pcall(L_, 0, LUA_MULTRET, 1);
  // Moves everything down by one: traceback, a, b becomes a, b, so finish() finds the first result
  // at index 1, or the error message on top.
  lua_remove(L_, 1);
  return finish(status, false);
}

// Works in two steps: the file's body runs first and is expected to define the global `run`, which
// is then called with the command line options. The handler at index 1 serves both calls.
BotResult BotHost::run_file(const std::string& path) {
  lua_settop(L_, 0);
  lua_pushcfunction(L_, traceback);
  if (luaL_loadfile(L_, path.c_str()) != LUA_OK) {
    BotResult r{2, lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "cannot load " + path};
    lua_settop(L_, 0);
    return r;
  }
  int status = lua_pcall(L_, 0, 0, 1);
  // The flag is tested as well as the status, because a script may have caught the os.exit error
  // and ended its body normally; `run` must not start then.
  if (status != LUA_OK || state_->exit_requested) {
    lua_remove(L_, 1);
    return finish(status, false);
  }
  lua_getglobal(L_, "run");
  if (lua_type(L_, -1) != LUA_TFUNCTION) {
    lua_settop(L_, 0);
    // Code 2, as for a file that does not load: the script never got going.
    return {2,
            path + " defines no function run(url, cls, secs, name, idle, invite, account, duel)"};
  }
  const Args& a = args_;
  // Replaces a tag that the file's body may have set; `run` itself can still change it with
  // wz.set_tag().
  state_->tag = a.get("--name").empty() ? "bot" : "bot " + a.get("--name");
  // The push order is the parameter order of run(url, cls, secs, name, idle, invite, account,
  // duel), and the 8 in the call below must match the number of pushes. Options left out arrive as
  // defaults or as what get() gives for them, not as nil.
  lua_pushstring(L_, a.get("--url", WZ_DEFAULT_SERVER).c_str());
  lua_pushstring(L_, a.get("--cls", "ranger").c_str());
  lua_pushnumber(L_, a.has_value("--secs") ? a.get_real("--secs", 60.0) : 60.0);
  lua_pushstring(L_, a.get("--name").c_str());
  lua_pushboolean(L_, a.has("--idle"));
  lua_pushstring(L_, a.get("--invite").c_str());
  lua_pushstring(L_, a.get("--account").c_str());
  lua_pushstring(L_, a.get("--duel").c_str());
  // Unlike the file's body, `run` may return values, and all are kept so that finish() can judge
  // the first.
  status = lua_pcall(L_, 8, LUA_MULTRET, 1);
  lua_remove(L_, 1);
  return finish(status, true);
}

}  // namespace wz
