#pragma once
// The shared rule tables of the game: classes and skills, levelling, monsters, camps and bosses,
// NPC spots, the quest chain and the daily and weekly task tables, with the small pure functions
// that read them. Server and client include the same tables, so both judge and draw alike.
//
// Every table is an ordered, constant-initialised array seen through a span (safe to read from
// any static initialiser); every lookup by key answers nullptr, nullopt or an empty text for an
// unknown key instead of failing. Place constants of the world layout live in
// rules/game_data_places.h (included here), item tables in rules/game_data_items.h.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/vec2.h"
#include "rules/game_data_places.h"

namespace wz {
using json = nlohmann::json;
}

namespace wz::GameData {

// Red, green, blue in 0..1.
using Rgb = std::array<double, 3>;

// ---------------------------------------------------------------------------------------------
// Classes, skills and levelling

enum class SkillKind { target, aoe_self, aoe_target, dash_to, buff, heal, leap_back };

// The record key of a kind ("target", "aoe_self", ...).
std::string_view skill_kind_key(SkillKind kind);
// The kinds that need a chosen target: target, aoe_target, dash_to.
constexpr bool needs_target(SkillKind kind) {
  return kind == SkillKind::target || kind == SkillKind::aoe_target || kind == SkillKind::dash_to;
}

// One skill. Fields without a value in the table are empty optionals (or an empty `buff`).
struct Skill {
  std::string_view key{};
  std::string_view name{};
  SkillKind kind = SkillKind::target;
  std::optional<double> range{};    // greatest distance to the target
  std::optional<double> radius{};   // radius of the area
  std::optional<int> dmg{};         // base damage before level and gear
  double cd = 0.0;                  // cooldown, seconds
  int mp = 0;                       // mana cost
  std::optional<double> stun{};     // seconds a hit monster can do nothing
  std::optional<double> root{};     // seconds a hit monster cannot move
  std::optional<double> heal{};     // fraction of the caster's maximum health
  std::optional<double> dot{};      // total base poison damage ...
  std::optional<double> dot_dur{};  // ... dealt over this many seconds
  std::string_view buff{};          // buff put on the caster ("shield")
  std::optional<double> dur{};      // buff duration
  std::optional<double> dist{};     // leap distance backwards
  bool trainer = false;             // sold by the trainer
};

struct HeroClass {
  std::string_view key{};
  std::string_view name{};
  Rgb color{};
  int hp = 0;                                // base health at level 1
  int mp = 0;                                // base mana at level 1
  std::array<std::string_view, 4> skills{};  // bar indices 0-3
  std::string_view secondary{};              // the skill lent to a hero with this secondary class
  std::string_view desc{};
};

struct TrainerOffer {
  std::string_view skill{};
  int lvl = 0;    // level required
  int price = 0;  // gold
};

struct ClassTrainer {
  std::string_view cls{};
  std::span<const TrainerOffer> offers{};
};

extern const std::span<const HeroClass> CLASSES;  // warrior, mage, ranger
extern const std::span<const Skill> SKILLS;       // the fifteen skills
extern const std::span<const ClassTrainer> TRAINER_SKILLS;

const HeroClass* find_class(std::string_view key);
const Skill* find_skill(std::string_view key);

inline constexpr int MAX_LEVEL = 20;
inline constexpr int XP_LATE_FROM = 8;
inline constexpr double XP_LATE_GROWTH = 1.15;

// Experience a hero of this level gathers to reach the next one: 100 x level^1.6, times
// 1.15 per level past 8, truncated. Levels outside 1..MAX_LEVEL count as the nearest end.
int64_t xp_needed(int64_t level);
// 1 + 0.12 x (level - 1): scales base health, mana, skill damage and poison. Clamped like
// xp_needed.
double stat_mult(int64_t level);

// The hero's skill bar: the class's four skills, the secondary class's lent skill as index 4
// (when it is another known class), then the swaps (map "index" -> trainer skill of the own
// class; index 0 is never replaced). An unknown class has an empty bar. The views point into
// SKILLS and stay valid for the whole run.
std::vector<std::string_view> skill_bar(std::string_view cls, std::string_view secondary);
std::vector<std::string_view> skill_bar(std::string_view cls, std::string_view secondary,
                                        const json& swaps);

// The class's trainer offers in order; empty for an unknown class.
std::span<const TrainerOffer> trainer_offers(std::string_view cls);
bool is_trainer_skill(std::string_view cls, std::string_view key);
// The first offer whose skill is not in `learned` (a JSON list of skill keys); nullptr when
// every offer is learned or the class has none.
const TrainerOffer* next_trainer_skill(std::string_view cls, const json& learned);
const TrainerOffer* next_trainer_skill(std::string_view cls,
                                       const std::vector<std::string>& learned);

// A skill row as a record: key, name, kind and the fields the skill has. Empty for an unknown key.
json skill_json(std::string_view key);
// An offer as {"skill", "lvl", "price"}; {"skill": "", "lvl": 0, "price": 0} for none.
json trainer_offer_json(const TrainerOffer* offer);
// The trainer's one-line description: "Trifft dein Ziel: 12 Schaden, Abklingzeit 1 s, 3 Mana.".
std::string skill_desc(std::string_view key);

// Attributes: each class's main attribute turns into damage percent; stamina into health,
// wisdom into mana and mana regeneration.
struct ClassAttr {
  std::string_view cls{};
  std::string_view attr{};
};
inline constexpr std::array<ClassAttr, 3> CLASS_MAIN_ATTR = {
    {{"warrior", "str"}, {"ranger", "dex"}, {"mage", "int"}}};
inline constexpr double ATTR_DMG_PER_MAIN = 0.5;  // damage percent per main-attribute point
inline constexpr int ATTR_HP_PER_STA = 5;
inline constexpr int ATTR_MP_PER_WIS = 4;
inline constexpr double ATTR_MPR_PER_WIS = 0.2;  // mana per 5 seconds per wisdom point

// The class's main attribute key; empty for an unknown class.
std::string_view main_attr(std::string_view cls);

struct AttrStats {
  int dmg_pct = 0;    // main attribute x 0.5, rounded half away from zero
  int hp = 0;         // sta x 5
  int mp = 0;         // wis x 4
  double mpr5 = 0.0;  // wis x 0.2 mana per 5 seconds
  double mpr_per_second() const { return mpr5 / 5.0; }
};
// Derived stats of attribute sums (a map such as {"str": 3, "wis": 2}; numbers of any kind).
AttrStats attr_stats(std::string_view cls, const json& attrs);

// ---------------------------------------------------------------------------------------------
// Monsters, camps and bosses

enum class MobBody { beast, humanoid, crystal };
std::string_view mob_body_key(MobBody body);

struct MobType {
  std::string_view key{};
  std::string_view name{};
  int level = 1;
  int hp = 1;
  int dmg = 0;
  double speed = 0.0;  // chase speed, metres per second
  double aggro = 0.0;  // notice radius
  int xp = 0;
  double scale = 1.0;
  MobBody body = MobBody::beast;
  Rgb color{};
  bool boss = false;
  std::string_view mech{};  // boss mechanic: "ember", "crystal", "sleep", "veilmark" or empty
  std::string_view adds{};  // minion type summoned at enrage
  int add_count = 0;
  std::string_view yell{};  // shout at enrage
  bool is_static = false;   // never moves or attacks
};

extern const std::span<const MobType> MOBS;  // in table order; mob_for_level relies on it
const MobType* find_mob(std::string_view key);

struct Camp {
  std::string_view type{};
  Vec2 center{};
  double radius = 0.0;
  int count = 0;
};
extern const std::span<const Camp> CAMPS;  // twenty open-world camps, 106 monsters

inline constexpr double BOSS_TELEGRAPH = 1.4;
inline constexpr double BOSS_STOMP_RADIUS = 6.0;
inline constexpr double BOSS_STOMP_MULT = 1.6;
inline constexpr double BOSS_STOMP_EVERY = 9.0;
inline constexpr double BOSS_ENRAGE_EVERY = 6.0;
inline constexpr double BOSS_ENRAGE_AT = 0.5;
inline constexpr double EMBER_RADIUS = 3.2;
inline constexpr double EMBER_DUR = 6.0;
inline constexpr double EMBER_TICK = 0.5;
inline constexpr double EMBER_TICK_MULT = 0.35;
inline constexpr double EMBER_EVERY = 8.0;
inline constexpr double EMBER_ENRAGE_EVERY = 5.0;
inline constexpr double EMBER_REACH = 24.0;
inline constexpr double SONG_EVERY = 15.0;
inline constexpr double SONG_ENRAGE_EVERY = 11.0;
inline constexpr double SONG_CAST = 2.8;
inline constexpr double SONG_RADIUS = 10.0;
inline constexpr double SONG_SLEEP = 3.0;
inline constexpr double SONG_MULT = 1.2;
inline constexpr double SONG_BREAK = 0.05;
inline constexpr double MARK_EVERY = 12.0;
inline constexpr double MARK_ENRAGE_EVERY = 8.0;
inline constexpr double MARK_DELAY = 3.0;
inline constexpr double MARK_RADIUS = 6.0;
inline constexpr double MARK_MULT = 1.5;
inline constexpr double MARK_SELF_MULT = 0.5;
inline constexpr double MARK_REACH = 24.0;
inline constexpr std::array<double, 2> CRYSTAL_AT = {0.7, 0.35};
inline constexpr int CRYSTAL_COUNT = 3;
inline constexpr double CRYSTAL_RING = 7.0;

enum class HitStyle { smash, slash, burst, claw };
std::string_view hit_style_key(HitStyle style);

struct BossHitFx {
  std::string_view boss{};
  HitStyle style = HitStyle::smash;
  Rgb color{};
};
extern const std::span<const BossHitFx> BOSS_HIT_FX;
const BossHitFx* boss_hit_fx(std::string_view boss);

// Level scaling of monsters, off unless switched on for development.
inline constexpr bool MOB_GEAR_SCALING = false;
inline constexpr double MOB_SCALE_STRENGTH = 0.75;
inline constexpr std::array<double, 2> MOB_DMG_SCALE = {1.45, 0.02};  // base, per level
inline constexpr std::array<double, 2> MOB_HP_SCALE = {1.05, 0.011};
// Group scaling of dungeon instances, off by default.
inline constexpr bool GROUP_SCALING = false;
inline constexpr double GROUP_HP_PER_EXTRA = 0.7;
inline constexpr double GROUP_DMG_PER_EXTRA = 0.1;

struct MobScale {
  double dmg = 1.0;
  double hp = 1.0;
};
MobScale mob_scale(int64_t level);

// The strongest non-boss type whose level is at most `level`, starting from the wolf (so the
// wolf for levels 1 and 2); the earlier type wins a tie.
std::string_view mob_for_level(int64_t level);
// Where the quest marker points for a monster type: the portal of the first dungeon whose boss
// it is, else the centre of its first camp, else nothing.
std::optional<Vec2> quest_target(std::string_view mob_type);

// ---------------------------------------------------------------------------------------------
// NPC spots

inline constexpr std::string_view SMITH_NAME = "Schmiedin Hedda";
inline constexpr std::string_view CAMP_SMITH_NAME = "Schmied Orrik";
inline constexpr std::string_view TRADER_NAME = "Händlerin Ilsa";
inline constexpr std::string_view QUARTERMASTER_NAME = "Quartiermeister Tamo";
inline constexpr std::string_view CAPTAIN_NAME = "Hauptmann Edrik";
inline constexpr std::string_view SCOUT_NAME = "Späherin Ylva";
inline constexpr std::string_view BOARD_NAME = "Aushang";
inline constexpr std::string_view WARDEN_NAME = "Eiswächterin Brena";
inline constexpr std::string_view FROST_TRADER_NAME = "Pelzhändlerin Ruska";
inline constexpr std::string_view FROST_SMITH_NAME = "Schmiedin Kalda";
inline constexpr std::string_view ARENA_BOARD_NAME = "Ruhmestafel";
inline constexpr std::string_view TAILOR_NAME = "Schneiderin Wenna";
inline constexpr std::string_view STABLE_NAME = "Stallmeister Holm";
inline constexpr std::string_view SEER_NAME = "Lichtwahrerin Ysolde";
inline constexpr std::string_view TRAINER_NAME = "Lehrmeister Arvid";
inline constexpr std::string_view DUSK_TRADER_NAME = "Lampenhändler Ivo";
inline constexpr std::string_view DUSK_SMITH_NAME = "Mondschmiedin Talwe";
inline constexpr std::string_view SHRINE_NAME = "Runenschrein";

// The camp NPCs of the outer regions stand around their camp's centre.
inline constexpr Vec2 NPC_SMITH{8.5, 0.0};
inline constexpr Vec2 NPC_CAMP_SMITH = OUTPOST_CENTER + Vec2{1.0, 6.0};  // (-390, 70)
inline constexpr Vec2 NPC_TRADER{4.0, 9.5};
inline constexpr Vec2 NPC_QUARTERMASTER = OUTPOST_CENTER + Vec2{-6.0, -1.0};  // (-397, 63)
inline constexpr Vec2 NPC_CAPTAIN{-4.0, -3.0};
inline constexpr Vec2 NPC_SCOUT = OUTPOST_CENTER + Vec2{-3.0, 2.0};  // (-394, 66)
inline constexpr Vec2 NPC_BOARD{-7.5, 3.5};
inline constexpr Vec2 NPC_CAMP_BOARD = OUTPOST_CENTER + Vec2{-7.0, 5.0};  // (-398, 69)
inline constexpr Vec2 NPC_WARDEN = FROST_CAMP + Vec2{-3.0, 2.0};          // (11, -352)
inline constexpr Vec2 NPC_FROST_TRADER = FROST_CAMP + Vec2{-6.0, -1.0};   // (8, -355)
inline constexpr Vec2 NPC_FROST_SMITH = FROST_CAMP + Vec2{1.0, 6.0};      // (15, -348)
inline constexpr Vec2 NPC_FROST_BOARD = FROST_CAMP + Vec2{-7.0, 5.0};     // (7, -349)
inline constexpr Vec2 NPC_ARENA_BOARD{-19.0, 0.0};
inline constexpr Vec2 NPC_TAILOR{-4.5, 10.5};
inline constexpr Vec2 NPC_STABLE{19.0, -5.0};
inline constexpr Vec2 NPC_SEER = DUSK_CAMP + Vec2{-3.0, -2.0};  // (11, 352)
inline constexpr Vec2 NPC_TRAINER{-1.0, -8.0};
inline constexpr Vec2 NPC_DUSK_TRADER = DUSK_CAMP + Vec2{-6.0, -1.0};  // (8, 353)
inline constexpr Vec2 NPC_DUSK_SMITH = DUSK_CAMP + Vec2{1.0, 6.0};     // (15, 360)

struct NpcSpot {
  std::string_view key{};
  std::string_view name{};
  Vec2 pos{};
};
// The 23 spots in their fixed order; the order decides ties in npc_at.
extern const std::span<const NpcSpot> NPC_SPOTS;
const NpcSpot* find_npc(std::string_view key);

// The key of the nearest spot within `reach` of `p` (the later spot wins an exact tie), or the
// empty text when none is in reach.
std::string_view npc_at(Vec2 p, double reach);

// Stone i of the rune shrine: on the ring of radius SHRINE_RING around the tablet at
// SHRINE_CENTER, at the angle 2 pi i / 3 - pi / 2 (angle 0 along +x, growing toward +z).
Vec2 shrine_stone(int i);

struct NpcName {
  std::string_view key{};
  std::string_view name{};
};
inline constexpr std::array<NpcName, 4> SMITH_NAMES = {{{"smith", SMITH_NAME},
                                                        {"camp_smith", CAMP_SMITH_NAME},
                                                        {"frost_smith", FROST_SMITH_NAME},
                                                        {"dusk_smith", DUSK_SMITH_NAME}}};
inline constexpr std::array<std::string_view, 4> TRADER_NPCS = {"trader", "quartermaster",
                                                                "frost_trader", "dusk_trader"};
inline constexpr std::array<std::string_view, 3> BOARD_NPCS = {"board", "camp_board",
                                                               "frost_board"};

// The smith's name for a smith key, empty for any other key.
std::string_view smith_name(std::string_view key);
bool is_trader_npc(std::string_view key);
bool is_board_npc(std::string_view key);

// ---------------------------------------------------------------------------------------------
// Quest givers and the quest chain

// Levels from which the Frostgrat and the Dämmertor let a hero pass (the quest texts name them).
inline constexpr int FROST_MIN_LEVEL = 10;
inline constexpr int DUSK_MIN_LEVEL = 15;

struct GiverReferral {
  std::string_view giver{};  // the other giver this line sends the hero to
  std::string_view text{};
};

struct QuestGiver {
  std::string_view key{};
  std::string_view name{};
  Vec2 pos{};
  std::string_view all_done{};   // for a hero who finished the chain
  std::string_view elsewhere{};  // the current quest belongs to another giver
  std::span<const GiverReferral> refer{};
};
extern const std::span<const QuestGiver> QUEST_GIVERS;  // captain, scout, warden, seer
const QuestGiver* find_quest_giver(std::string_view key);
// What giver `g` says to a hero whose current quest belongs to `current_giver`: the referral
// for that giver when there is one, else the `elsewhere` line.
std::string_view giver_redirect(const QuestGiver& g, std::string_view current_giver);

struct Quest {
  std::string_view title{};
  std::string_view type{};  // monster type to kill
  int count = 0;
  int xp = 0;
  std::string_view giver = "captain";
  std::string_view where{};  // region and direction, for the quest log
  std::string_view offer{};  // the giver's words when offering
  std::string_view done{};   // the giver's words at hand-in
};
extern const std::span<const Quest> QUESTS;
// The quest at a chain index; nullptr past the end (the chain is finished) or below 0.
const Quest* find_quest(int64_t index);

inline constexpr int QUEST_VERSION = 2;
struct QuestInsert {
  int v = 0;   // chain version that inserted it
  int at = 0;  // its index
};
inline constexpr std::array<QuestInsert, 1> QUEST_INSERTS = {{{2, 7}}};
// A quest index stored under chain version `qv`, moved past the quests inserted since.
int64_t migrate_quest(int64_t qi, int64_t qv);

// ---------------------------------------------------------------------------------------------
// Daily and weekly tasks

enum class TaskKind { kill, gather };
std::string_view task_kind_key(TaskKind kind);  // "kill" or "gather"

struct DailyTask {
  TaskKind kind = TaskKind::kill;
  std::string_view type{};  // monster type or material key
  int count = 0;
  int lvl = 1;  // hero level from which it can be drawn
};
// Heroes store tasks by their index here, so the order is part of the stored data.
extern const std::span<const DailyTask> DAILY_TASKS;
const DailyTask* find_task(int64_t index);

inline constexpr int DAILY_COUNT = 3;
inline constexpr int DAILY_CHOICES = 6;
inline constexpr int DAILY_GOLD_PER_LEVEL = 12;
inline constexpr double DAILY_XP_SHARE = 0.25;
inline constexpr int WEEKLY_COUNT = 2;
inline constexpr int WEEKLY_MULT = 5;
inline constexpr int WEEKLY_DAILY_DAYS = 4;
inline constexpr int WEEKLY_GOLD_PER_LEVEL = 40;
inline constexpr double WEEKLY_XP_SHARE = 0.6;
inline constexpr int WEEKLY_BONUS_RARITY = 2;

// The indices a hero of this level draws from: the DAILY_CHOICES highest tasks he may take,
// highest `lvl` first, table order among equal levels.
std::vector<int> task_pool(int64_t level);
// The day's tasks (`day` is the UTC date text "2024-05-17"): up to DAILY_COUNT indices drawn
// without replacement, stable for one hero name (any case), day and level.
std::vector<int> daily_pick(std::string_view day, std::string_view hero, int64_t level);
// The week's tasks (`week` is a week_key): up to WEEKLY_COUNT indices.
std::vector<int> weekly_pick(std::string_view week, std::string_view hero, int64_t level);
// "w" and the week number for a Unix time; the week changes on Monday 00:00 UTC.
std::string week_key(int64_t unix_seconds);

// "Erlege 8× Raubfuchs" or "Sammle 6 Silberblatt"; empty for an unknown task index.
std::string daily_text(int64_t task, int64_t need);
// For task -1 (all daily tasks on `need` days) "Erledige an 4 Tagen alle Tagesaufgaben",
// otherwise daily_text.
std::string weekly_text(int64_t task, int64_t need);

}  // namespace wz::GameData
