// Start-up of the world, the audiences of events, lookups and the monster record's spawning.
#include "server/server_world.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/clock.h"
#include "core/file_store.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/rng.h"
#include "net/call_encoder.h"
#include "net/wire_writer.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/names.h"
#include "server/save_writer.h"
#include "server/world_transport.h"

namespace wz {

namespace {

// An unset variable reads as an empty string, so callers cannot tell it from one set to nothing.
std::string process_env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

// Members are initialised in the order the header declares them, not the order of this list. The
// save writer is made in the body because its default store needs the final data_dir.
ServerWorld::ServerWorld(WorldTransport& transport, WorldOptions options)
    : transport_(transport),
      clock_(options.clock ? std::move(options.clock) : std::function<double()>(process_seconds)),
      unix_clock_(options.unix_clock ? std::move(options.unix_clock)
                                     : std::function<int64_t()>(unix_now)),
      env_(options.env ? std::move(options.env)
                       : std::function<std::string(const char*)>(process_env)),
      guard_(options.login_limits),
      workers_(
          std::make_unique<WorkerPool>(options.auth_threads, WorkerPool::Priority::background)),
      readers_(std::make_unique<WorkerPool>(options.store_threads)) {
  data_dir = options.data_dir;
  // An interval below one second is ignored and SAVE_EVERY stays; _save_slice divides by this
  // value, so it must not become 0.
  if (options.save_every >= 1.0) _save_every = options.save_every;
  stop_ = std::move(options.stop);
  // The option wins over WZ_DATA, and that over the per-user folder; each step runs only while the
  // path is still empty.
  if (data_dir.empty()) data_dir = env("WZ_DATA");
  if (data_dir.empty()) data_dir = user_data_dir() + "/players";
  while (data_dir.size() > 1 && data_dir.back() == '/') data_dir.pop_back();
  std::shared_ptr<RecordStore> store = std::move(options.store);
  // Folders are created only for the file store; a store handed in through the options leaves the
  // disk alone here.
  if (!store) {
    make_dirs(data_dir + "/accounts");
    store = std::make_shared<FileStore>(data_dir);
  }
  saves_ = std::make_unique<SaveWriter>(options.save_thread, std::move(store));

  switches.group_scaling = env("WZ_TEST_GROUP_SCALING") == "1";
  switches.mob_scaling = env("WZ_TEST_MOB_SCALING") == "1";
  switches.frost = env("WZ_TEST_FROST") == "1";
  switches.dragon = env("WZ_TEST_DRAGON") == "1";
  // For these two any non-empty value counts, even "0", while the four above need exactly "1".
  switches.mount_any = !env("WZ_TEST_MOUNT").empty();
  switches.home_any = !env("WZ_TEST_HOME").empty();

  _load_pk_table();
  // One entry per gather spot, indexed by spot id; time 0 makes each ready from the start.
  gather_ready.assign(WorldLayout::gather_spots().size(), 0.0);
  // Has to follow the switches, since _spawn_mob reads mob_scaling when it sets a monster's
  // health.
  if (options.spawn_camps) spawn_camps();
  log_line("[server] world ready: %d monsters, %d props", int(mobs.size()),
           int(WorldLayout::props().size()));
}

// Defined here, where SaveWriter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
ServerWorld::~ServerWorld() = default;

void ServerWorld::flush_saves() {
  saves_->flush();
}

// True needs both: the writer finished in time and no record is left failing. A finished flush
// with failed writes therefore returns false too.
bool ServerWorld::flush_saves_for(double seconds) {
  const bool done = saves_->flush_for(seconds);
  if (!done || saves_->failing() > 0)
    log_warning("[server] %zu records not stored after %.0f s%s", saves_->failing(), seconds,
                done ? "" : ", writes still under way");
  return done && saves_->failing() == 0;
}

void ServerWorld::spawn_camps() {
  for (const auto& camp : GameData::CAMPS)
    for (int i = 0; i < camp.count; ++i)
      _spawn_mob(std::string(camp.type), camp.center, camp.radius);
}

// ---- monsters -------------------------------------------------------------------------------

Monster& ServerWorld::_spawn_mob(const std::string& type, Vec2 center, double radius) {
  // A type without a definition still spawns, with scale 1 and 1 health.
  Monster m;
  m.id = _next_mob++;
  m.type = type;
  m.camp_center = center;
  m.camp_radius = radius;
  const GameData::MobType* def = GameData::find_mob(type);
  m.scale = def ? def->scale : 1.0;
  m.maxhp = def ? double(def->hp) : 1.0;
  // Scaling must come before _reset_mob, which copies maxhp into hp.
  if (def && (GameData::MOB_GEAR_SCALING || switches.mob_scaling)) {
    GameData::MobScale s = GameData::mob_scale(def->level);
    m.maxhp *= s.hp;
    m.gear_dmg = s.dmg;
  }
  SeededRng& rng = global_rng();
  double a = rng.range(0.0, 2.0 * std::numbers::pi);
  double u = rng.randf();
  // A random direction and a random share of the radius: u = 0.5 with radius 10 puts home 5 from
  // the center. As the share is not square-rooted, homes lie denser towards the middle.
  m.home = center + Vec2{std::cos(a), std::sin(a)} * (u * radius);
  // The reference stays good while other monsters are added, because map nodes do not move; it
  // ends when this monster is erased.
  Monster& placed = mobs[m.id] = std::move(m);
  _reset_mob(placed);
  return placed;
}

// Starts the monster's life afresh at home with full health. Id, type, camp, home and maxhp are
// kept, so they must be set before the call.
void ServerWorld::_reset_mob(Monster& m) {
  m.pos = m.home;
  m.hp = m.maxhp;
  m.dead = false;
  m.target = 0;
  m.threat.clear();
  m.dots.clear();
  m.returning = false;
  m.yaw = global_rng().range(0.0, 2.0 * std::numbers::pi);
  m.stun_until = 0.0;
  m.root_until = 0.0;
  m.attack_at = 0.0;
  // Counted from the current server time, unlike the timers set to 0: a reset at 100 s gives 105
  // s.
  m.special_at = now() + 5.0;
  m.wander_at = 0.0;
  m.wander_to = m.home;
  m.respawn_at = 0.0;
}

// ---- audiences --------------------------------------------------------------------------------

void ServerWorld::send_bytes(PeerId id, CallId call, const SharedBytes& bytes) {
  transport_.send(id, call, bytes);
}

void ServerWorld::_send(PeerId id, const json& event) {
  send_bytes(id, CallId::s_event, share_bytes(encode_event(event)));
}

// _broadcast searches this grid with VIEW_RADIUS, so changing only one of the two sizes stops the
// build.
static_assert(HeroGrid::SIDE == GameData::VIEW_RADIUS);

// Through the grid that follows every move: the same heroes as testing the distance of every
// hero in the world, at the cost of the few near the point.
void ServerWorld::_broadcast(Vec2 pos, const json& event) {
  // Differing counts mean the grid does not yet follow the same heroes as players, so it is
  // brought up to date before the search.
  if (hero_grid_.size() != players.size()) _follow_heroes();
  SharedBytes bytes;
  hero_grid_.near(pos, GameData::VIEW_RADIUS, [&](PeerId id) {
    // Encoded when the first hero is found: an event with nobody near costs no encoding, and all
    // receivers share one buffer.
    if (!bytes) bytes = share_bytes(encode_event(event));
    send_bytes(id, CallId::s_event, bytes);
  });
}

void ServerWorld::_follow_heroes() {
  for (auto& [id, p] : players) {
    hero_grid_.track(p.pos, id);
    hero_grid_.recheck(p.pos);
  }
}

void ServerWorld::_broadcast_all(const json& event) {
  if (players.empty()) return;
  SharedBytes bytes = share_bytes(encode_event(event));
  for (const auto& [id, p] : players) send_bytes(id, CallId::s_event, bytes);
}

// An unknown party id is ignored, and members who are not in the world are skipped.
void ServerWorld::_party_send(int64_t party_id, const json& event) {
  auto it = parties.find(party_id);
  if (it == parties.end()) return;
  SharedBytes bytes = share_bytes(encode_event(event));
  for (PeerId member : it->second)
    if (players.count(member)) send_bytes(member, CallId::s_event, bytes);
}

void ServerWorld::_tell(PeerId id, const std::string& text) {
  _send(id, Events::error(text));
}

// Yaw 0 looks along +z and a quarter turn along +x: from (0, 0) to x = 3, z = 0 gives pi/2. Two
// equal points give 0.
double ServerWorld::_yaw_to(Vec2 from, Vec2 to) {
  return std::atan2(to.x - from.x, to.z - from.z);
}

void ServerWorld::_welcome(const Hero& p, const std::string& token) {
  send_bytes(p.id, CallId::s_welcome, share_bytes(encode_welcome(p.id, Events::welcome(p, token))));
}

// ---- the state of a connection ----------------------------------------------------------------

bool ServerWorld::in_state(PeerId id, Needs needs) const {
  const bool playing = players.count(id) > 0;
  switch (needs) {
    case Needs::nothing:
      return true;
    case Needs::not_playing:
      return !playing;
    // A session alone is not enough: a connection with a hero in the world does not count as being
    // at the hero selection.
    case Needs::logged_in:
      return !playing && sessions.count(id) > 0;
    case Needs::in_world:
      return playing;
  }
  // Reached only by a value that no case names, which is refused.
  return false;
}

// ---- lookups ----------------------------------------------------------------------------------

Hero* ServerWorld::hero(PeerId id) {
  // The pointer goes straight into the map and holds until that hero is erased, so look him up
  // again after anything that may remove him.
  auto it = players.find(id);
  return it == players.end() ? nullptr : &it->second;
}

Monster* ServerWorld::mob(int64_t id) {
  auto it = mobs.find(id);
  return it == mobs.end() ? nullptr : &it->second;
}

// Lower-cases both names and trims blanks, tabs and line ends from the wanted one only, so " Mira
// " finds the hero Mira. It walks through the heroes in the world; one who is offline gives
// nullptr.
Hero* ServerWorld::_player_by_name(const std::string& name) {
  std::string wanted = lower_name(name);
  size_t a = wanted.find_first_not_of(" \t\r\n");
  size_t b = wanted.find_last_not_of(" \t\r\n");
  wanted = a == std::string::npos ? std::string() : wanted.substr(a, b - a + 1);
  for (auto& [id, p] : players)
    if (lower_name(p.name) == wanted) return &p;
  return nullptr;
}

// The switch lifts the rule for everyone; otherwise name and level decide, the name passed in
// lower case.
bool ServerWorld::dragon_allowed(const Hero& p) const {
  return switches.dragon || GameData::dragon_ok(lower_name(p.name), p.level);
}

}  // namespace wz
