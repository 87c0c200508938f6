#pragma once
// The authoritative world of the server. It owns every live record (heroes in the world by peer
// id, monsters by id, ground loot by hero name, parties, dungeon instances, login sessions),
// answers the client calls that the network layer forwards to it, and runs the fixed 20 Hz tick.
// Everything happens on one thread: a call handler or a tick runs to completion before the next.
//
// The implementation is spread over files by concern: server_world.cpp (start-up, audiences,
// helpers), server_accounts.cpp (login, hero list, deleting, files), server_enter.cpp (entering,
// leaving, developer switches), server_tick.cpp (tick, regeneration, interest grid),
// server_snapshot.cpp, server_move.cpp, server_npc.cpp (interaction, gates, quest chain),
// server_progress.cpp (stats, experience, inventory message, ground loot), and the fighting and
// service files named at their helpers below. Those helpers are the world's own; what others
// may use is public.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/record.h"
#include "core/vec2.h"
#include "core/worker_pool.h"
#include "net/calls.h"
#include "net/net_world.h"
#include "server/ground_item.h"
#include "server/hero.h"
#include "server/hero_grid.h"
#include "server/instance.h"
#include "server/login_guard.h"
#include "server/monster.h"

namespace wz {

class WorldTransport;
class WireWriter;
class SaveWriter;
class RecordStore;
namespace GameData {
struct MobType;  // fighting
}
namespace test {
class TestWorld;
}

inline constexpr double SAVE_EVERY = 30.0;
inline constexpr const char* TEXT_HERO_DAMAGED =
    "Dieser Held kann nicht geladen werden. Bitte wende dich an den Betreiber des Servers.";
inline constexpr const char* TEXT_STORE_DOWN =
    "Die Heldendaten sind gerade nicht erreichbar. Bitte versuche es gleich noch einmal.";
inline constexpr const char* TEXT_HERO_ELSEWHERE =
    "Dieser Held ist gerade in einer anderen Welt unterwegs. Bitte versuche es später noch "
    "einmal.";
inline constexpr const char* TEXT_HERO_TAKEN_ELSEWHERE =
    "Dein Held ist jetzt in einer anderen Welt unterwegs. Diese Verbindung wird getrennt.";
inline constexpr const char* TEXT_SAVE_FAILED =
    "Speichern fehlgeschlagen – dein Fortschritt ist noch nicht gesichert.";
// Hero life returns only this long after the last hit.
inline constexpr double REGEN_DELAY = 6.0;

// What the world takes from its surroundings; every field has a working default, tests replace
// the clocks and the environment.
struct WorldOptions {
  // Empty: WZ_DATA when set and not empty, else "players" in the per-user data folder.
  std::string data_dir;
  // Where accounts and heroes are kept; empty: the files of data_dir.
  std::shared_ptr<RecordStore> store;
  // Server time in seconds (only grows); default: seconds since the process started.
  std::function<double()> clock;
  // Unix seconds, for the suffix of deleted hero files; default: the system clock.
  std::function<int64_t()> unix_clock;
  // Environment lookup for the developer switches; default: the process environment.
  std::function<std::string(const char*)> env;
  // False leaves the world without monsters (tests that place their own).
  bool spawn_camps = true;
  // Hero and account files written by a writer thread (the server program); false writes each
  // one in the call that saves it.
  bool save_thread = false;
  // Threads that check and hash passwords, handing results back at the next tick; 0 checks
  // them in the call (tests).
  int auth_threads = 0;
  // Threads that read accounts and heroes for logins and entries (and take hero leases), so a
  // slow or gone database never holds up a tick; 0 reads them in the call (tests).
  int store_threads = 0;
  LoginLimits login_limits;
  // Seconds between two saves of each hero in the world.
  double save_every = SAVE_EVERY;
  // The program's orderly stop (saving everyone), called when an operator's shutdown countdown
  // ends; unset, the countdown only announces.
  std::function<void()> stop;
};

// The developer switches read once when the world is created (the others are read on entry or
// during play, see server_enter.cpp).
struct WorldSwitches {
  bool group_scaling = false;
  bool mob_scaling = false;
  bool frost = false;      // no level limit at the frost and dusk gates
  bool dragon = false;     // every hero may fly
  bool mount_any = false;  // no level limit for the horse
  bool home_any = false;   // no level limit for the home
  bool boss_test = false;  // set by WZ_TEST_BOSS on every entry
};

// A connection's login: the account record as loaded at login (dropped once the hero is in the
// world) and the token issued then.
struct Session {
  json account;
  std::string token;
  // The account file's `"admin": true`: its heroes may give the console's commands in the chat.
  bool admin = false;
  // Where the hero in the world connects from (the join and leave lines name it).
  std::string address;
};

// A kicked account may come back after this long (the client reconnects by itself after a lost
// connection, so a kick without it would be undone within seconds).
inline constexpr double KICK_REJOIN_DELAY = 60.0;
// `shutdown` without a number counts down this many seconds.
inline constexpr int64_t SHUTDOWN_DEFAULT_DELAY = 60;
// An administration command's duration ("90s", "30m", "12h", "7d", "2w"; a bare number counts
// minutes): seconds, or nothing for a word that is no duration.
std::optional<int64_t> admin_duration(std::string_view word);

class ServerWorld : public NetWorld {
 public:
  ServerWorld(WorldTransport& transport, WorldOptions options = {});
  ~ServerWorld() override;
  ServerWorld(const ServerWorld&) = delete;
  ServerWorld& operator=(const ServerWorld&) = delete;

  // ---- client calls (the network layer's world side) ----
  // Dispatch passes a call on only in its state; so a handler of a call that needs the world
  // finds the sender's hero there.
  bool in_state(PeerId id, Needs needs) const override;
  void on_join(PeerId id, const std::string& name, const std::string& cls,
               const std::string& secondary, const std::string& secret) override;
  void on_login(PeerId id, const std::string& account, const std::string& secret) override;
  void on_play(PeerId id, const std::string& name, const std::string& cls,
               const std::string& secondary, const json& look) override;
  void on_delete_hero(PeerId id, const std::string& name) override;
  void on_move(PeerId id, GroundPos pos, double yaw, int64_t seq) override;
  void on_skill(PeerId id, int64_t slot, int64_t target) override;
  void on_interact(PeerId id) override;
  void on_respawn(PeerId id) override;
  void on_equip(PeerId id, int64_t item_id) override;
  void on_unequip(PeerId id, const std::string& slot) override;
  void on_sell(PeerId id, int64_t item_id) override;
  void on_socket(PeerId id, int64_t item_id, int64_t rune_id) override;
  void on_fuse(PeerId id, int64_t rune_id) override;
  void on_unsocket(PeerId id, int64_t item_id) override;
  void on_add_socket(PeerId id, int64_t item_id) override;
  void on_upgrade(PeerId id, int64_t item_id) override;
  void on_buy(PeerId id, int64_t index) override;
  void on_party(PeerId id, const std::string& cmd, const std::string& arg) override;
  void on_chat(PeerId id, const std::string& text) override;
  void on_craft(PeerId id, int64_t index) override;
  void on_potion(PeerId id) override;
  void on_snap_ack(PeerId id, int64_t number) override;
  void on_leave(PeerId id) override;

  // The login of on_join and c_login. A password is checked on the worker threads, so the
  // answer may come at a later tick; `then` runs once the login is accepted.
  void login(PeerId id, const std::string& account, const std::string& secret,
             std::function<void()> then = {});
  // Password checks handed to the workers whose answer has not been taken up yet.
  size_t logins_pending() const { return checking_.size(); }
  const LoginLimits& login_limits() const { return guard_.limits(); }

  // ---- administration: the console and heroes of admin accounts in the chat ----
  // Runs one command line given by `by` (named in the log). Answers go to `reply`, some later:
  // a ban is answered once the account file is on disk. `console` allows granting admin rights.
  void admin_command(const std::string& line, const std::string& by,
                     const std::function<void(const std::string&)>& reply, bool console);
  // Seconds until a running shutdown countdown ends; negative when none runs.
  double shutdown_in() const { return _shutdown.at < 0.0 ? -1.0 : _shutdown.at - now(); }

  // ---- the tick ----
  // One fixed step of dt seconds (normally 1 / TICK_RATE).
  void tick(double dt);
  // Saves every hero in the world (when the server stops).
  void save_all();
  // Returns once every file handed to the writer is on disk.
  void flush_saves();
  // Waits at most `seconds` for the saves under way; false (with a warning naming how many
  // records are not stored) when some were not done by then.
  bool flush_saves_for(double seconds);
  SaveWriter& saves() { return *saves_; }
  double now() const { return clock_(); }

  // ---- state (names as the game's records name them) ----
  std::string data_dir;
  // Every hero of `players` by cell, following their moves; before `players`, so it outlives the
  // positions it follows.
  HeroGrid hero_grid_;
  std::map<PeerId, Hero> players;
  std::map<int64_t, Monster> mobs;
  int64_t _next_mob = 1;
  std::map<PeerId, Session> sessions;
  std::map<PeerId, int> _fails;
  std::map<std::string, std::vector<GroundItem>> ground_loot;
  int64_t _next_gid = 1;
  std::vector<double> gather_ready;  // by gather spot id: server time it is ready again
  std::map<int64_t, std::vector<PeerId>> parties;
  std::map<int64_t, Instance> instances;
  int64_t _next_instance = 1;
  std::map<std::string, int64_t> pk_table;
  int64_t _tick = 0;
  double _save_timer = 0.0;
  // The periodic save goes round the heroes a slice per tick: each tick adds
  // players / (SAVE_EVERY * TICK_RATE) heroes to save, the cursor names the last one saved.
  double _save_budget = 0.0;
  double _save_every = SAVE_EVERY;
  PeerId _save_cursor = 0;
  // Damaged hero files already copied aside in this run (one copy each, however often tried).
  std::set<std::string> _damaged_kept;
  WorldSwitches switches;
  // Monsters updated in the last tick (the 30-second log line reports it).
  int awake_last_tick = 0;
  // The tick thread's processor seconds in the parts of the last tick: the answers of the
  // password and save threads taken up (logins, entering), the world's own steps, and the
  // snapshot round (the grid rebuilt, every snapshot built and handed over).
  struct TickCost {
    double answers = 0.0, world = 0.0, snapshots = 0.0;
  };
  TickCost last_tick_cost;
  // Logins accepted and refused for a wrong secret since the start (the metrics).
  uint64_t logins_ok = 0, logins_failed = 0;

  // ---- the interest grid's cells (VIEW_RADIUS square) ----
  using CellKey = int64_t;
  static CellKey cell_key(int64_t cx, int64_t cz) { return (cx << 32) ^ (cz & 0xffffffffLL); }
  static CellKey _cell_of(Vec2 pos);
  // The 3x3 block of cells around the cell of pos: everything within VIEW_RADIUS lies in it.
  static std::array<CellKey, 9> _cells_around(Vec2 pos);

  // ---- lookups ----
  Hero* hero(PeerId id);
  Monster* mob(int64_t id);
  bool dragon_allowed(const Hero& p) const;
  // Unix seconds from the world's calendar clock (days and weeks are UTC).
  int64_t unix_time() const { return unix_clock_(); }
  // Forgets the rows encoded for the last snapshot round (the tick starts each round with it).
  void begin_snapshot_round();
  std::string env(const char* name) const { return env_(name); }
  WorldTransport& transport() { return transport_; }

 private:
  // The tests drive single helpers, through a world that opens them (tests/server/test_world.h).
  friend class test::TestWorld;

  // ---- interest grid ----
  struct RowRef {
    uint32_t off = 0;
    uint32_t len = 0;  // 0: not encoded in this round yet
  };
  // A figure's rows in this round, encoded by the first receiver that lists it: the full row
  // (both forms), and for the delta form the short row with every value (`brief`) and the short
  // row ending after the position and yaw (`motion`), with the figure's id and row versions, so
  // that a receiver reads nothing but this.
  struct EncodedRow {
    RowRef full, brief, motion;  // full.len 0: not encoded yet
    int32_t id = 0;
    uint32_t ver = 0, fixed_at = 0, tail_at = 0;
    bool listed = true;  // false: a monster that died after the grid was built
  };
  struct Bucket {
    std::vector<PeerId> heroes;
    std::vector<int64_t> mobs;
    // The same records by address, and their encoded snapshot rows: valid only during the
    // snapshot round that follows the rebuild (nothing enters or leaves in between).
    std::vector<Hero*> hero_refs;
    std::vector<const Monster*> mob_refs;
    // Their positions side by side: the snapshot round tests every candidate's distance, and
    // reading it from the records missed the cache on every one.
    std::vector<Vec2> hero_pos;
    std::vector<Vec2> mob_pos;
    std::vector<EncodedRow> hero_rows;
    std::vector<EncodedRow> mob_rows;
    // The cells of the 3x3 block around this one that have a bucket, in _cells_around's order
    // (null where none), found once per grid (`around_of` says which) instead of per receiver.
    std::array<std::pair<CellKey, Bucket*>, 9> around{};
    uint64_t around_of = 0;
  };
  std::unordered_map<CellKey, Bucket> _cells;
  std::unordered_set<CellKey> _awake;

  Bucket& _bucket(Vec2 pos);
  // Heroes (kind 0) or living monsters (kind 1) listed in the 3x3 cells around pos; callers
  // check the exact distance.
  std::vector<int64_t> _near(Vec2 pos, int kind) const;
  bool _idle(const Monster& m) const;
  void _rebuild_grid();

  // ---- administration (server_admin.cpp) ----
  struct Kicked {
    double until = 0.0;
    std::string reason;
  };
  struct Shutdown {
    double at = -1.0;  // server time of the stop; negative: no countdown
    std::string text;
    size_t step = 0;  // the next countdown step to announce
  };
  std::map<std::string, Kicked> _kicked;  // by account key
  Shutdown _shutdown;
  std::function<void()> stop_;
  // Peers of an account: its heroes in the world and its connections at the hero selection.
  std::vector<PeerId> _peers_of_account(const std::string& key) const;
  // The account a hero or account name belongs to ("" for none) and, with `read`, its record,
  // for `then` at a later tick: the store is asked off the tick when the name is not online.
  void _with_account(const std::string& name, bool read,
                     std::function<void(const std::string& account, json acc)> then);
  // kick, ban, unban, op, deop once the account is known (empty: none) and, but for kick, read.
  void _account_command(const std::vector<std::string>& w, const std::string& cmd,
                        const std::string& name, const std::string& by,
                        const std::function<void(const std::string&)>& reply,
                        const std::string& account, json acc);
  // Why the account may not play now (banned, kicked a moment ago); "" when it may.
  std::string _access_refusal(const json& account);
  void _disconnect_account(const std::string& key, const std::string& text);
  void _announce(const std::string& text);
  void _admin_tick();

  // ---- audiences ----
  // The hero (or a peer at the login screen, for `heroes` and `error`).
  void _send(PeerId id, const json& event);
  // Every hero in the world within VIEW_RADIUS of pos.
  void _broadcast(Vec2 pos, const json& event);
  void _broadcast_all(const json& event);
  // Lets hero_grid_ follow every hero of `players` (it starts following a hero when an event
  // first needs it) and puts back any that moved past it.
  void _follow_heroes();
  // Each member of the party, one by one.
  void _party_send(int64_t party_id, const json& event);
  void _tell(PeerId id, const std::string& text);
  // The second half of a login, on the tick thread, once the secret has been checked (`checked`
  // is the credential record after the check: a new or rewritten password hash).
  void _finish_login(PeerId id, json acc, bool created, bool waited, const std::string& refusal,
                     const json& checked, const std::function<void()>& then);
  // `/passwort ALT NEU`: the old password checked, the new one set, other devices logged out.
  void _change_password(Hero& p, const std::vector<std::string>& words);
  // Runs `check` on a worker and `finish` with its answer on the tick thread, unless the
  // connection has gone meanwhile; false (player told) when too many checks wait already.
  bool _check_off_tick(PeerId id, const std::string& account_key,
                       std::function<std::string(json&)> check, json auth,
                       std::function<void(const std::string&, const json&)> finish);
  // Runs `read` on a store reader thread; the answer it returns runs on the tick thread, with
  // `here` false when the connection has gone (or begun something else) meanwhile, so that it
  // can give back what it took. The connection counts as busy until then (no second login or
  // entry). `read` touches nothing of the world but through the store.
  using StoreAnswer = std::function<void(bool here)>;
  void _read_off_tick(PeerId id, std::function<StoreAnswer()> read);
  // The second half of a login: the account as it is now and its hero rows read off the tick,
  // then the session kept, the account saved and the hero list sent.
  void _accept_login(PeerId id, json acc, bool created, bool waited, const json& checked,
                     const std::function<void()>& then);
  // The end of a login: the session kept, the account saved (a new one confirmed first) and the
  // hero list sent, unless a ban came meanwhile.
  void _keep_login(PeerId id, json acc, bool created, const json& checked,
                   const std::function<void()>& then, const json& rows);
  // The second half of deleting, once the hero is retired: the account without him stored and
  // the list sent.
  void _deleted_hero(PeerId id, const std::string& hero_name, const json& base, const json& listed,
                     const json& rows);
  // The last step of `/passwort`: the new hash stored if the account still has the old one.
  void _store_password(PeerId id, const std::string& name, const std::string& key,
                       const std::string& address, const std::string& before, const json& checked,
                       json fresh);
  // Writes a new hero's file and its account's; `written` runs once both are on disk (the
  // player is told when either fails, and the hero file is taken back).
  void _create_hero_files(PeerId id, const std::shared_ptr<Hero>& hero,
                          std::function<void()> written);
  // Entering once the store has answered (the checks, takeover, the record).
  struct EntryRead;
  void _enter(PeerId id, const std::string& name, const std::string& cls,
              const std::string& secondary, const json& look, const EntryRead& r);
  // Leaving: the hero saved and taken out; `keep_lease` for a takeover by the same hero in this
  // world. Returns the record saved (empty without a hero in the world).
  json _leave(PeerId id, bool keep_lease);
  // The second half of entering: the hero in the world, welcomed, greeted, saved.
  void _place_hero(Hero p);
  // Marks the connection busy (no login or entry meanwhile) until _release with the same mark;
  // false when the connection has gone or been marked again since.
  uint64_t _hold(PeerId id);
  bool _release(PeerId id, uint64_t hold);
  // Takes one line of the hero's chat allowance; false (and told once) when it is used up.
  bool _chat_allowed(Hero& p);
  static double _yaw_to(Vec2 from, Vec2 to);
  void _welcome(const Hero& hero, const std::string& token);

  // ---- lookups ----
  Hero* _player_by_name(const std::string& name);

  // ---- accounts and files ----
  std::string _account_path(const std::string& name) const;
  std::string _hero_path(const std::string& name) const;
  // `down` (when given) is set when the store could not be asked: the empty answer says nothing.
  json _load(const std::string& hero_name, bool* down = nullptr) const;
  bool _hero_file_exists(const std::string& hero_name) const;
  // Copies a hero file and its backup that cannot be read to P.corrupt-<time>, with a warning.
  void _keep_damaged_aside(const std::string& path);
  json _load_account(const std::string& name, bool* down = nullptr) const;
  // `base`: the account as read before the change (null: read as absent).
  void _save_account(const json& account, const json& base);
  void _save(const Hero& p);
  // Reads the store: call it on a store reader thread (or where reads may wait).
  json _hero_rows(const json& account) const;
  // Sends the hero list with rows read before (by _hero_rows).
  void _send_heroes(PeerId id, const json& rows);

  // ---- entering ----
  void _apply_entry_switches(Hero& p, bool first_entry);
  // Where a hero stored at pos stands after entering (push-out, dungeon rescue).
  static Vec2 _entry_position(Vec2 stored);
  // The portal of the dungeon kind of the slot at pos, plus (0, -3).
  static Vec2 _outside_dungeon(Vec2 pos);
  void _load_pk_table();

  // ---- tick parts ----
  void _update_player(Hero& p, double dt, double t);
  // The periodic save's share of this tick.
  void _save_slice(double dt);
  // Tells each hero once when the file's save failed, and again only after one succeeded; in
  // a world without the writer thread it also retries the failed writes.
  void _check_saves();
  // Rebuilds the grid and sends every hero its snapshot.
  void _snapshot_round(double t);
  // Builds and sends one snapshot. Within the tick's snapshot round it uses the fresh grid;
  // called at any other time it rebuilds the grid first.
  void _send_snapshot(Hero& p, double t);
  // The delta form of it, for a client that acknowledges its snapshots: the rest of the
  // message once its rows are matched (delta_changed_, delta_gone_).
  void _send_delta(Hero& p, double t, SnapHistory::State& next, const SnapHistory::State* base,
                   uint32_t heroes_changed, uint32_t mobs_changed);
  void _own_pairs(const Hero& p, double t, WireWriter& w, std::vector<uint32_t>* at) const;
  void _party_rows(const Hero& p, WireWriter& w) const;
  void _ground_rows(const Hero& p, WireWriter& w) const;
  std::vector<int> _gone_spots(const Hero& p, double t) const;

  // ---- monsters ----
  Monster& _spawn_mob(const std::string& type, Vec2 center, double radius);
  void _reset_mob(Monster& m);

  // ---- progress and items ----
  void _apply_stats(Hero& p, bool refill);
  void _give_xp(Hero& p, int64_t amount);
  void _send_inv(Hero& p);
  json _daily_row(Hero& p);
  json _weekly_row(Hero& p);
  void _drop_item(Hero& p, json item, Vec2 at, bool scatter = true);
  void _tick_ground_loot(double t);

  // ---- parties ----
  // `tell` sends the leaving hero his own line (not when his connection is going away).
  void _party_leave(Hero& p, bool tell = true);
  void _party_note(int64_t party_id, const std::string& text);

  // ---- NPCs, gates and the quest chain ----
  void _travel(Hero& p, Vec2 to, int zone);
  void _talk(Hero& p, const std::string& npc);
  void _quest_dialog(Hero& p, const std::string& giver);
  // A kill of a monster of this type by the hero (as fighter or party bystander): counts for
  // his active quest when it hunts that type, up to the quest's count. The kill code calls it.
  void _count_quest_kill(Hero& p, std::string_view mob_type);

  // ---- hand-offs to the combat, monster, dungeon and service code ----
  void _update_mob(Monster& m, double dt, double t);
  void _tick_instances(double t);
  void _enter_dungeon(Hero& p, const std::string& kind);
  // The open instance of the kind a hero enters: his party's (party id, else 0), else the one
  // his lost connection left, else his own (hero: his name in lower case); nullptr for none.
  Instance* _find_instance(const std::string& kind, int64_t party, const std::string& hero);
  void _leave_dungeon(Hero& p);
  void _open_chest(Hero& p, Instance& inst);
  void _send_stash(Hero& p);
  void _offer_home(Hero& p);
  void _show_board(Hero& p);
  void _show_arena_board(Hero& p);
  void _offer_skill(Hero& p);
  void _shrine_read(Hero& p);
  void _shrine_touch(Hero& p, int stone);
  void _gather(Hero& p, double t);

  // ---- services between fights (tasks, items, party and chat, arena, home, trainer,
  // shrine): server_tasks.cpp, server_inventory.cpp, server_party.cpp, server_chat.cpp,
  // server_arena.cpp, server_home.cpp, server_trainer.cpp, server_shrine.cpp ----
  std::string _today() const;
  // The hero's task records, renewed first when the day or week has changed.
  TaskBook& _daily(Hero& p);
  TaskBook& _weekly(Hero& p);
  // Task progress: kind "kill" with the monster type (the kill code calls it once per
  // rewarded fighter, amount 1), "gather" with the material key; the daily progress passes it on
  // to the weekly one. Kind "days" (weekly only) counts a day with every daily task done.
  void _daily_progress(Hero& p, std::string_view kind, std::string_view what, int64_t amount);
  void _weekly_progress(Hero& p, std::string_view kind, std::string_view what, int64_t amount);

  int _bag_index(const Hero& p, int64_t item_id) const;
  // The worn item with the id, else the bag item with it unless that is a rune; never the
  // stash. The pointer lives until the bag or equipment changes.
  json* _find_gear(Hero& p, int64_t item_id);
  bool _at_smith(const Hero& p) const;
  bool _at_trader(const Hero& p) const;
  void _sell_junk(Hero& p);
  void _shift_rune(Hero& p, int64_t rune_id);

  // Members of p's party other than p who are in the world, alive and within PARTY_RANGE of
  // pos (the kill code's bystanders).
  std::vector<Hero*> _party_near(const Hero& p, Vec2 pos);
  void _party_invite(Hero& p, const std::string& name);
  void _party_accept(Hero& p);
  void _party_decline(Hero& p);

  // Whether two heroes may fight: both alive, two heroes, not one party, both in the arena.
  bool _pvp_ok(const Hero& a, const Hero& b) const;
  // The same without the life of either: two heroes of no one party, both in the arena.
  bool _pvp_place(const Hero& a, const Hero& b) const;
  // Hero src hits hero q with a rolled skill damage; returns [q's peer id, damage dealt,
  // rounded]. The skill code calls it only for pairs that _pvp_ok allows.
  std::pair<int64_t, int64_t> _hit_hero(Hero& q, double amount, Hero& src);
  // Every monster chasing the hero forgets him and turns to its next target.
  void _release_monsters(const Hero& p);

  void _buy_home(Hero& p);
  bool _at_stash(const Hero& p) const;
  // `into` true: bag to stash ("rein"), false: stash to bag ("raus").
  void _stash_move(Hero& p, bool into, int64_t item_id);
  void _buy_mount(Hero& p);
  void _toggle_mount(Hero& p);
  // Off the horse (skills, damage, entering an instance); a flying hero stays in the air.
  void _dismount(Hero& p);
  void _toggle_fly(Hero& p);
  void _tailor(Hero& p, int64_t cape, bool helm);

  bool _at_trainer(const Hero& p) const;
  void _learn_skill(Hero& p);
  // An empty skill gives the bar index back its base skill.
  void _swap_skill(Hero& p, const std::string& skill, int64_t slot);

  // ---- fighting (skills, monsters, bosses, kills, dungeon instances): server_combat.cpp,
  // server_monsters.cpp, server_bosses.cpp, server_kills.cpp, server_dungeons.cpp ----
  // Hero src damages the monster; returns [monster id, damage shown]. `silent` marks a poison
  // tick. A hit that brings the health to 0 kills the monster.
  std::pair<int64_t, int64_t> _hit_mob(Monster& m, double amount, PeerId src, bool silent = false);
  // Monster m hits the hero (scaling factors, the shield and the boss test apply).
  void _hit_player(Hero& p, double amount, Monster& m);
  void _leash(Monster& m);
  // Ends the boss phases of a fight: stomp, song, enrage, ember circles, shield and crystal
  // phase; living crystals vanish without a kill. Run by the leash and by the kill.
  void _end_boss_phases(Monster& m);
  // Sets the target to the present, living hero of the monster's place with strictly the
  // highest threat (ties: the first hitter), or 0; returns that hero.
  Hero* _top_threat(Monster& m);
  // The living, walking hero of this instance (0: the open world) strictly nearest to pos and
  // strictly closer than radius (of two as near, the lower peer id).
  Hero* _nearest_player(Vec2 pos, double radius, int64_t instance = 0);
  // The heroes by cells of SEEK_CELL metres, sorted by cell and then peer id, for the monsters'
  // look around: while a tick's monsters update (nothing moves a hero meanwhile, so
  // `seekers_kept_`), the look after SEEK_SCAN_LOOKS looks that tested every hero builds it, and
  // it serves the rest of them; at other times a look tests every hero.
  struct Seeker {
    CellKey cell;
    PeerId id;
    Hero* hero;
  };
  static constexpr double SEEK_CELL = 16.0;
  static constexpr int SEEK_SCAN_LOOKS = 1;
  std::vector<Seeker> seekers_;
  bool seekers_kept_ = false, seekers_valid_ = false;
  int seeker_looks_ = 0;
  void _index_seekers();
  void _wander(Monster& m, const GameData::MobType& def, double dt, double t);
  void _move_mob(Monster& m, Vec2 to, double speed, double dt);
  // A minion or crystal summoned by a boss: its own small camp at `at`, the boss's instance.
  Monster& _summon(const Monster& boss, std::string_view type, Vec2 at, double radius);
  // The boss hooks of the monster tick; those returning bool answer whether the tick stops.
  bool _special(Monster& m, const GameData::MobType& def, double t);
  void _stomp_land(Monster& m, const GameData::MobType& def);
  bool _song_tick(Monster& m, const GameData::MobType& def, double t);
  void _enrage(Monster& m, const GameData::MobType& def);
  void _ember_mark(Monster& m, double t);
  void _ember_tick(Monster& m, const GameData::MobType& def, double t);
  void _mark_hero(Monster& m, double t);
  void _mark_burst(Monster& m, const GameData::MobType& def);
  void _crystal_check(Monster& m);
  void _crystal_watch(Monster& m);
  void _kill_mob(Monster& m);
  void _give_loot(Hero& p, const std::string& mob_type, Vec2 at, int max_r, std::string_view kind);
  void _roll_card(Hero& p, const std::string& mob_type);
  int _drop_cap(const Monster& m) const;
  std::string _drop_kind(const Monster& m) const;
  void _scale_instance(Instance& inst, const Hero& p);

  void spawn_camps();
  void send_bytes(PeerId id, CallId call, const SharedBytes& bytes);

  WorldTransport& transport_;
  std::unique_ptr<SaveWriter> saves_;
  std::function<double()> clock_;
  std::function<int64_t()> unix_clock_;
  std::function<std::string(const char*)> env_;
  LoginGuard guard_;
  double guard_pruned_ = 0.0;
  // Connections whose password is being checked (one check at a time each), with the number
  // of their check, so an answer never reaches a later connection that got the same id.
  std::map<PeerId, uint64_t> checking_;
  uint64_t checks_ = 0;
  // Password checks of an account under way: many connections guessing at once would each get
  // an answer before the first failure is counted.
  std::map<std::string, int> checking_accounts_;

  // The current snapshot round: its rows, encoded once, each receiver's own parts, and the
  // pieces of every receiver's message. A round starts a fresh store while messages of an
  // earlier one still wait to be written; otherwise it reuses it.
  std::shared_ptr<PieceStore> round_ = std::make_shared<PieceStore>();
  // Reused by every snapshot: the writer of the parts of one's own, and the rows in view.
  std::unique_ptr<WireWriter> snap_writer_;
  std::vector<RowRef> heroes_in_view_, mobs_in_view_;
  // The ground loot's owners by name, rebuilt each snapshot round.
  std::vector<std::pair<std::string_view, Hero*>> loot_owners_;
  // True from a grid rebuild until the tick's snapshot round is over: the grid's record
  // addresses may be used.
  bool grid_refs_valid_ = false;
  // Counts the grid's rebuilds (a bucket's neighbours are good for one grid).
  uint64_t grid_number_ = 0;
  // Heroes being deleted (lower-case names): not entered until the delete is done.
  std::set<std::string> deleting_;
  EncodedRow encode_hero_row(const Hero& p, double t, WireWriter& w);
  EncodedRow encode_mob_row(const Monster& m, WireWriter& w);
  // The rows of one figure: `full` writes its full row into the writer and notes where the
  // values that do not move lie, `tail` writes life and the flags of its short row.
  template <typename Full, typename Tail>
  EncodedRow _encode_row(int64_t id, Vec2 pos, double yaw, RowVersions& wire, uint32_t short_count,
                         WireWriter& w, Full&& full, Tail&& tail);
  template <typename Encode>
  void _encode_cell(std::vector<EncodedRow>& rows, Encode&& encode);
  // The short rows of the cell being encoded, until they join the store after its full rows.
  std::string motion_side_, brief_side_;
  // Last, so they go first: their threads are joined before anything a completion would touch.
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<WorkerPool> readers_;
  // Row versions for the delta form: one clock for every hero and monster, so a version never
  // belongs to two rows.
  uint32_t wire_clock_ = 0;
  uint32_t _next_wire_ver();
  std::string row_scratch_;
  std::vector<char> delta_matched_[2];
  std::vector<uint32_t> in_view_;
  std::vector<RowRef> delta_changed_[2];
  std::vector<int64_t> delta_gone_[2];
  std::vector<const GroundItem*> delta_ground_;
  std::vector<uint32_t> delta_pairs_;
  std::unique_ptr<WireWriter> own_writer_;
};

}  // namespace wz
