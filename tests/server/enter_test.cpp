// Entering and leaving the world: loading the hero file with its defaults and conversions,
// saving exactly the file's keys, takeover of older sessions, the entry's messages, the
// developer switches, and what leaving does.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "core/rng.h"
#include "net/call_decoder.h"
#include "net/call_encoder.h"
#include "net/net_world.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/names.h"
#include "server/world_support.h"

namespace wz {
namespace {

using test::make_instance;
using test::WorldFixture;

// Writes an account "Owner" holding the hero `name`, whose file is `file`.
void store_hero(WorldFixture& f, const std::string& name, json file) {
  // The login creates the account if it is not there yet, which is why its file can be read on the
  // next line.
  f.world->on_login(99, "Owner", "geheim1");
  json acc = f.read_file("accounts/owner.json");
  // The two files must agree: the account lists the hero, and the hero's file names the account as
  // its owner.
  acc["heroes"].push_back(name);
  f.write_file("accounts/owner.json", acc);
  file["name"] = name;
  file["account"] = "Owner";
  // Hero files go by the lower-case name, so "Olga" is stored as olga.json.
  f.write_file(lower_name(name) + ".json", file);
  // Ends the session of peer 99, so that the later login to the same account is an ordinary one
  // and not a takeover.
  f.world->on_leave(99);
}

// The class asked for counts only if the file has none; a stored class wins. A refused entry
// throws, so a test stops there instead of following a null pointer.
Hero& enter_stored(WorldFixture& f, const std::string& name,
                   const std::string& asked_cls = "mage") {
  f.world->on_login(1, "Owner", "geheim1");
  f.world->on_play(1, name, asked_cls, "", json::object());
  Hero* h = f.world->hero(1);
  if (!h) throw std::runtime_error("not entered");
  return *h;
}

TEST(HeroFileTest, MissingKeysTakeTheirDefaults) {
  WorldFixture f;
  // store_hero adds name and account, so these are the only two keys in the file.
  store_hero(f, "Olga", json::object());
  Hero& h = enter_stored(f, "Olga", "ranger");
  EXPECT_EQ(h.cls, "ranger");  // no stored class: the one asked for
  EXPECT_EQ(h.level, 1);
  EXPECT_EQ(h.qstate, "none");
  EXPECT_EQ(h.next_item, 1);
  EXPECT_EQ(h.pos, Vec2(0.0, 9.0));
  EXPECT_TRUE(h.look.helm);
  EXPECT_DOUBLE_EQ(h.hp, h.maxhp);
  EXPECT_GT(h.maxhp, 0.0);
}

TEST(HeroFileTest, RepeatedAndJunkItemIdsGetFreshOnes) {
  WorldFixture f;
  // The id-less ring takes the counter's 2, which the sword already holds; the axe repeats 2
  // too and the rune's id is junk.
  store_hero(
      f, "Ida",
      {{"cls", "mage"},
       {"bag",
        {{{"base", "ring"}}, {{"id", 2}, {"base", "sword"}}, {{"id", -4}, {"base", "rune"}}}},
       {"equip", {{"weapon", {{"id", 2.0}, {"base", "axe"}}}}},
       {"next_item", 2}});
  // The bag is gone through first, so the ring keeps 2 from the counter. The sword and the axe,
  // both stored with 2, and the rune with -4 must then get other numbers.
  Hero& h = enter_stored(f, "Ida");
  std::set<int64_t> ids;
  for (const auto& item : h.bag) ids.insert(item["id"].get<int64_t>());
  ids.insert(h.equip["weapon"]["id"].get<int64_t>());
  // Four items and four different ids: a repeated one would shrink the set.
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(h.bag[0]["id"], 2);
  // The set is sorted, so its first element is the smallest id and its last the largest. The
  // counter must lie above the largest, or the next item would repeat an id.
  EXPECT_GT(*ids.begin(), 0);
  EXPECT_GT(h.next_item, *ids.rbegin());
}

TEST(HeroFileTest, StoredValuesAreConvertedAndJunkIsDropped) {
  WorldFixture f;
  store_hero(
      f, "Paula",
      {{"cls", "warrior"},
       {"level", 7.0},
       {"xp", "viel"},
       {"gold", 55.9},
       {"mats", {{"herb", 4.0}, {"unobtainium", 9}}},
       {"cards", {"wolf", 3, "boar"}},
       {"bag",
        {{{"base", "ring"}}, 17, {{"id", 9.0}, {"base", "rune"}, {"rune", "life"}, {"tier", 1.0}}}},
       {"stash", {{{"base", "sword"}}}},
       {"equip", {{"weapon", {{"base", "axe"}}}, {"armor", "junk"}}},
       {"next_item", 3},
       {"look", {{"cape", 12}, {"helm", json::array()}}},
       {"x", -36.0},
       {"z", 4.0}});
  Hero& h = enter_stored(f, "Paula");
  EXPECT_EQ(h.cls, "warrior");  // the stored class replaces the one asked for
  EXPECT_EQ(h.level, 7);
  // A text where a number belongs gives the default, while a fraction is cut off and not rounded:
  // 55.9 gold becomes 55.
  EXPECT_EQ(h.xp, 0);
  EXPECT_EQ(h.gold, 55);
  EXPECT_EQ(h.mats, (std::map<std::string, int64_t>{{"herb", 4}}));
  // Junk inside a list costs only that entry. The 3 among the cards goes and the names around it
  // stay in order.
  EXPECT_EQ(h.cards, (std::vector<std::string>{"wolf", "boar"}));
  // A number out of range is limited, 12 to 7, while a helm of the wrong type falls back to its
  // default of true.
  EXPECT_EQ(h.look.cape, 7);
  EXPECT_TRUE(h.look.helm);
  // Ids: the bag's ring gets 3, the rune keeps 9 (as an integer, its tier too), the stash's
  // sword 4, the axe 5; the counter ends above every id.
  ASSERT_EQ(h.bag.size(), 2u);
  EXPECT_EQ(h.bag[0]["id"], 3);
  EXPECT_TRUE(h.bag[1]["id"].is_number_integer());
  EXPECT_TRUE(h.bag[1]["tier"].is_number_integer());
  EXPECT_EQ(h.stash.list()[0]["id"], 4);
  EXPECT_EQ(h.equip["weapon"]["id"], 5);
  // A slot holding something other than an item is removed, not kept empty.
  EXPECT_FALSE(h.equip.contains("armor"));
  // The counter gave out 3, 4 and 5, but the rune already has 9, so it has to end at 10.
  EXPECT_EQ(h.next_item, 10);

  // The next save writes exactly the file's keys; an unknown material is gone from it.
  f.world->on_leave(1);
  // Leaving saves the hero, so this is the file as the world writes it after all the conversions.
  json saved = f.read_file("paula.json");
  std::vector<std::string> keys;
  for (auto it = saved.begin(); it != saved.end(); ++it) keys.push_back(it.key());
  // A json object hands out its keys in alphabetical order, so this list must be sorted as well. A
  // key added to the file format has to be entered here at its place.
  std::vector<std::string> expected = {
      "account",    "auth",  "bag",     "cards",  "cls",    "daily", "equip", "gold",
      "gskill",     "home",  "learned", "level",  "look",   "mats",  "mount", "name",
      "next_item",  "pk",    "potions", "qcount", "qstate", "quest", "qv",    "sec",
      "shrine_day", "stash", "swaps",   "weekly", "x",      "xp",    "z"};
  EXPECT_EQ(keys, expected);
  // The file had no qv; a save writes the current chain version, so that the quest index is not
  // moved again at the next load.
  EXPECT_EQ(saved["qv"], 2);
  EXPECT_EQ(saved["mats"], json({{"herb", 4}}));
  EXPECT_EQ(saved["account"], "Owner");
}

// Files with no qv, or with 1, count by an older chain: an index from 7 on moves up by one, so 7
// becomes 8 and 16 becomes 17, while 6 stays. With qv 2 the index is taken as it is.
TEST(HeroFileTest, QuestIndexIsMigratedFromTheFilesChainVersion) {
  struct Case {
    json fields;
    int quest;
  } cases[] = {
      {{{"quest", 7}}, 8},
      {{{"quest", 6}}, 6},
      {{{"quest", 7}, {"qv", 2}}, 7},
      {{{"quest", 16}, {"qv", 1}}, 17},
      {{{"quest", 500}}, 17},  // past the chain: the chain is finished
  };
  for (const auto& c : cases) {
    // A new world for each case, so the hero file of the case before cannot play a part.
    WorldFixture f;
    store_hero(f, "Quentin", c.fields);
    EXPECT_EQ(enter_stored(f, "Quentin").quest, c.quest) << c.fields.dump();
  }
}

// A stored position may be blocked, out of bounds or inside a dungeon slot. The first two are
// moved to a place where the hero can stand, as z -200 becomes -110. The third leads to the portal
// of the kind that owns the slot, since the instance is not there to return to.
TEST(HeroFileTest, PositionIsPushedOutAndRescuedFromDungeons) {
  struct Case {
    Vec2 stored;
    Vec2 entered;
  } cases[] = {
      {{2.0, 1.0}, {3.8, 1.0}},        // inside the well
      {{0.0, -200.0}, {0.0, -110.0}},  // outside the meadows
      {{610.0, 20.0}, {-36.0, 92.0}},  // in a crypt slot: the crypt's portal plus (0, -3)
      {{800.0, 10.0}, {-36.0, 92.0}},  // crypt slot 1
      {{3800.0, 5.0}, {-78.0, 79.0}},  // slot 16, the first cave slot
  };
  for (const auto& c : cases) {
    WorldFixture f;
    store_hero(f, "Rosa", {{"x", c.stored.x}, {"z", c.stored.z}});
    Hero& h = enter_stored(f, "Rosa");
    EXPECT_NEAR(h.pos.x, c.entered.x, 1e-9) << c.stored.x;
    EXPECT_NEAR(h.pos.z, c.entered.z, 1e-9) << c.stored.x;
  }
}

TEST(EnterTest, EntryMessagesComeInOrderAndTheHeroIsSaved) {
  WorldFixture f;
  Hero& other = f.enter(5, "Kara", "mage");
  (void)other;
  // Drops what Kara's entry sent, so that the indexes into the sent list below count from Lars's
  // login.
  f.transport.clear();
  f.world->on_login(6, "Lars", "geheim1");
  f.world->on_play(6, "Lars", "warrior", "mage", {{"cape", 3}, {"helm", false}});
  std::vector<std::string> order;
  // Kara receives messages in between, so only those to peer 6 are collected. The welcome is a
  // call of its own and has no "t" to read.
  for (const auto& s : f.transport.sent)
    if (s.peer == 6)
      order.push_back(s.call == CallId::s_welcome ? "welcome" : s.data["t"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"heroes", "welcome", "chat", "inv"}));
  const auto& welcome = f.transport.sent[1];
  ASSERT_EQ(welcome.call, CallId::s_welcome);
  EXPECT_EQ(welcome.my_id, 6);
  EXPECT_EQ(welcome.data["name"], "Lars");
  EXPECT_EQ(welcome.data["sec"], "mage");
  EXPECT_EQ(welcome.data["look"], json({{"cape", 3}, {"helm", false}}));
  // The token in the welcome is the one already given with the hero list, not a second one.
  EXPECT_EQ(welcome.data["token"], f.transport.events(6, "heroes")[0]["token"]);
  // The greeting reaches everyone in the world, however far.
  auto greet = f.transport.events(5, "chat");
  ASSERT_EQ(greet.size(), 1u);
  EXPECT_EQ(greet[0],
            json({{"t", "chat"}, {"from", ""}, {"text", "Lars hat Lindquell betreten."}}));
  EXPECT_TRUE(f.log.has("[server] join Lars (warrior/mage) as peer 6, 2 online"));
  // The file is there while Lars is still playing, so the entry itself saved him.
  EXPECT_EQ(f.read_file("lars.json")["look"]["cape"], 3);
}

TEST(EnterTest, JoinCreatesAccountAndHeroInOneCall) {
  WorldFixture f;
  f.world->on_join(3, "Mara", "ranger", "", "abcd");
  Hero* h = f.world->hero(3);
  ASSERT_NE(h, nullptr);
  // c_join carries no look, so the hero gets the default one: cape 0 and the helm shown.
  EXPECT_EQ(h->look, (Look{0, true}));
  EXPECT_EQ(f.read_file("accounts/mara.json")["heroes"], json::array({"Mara"}));
}

TEST(EnterTest, EachCallReachesTheWorldOnlyInItsState) {
  // Peer 1 has only connected, peer 2 is at the hero list, peer 3 plays.
  WorldFixture f;
  f.world->on_login(2, "Olga", "geheim1");
  f.enter(3, "Paul");
  const json look = json::object();
  // One argument list per call, in the order and with the types the call table expects. The values
  // need not make sense, as only acceptance by state is tested. Calls that are not listed are sent
  // without arguments.
  const std::map<CallId, std::vector<ArgIn>> args = {
      {CallId::c_join, {"", "", "", ""}},
      {CallId::c_login, {"", ""}},
      {CallId::c_play, {"", "", "", look}},
      {CallId::c_delete_hero, {""}},
      {CallId::c_move, {GroundPos(), 0.0, 0}},
      {CallId::c_skill, {0, 0}},
      {CallId::c_equip, {0}},
      {CallId::c_unequip, {""}},
      {CallId::c_sell, {0}},
      {CallId::c_socket, {0, 0}},
      {CallId::c_fuse, {0}},
      {CallId::c_unsocket, {0}},
      {CallId::c_add_socket, {0}},
      {CallId::c_upgrade, {0}},
      {CallId::c_buy, {0}},
      {CallId::c_party, {"", ""}},
      {CallId::c_chat, {""}},
      {CallId::x_craft, {0}},
      {CallId::c_snap_ack, {0}},
  };
  // Going through the call table itself brings in each new call to the server by itself. If it
  // takes arguments, it also needs an entry in args, or its decoding fails here.
  for (const CallDef& def : call_table()) {
    if (def.direction != Direction::to_server) continue;
    SCOPED_TRACE(std::string(def.name));
    const auto it = args.find(def.id);
    const std::vector<ArgIn> given = it == args.end() ? std::vector<ArgIn>{} : it->second;
    auto deliver = [&](PeerId peer) {
      DecodedCall decoded;
      std::string bytes;
      // The braced argument list has its length fixed when compiled, so a vector of varying length
      // has to be spread by a switch. Four arguments are the most that occur.
      switch (given.size()) {
        case 0:
          bytes = encode_call(def.id, {});
          break;
        case 1:
          bytes = encode_call(def.id, {given[0]});
          break;
        case 2:
          bytes = encode_call(def.id, {given[0], given[1]});
          break;
        case 3:
          bytes = encode_call(def.id, {given[0], given[1], given[2]});
          break;
        default:
          bytes = encode_call(def.id, {given[0], given[1], given[2], given[3]});
      }
      // Checked first, so that a false from dispatch_call means the wrong state and not unreadable
      // bytes.
      EXPECT_EQ(decode_call(bytes, decoded), DecodeError::none);
      return dispatch_call(*f.world, peer, decoded);
    };
    // Every call falls into one of three groups. Logins are taken from peers 1 and 2, the hero
    // list's calls from peer 2 alone, and all others from peer 3 alone.
    const bool logging_in = def.id == CallId::c_join || def.id == CallId::c_login;
    const bool at_list = def.id == CallId::c_play || def.id == CallId::c_delete_hero;
    const bool playing = !logging_in && !at_list;
    // The peers' states must last through the whole loop, because the same three are used for each
    // call.
    EXPECT_EQ(deliver(1), logging_in);
    EXPECT_EQ(deliver(2), logging_in || at_list);
    EXPECT_EQ(deliver(3), playing);
  }
  // Nothing reached the world for peer 1 but its refused logins.
  EXPECT_EQ(f.world->hero(1), nullptr);
  EXPECT_EQ(f.world->sessions.count(1), 0u);
}

TEST(EnterTest, TakeoverSavesAndRemovesTheOlderSession) {
  WorldFixture f;
  f.world->on_login(1, "Nils", "geheim1");
  f.world->on_play(1, "Nils", "warrior", "", json::object());
  f.world->on_play(1, "Nilsine", "mage", "", json::object());  // already in the world: ignored
  // Changed in memory only. The file can show 77 later only if the takeover saves the older
  // session.
  f.world->players.at(1).gold = 77;
  f.transport.clear();
  f.world->on_login(2, "Nils", "geheim1");
  // Another hero of the same account, and still the first session ends: an account can have one
  // hero in the world at a time.
  f.world->on_play(2, "Nilsine", "mage", "", json::object());
  EXPECT_EQ(f.world->hero(1), nullptr);
  ASSERT_NE(f.world->hero(2), nullptr);
  EXPECT_EQ(f.transport.disconnected, std::vector<PeerId>{1});
  EXPECT_EQ(f.read_file("nils.json")["gold"], 77);
  EXPECT_TRUE(f.log.has("[server] Nilsine logs in again: old session 1 taken over"));
  // The old connection receives nothing more.
  EXPECT_EQ(f.transport.events(1).size(), 0u);
  // The later leave of the closed connection finds nothing to do.
  f.world->on_leave(1);
  // The closing connection's leave arrives after the takeover and must not touch the session that
  // replaced it.
  EXPECT_NE(f.world->hero(2), nullptr);
}

TEST(EnterTest, TheSameHeroTakenOverGoesOnFromTheOldSessionNotFromHisLastSave) {
  WorldFixture f;
  // Set before restart(), so that the new world runs with saves written by a thread. Files then
  // lag behind the world, which is the situation this test needs.
  f.save_thread = true;
  f.restart();
  // New accounts and heroes are confirmed at a tick once their files are written.
  auto settle = [&] {
    // Waits for the pending writes; the tick after that lets the world notice that they are done.
    f.world->flush_saves();
    f.ticks(1);
  };
  f.world->on_login(1, "Nils", "geheim1");
  settle();
  f.world->on_play(1, "Nils", "warrior", "", json::object());
  settle();  // the hero's file
  settle();  // the account's
  // The hero enters only after two rounds, one for his own file and one for the account that lists
  // him.
  ASSERT_NE(f.world->hero(1), nullptr);
  settle();
  // Progress after the last save, then the same hero entered from another device.
  f.world->players.at(1).gold = 55;
  f.world->players.at(1).pos = {12.0, 20.0};
  f.world->on_login(2, "Nils", "geheim1");
  f.world->on_play(2, "Nils", "warrior", "", json::object());
  ASSERT_NE(f.world->hero(2), nullptr);
  EXPECT_EQ(f.world->hero(1), nullptr);
  // The file may still hold the older state at this moment, so 55 can only come from the session
  // being taken over.
  EXPECT_EQ(f.world->hero(2)->gold, 55);
  EXPECT_NEAR(f.world->hero(2)->pos.x, 12.0, 1.0);  // pushed out of what stands there
  // The saves run on their thread, so they must be finished before the file is read.
  f.world->flush_saves();
  EXPECT_EQ(f.read_file("nils.json")["gold"], 55);
}

TEST(EnterTest, LeavingSavesOutsideTheDungeonAndForgetsTheHero) {
  WorldFixture f;
  Hero& h = f.enter(4, "Otto");
  // The wolf is after the hero and has him on its threat list, so leaving has something to clear
  // up in other objects too.
  Monster& m = f.world->_spawn_mob("wolf", {5, 5}, 2);
  m.target = 4;
  m.threat = {{9, 1.0}, {4, 12.0}};
  // A cave in slot 17 with key -4, as a lone hero with peer id 4 would own it.
  f.world->instances[1] = make_instance(1, 17, -4, "cave");
  h.dungeon = 1;
  h.pos = WorldLayout::dungeon_origin(17) + Vec2{1.0, 20.0};
  f.world->parties[4] = {4, 9};
  h.party = 4;
  f.world->on_leave(4);
  EXPECT_EQ(f.world->hero(4), nullptr);
  EXPECT_EQ(f.world->sessions.count(4), 0u);
  EXPECT_EQ(m.target, 0);
  // Only the leaving hero's entry goes; the threat of 9 keeps its value.
  EXPECT_EQ(m.threat, (std::vector<std::pair<int64_t, double>>{{9, 1.0}}));
  EXPECT_EQ(f.world->parties.count(4), 0u);  // one member left: dissolved
  json saved = f.read_file("otto.json");
  // A position inside the slot would be of no use later, so the save holds the place three units
  // in front of the cave's portal, the same offset as on an ordinary way out.
  EXPECT_DOUBLE_EQ(saved["x"].get<double>(), GameData::CAVE_PORTAL.x);
  EXPECT_DOUBLE_EQ(saved["z"].get<double>(), GameData::CAVE_PORTAL.z - 3.0);
  EXPECT_TRUE(f.log.has("[server] leave Otto, 0 online"));

  // The hero enters alive with full life, wherever he left, whatever state he was in.
  Hero& again = f.enter(4, "Otto");
  EXPECT_FALSE(again.dead);
  EXPECT_EQ(again.dungeon, 0);
  EXPECT_EQ(again.party, 0);
  EXPECT_DOUBLE_EQ(again.hp, again.maxhp);
}

TEST(EnterTest, DeveloperSwitchesApplyOnEveryEntry) {
  // The switches reach the world as environment variables. Most of them grant something at entry,
  // and the boss test is a setting of the world itself.
  WorldFixture f(false, {{"WZ_SPAWN", "12.5,-30"},
                         {"WZ_TEST_GOLD", "100"},
                         {"WZ_TEST_MATS", "2"},
                         {"WZ_TEST_JUNK", "1"},
                         {"WZ_TEST_RUNES", "5"},
                         {"WZ_TEST_GEAR", "2r"},
                         {"WZ_TEST_LEARN", "1"},
                         {"WZ_TEST_BOSS", "1"},
                         {"WZ_TEST_MOUNT", "own"}});
  Hero& h = f.enter(1, "Petra", "warrior");
  EXPECT_EQ(h.pos, Vec2(12.5, -30.0));
  EXPECT_EQ(h.gold, 100);
  EXPECT_EQ(h.mats.size(), GameData::MATERIALS.size());
  EXPECT_EQ(h.mats["herb"], 2);
  // The ring lies at index 0 and the runes at 1 to 5, which is why the last two are looked up at 4
  // and 5.
  ASSERT_EQ(h.bag.size(), 6u);  // the junk ring and five runes
  EXPECT_EQ(h.bag[0]["base"], "ring");
  EXPECT_EQ(h.bag[4]["rune"], "life");
  EXPECT_EQ(h.bag[5]["rune"], "might");
  // The digit in "2r" is the r of the pieces, and the letter fills their sockets with runes, so
  // none is left free.
  EXPECT_EQ(h.equip["weapon"]["r"], 2);
  EXPECT_EQ(Loot::free_sockets(h.equip["weapon"]), 0);
  EXPECT_EQ(h.equip["armor"]["runes"][0]["rune"], "life");
  EXPECT_EQ(h.learned, (std::vector<std::string>{"earthsplit"}));
  EXPECT_TRUE(f.world->switches.boss_test);
  EXPECT_TRUE(h.mount);
  // Ids stay unique across everything granted.
  std::set<int64_t> ids;
  for (const auto& i : h.bag) ids.insert(i["id"].get<int64_t>());
  for (auto it = h.equip.begin(); it != h.equip.end(); ++it)
    ids.insert(it.value()["id"].get<int64_t>());
  // Six in the bag and two worn, numbered 1 to 8, so the counter stands at 9.
  EXPECT_EQ(ids.size(), 8u);
  EXPECT_EQ(h.next_item, 9);

  f.world->on_leave(1);
  // The environment is read again at the next entry: the gold is granted once more, 100 + 100 =
  // 200, and the boss test, no longer set, goes off.
  f.env = {{"WZ_TEST_GOLD", "100"}};
  EXPECT_EQ(f.enter(1, "Petra").gold, 200);  // granted again on every entry, and saved
  EXPECT_FALSE(f.world->switches.boss_test);
}

TEST(EnterTest, GroundAndGlowSwitches) {
  WorldFixture f(false, {{"WZ_TEST_GROUND", "1"}, {"WZ_TEST_GLOW", "1"}});
  Hero& h = f.enter(1, "Quirin", "ranger");
  EXPECT_EQ(h.equip["weapon"]["base"], "crossbow");
  EXPECT_EQ(h.equip["weapon"]["runes"].size(), 3u);
  const auto& ground = f.world->ground_loot.at("Quirin");
  ASSERT_EQ(ground.size(), 6u);
  // One item for each r from 0 to 4 in rising order, with a rune as the sixth. They lie 6 to 7.5
  // units away towards smaller z; the bounds add 0.01 for rounding.
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(ground[r].item()["r"], r);
    double north = h.pos.z - ground[r].pos.z;
    EXPECT_GE(north, 5.99);
    EXPECT_LE(north, 7.51);
  }
  EXPECT_TRUE(Loot::is_rune(ground[5].item()));
}

TEST(EnterTest, CardSetWeaponAndLootSwitches) {
  WorldFixture f(false, {{"WZ_TEST_CARDS", "most"},
                         {"WZ_TEST_GEAR", "1b"},
                         {"WZ_TEST_SET", "crypt"},
                         {"WZ_TEST_WEAPON", "mace"},
                         {"WZ_TEST_LOOT", "40"}});
  // A fixed seed makes the forty loot rolls below come out the same on each run.
  seed_global_rng(7);
  Hero& h = f.enter(1, "Rudi", "warrior");
  EXPECT_FALSE(h.cards.empty());
  // "most" gives cards but leaves out these two, so a collection that is not yet complete can be
  // tried.
  for (const auto& c : h.cards) {
    EXPECT_NE(c, "rime_keeper");
    EXPECT_NE(c, "frostwolf");
  }
  EXPECT_EQ(h.equip.size(), GameData::SLOTS.size());  // "b": every slot
  for (auto it = h.equip.begin(); it != h.equip.end(); ++it) {
    // The set applies to each worn piece, including the weapon, whose base the weapon switch
    // picks.
    EXPECT_EQ(it.value()["set"], "crypt") << it.key();
    for (const auto& r : it.value()["runes"]) EXPECT_EQ(r["rune"], "might");
  }
  EXPECT_EQ(h.equip["weapon"]["base"], "mace");
  // Forty rolls as from small monsters: some drop, never more than the bag holds.
  EXPECT_GT(h.bag.size(), 0u);
  // Rolls that drop something once the bag is full must not push it past 30.
  EXPECT_LE(h.bag.size(), 30u);
}

TEST(EnterTest, AHeroWhoseFileAndBackupAreDamagedIsRefusedNeverReplaced) {
  WorldFixture f;
  f.enter(4, "Ilse");
  f.world->on_leave(4);
  // Both files are cut off in the middle of a key, so neither parses and the backup cannot stand
  // in for the hero file.
  for (const char* name : {"ilse.json", "ilse.json.bak"})
    std::ofstream(f.dir + "/" + name) << "{\"name\": \"Ilse\", \"lev";
  // The second try shows that a refusal leaves things as they were: had the first one cleared the
  // damaged file away, the name would look free and a new hero could take it.
  for (PeerId peer : {5, 6}) {
    f.transport.clear();
    f.world->on_login(peer, "Ilse", "geheim1");
    f.world->on_play(peer, "Ilse", "warrior", "", json::object());
    EXPECT_EQ(f.world->hero(peer), nullptr);
    auto errors = f.transport.events(peer, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["text"], TEXT_HERO_DAMAGED);
  }
  f.ticks(700);  // two periodic saves would have overwritten a fresh hero
  std::ifstream in(f.dir + "/ilse.json");
  // Compared byte for byte, as the damaged content is all that is left of the hero. The corrupt
  // copies checked next exist beside the file, not in its place.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"name\": \"Ilse\", \"lev");
  EXPECT_TRUE(f.exists("ilse.json.corrupt-1700000000"));
  EXPECT_TRUE(f.exists("ilse.json.bak.corrupt-1700000000"));
  EXPECT_TRUE(f.log.contains("cannot be read: entry refused"));
}

TEST(EnterTest, AFailedSaveIsToldOnceRetriedAndToldAgainOnlyAfterItWorked) {
  WorldFixture f;
  Hero& h = f.enter(4, "Pia");
  // A save goes through pia.json.tmp. A directory of that name with something in it makes the
  // write fail on purpose.
  const std::string blocker = f.dir + "/pia.json.tmp/blocker";
  // The transport is not cleared in this test, so the number counts every notice since the entry.
  auto notices = [&] {
    int n = 0;
    for (const auto& e : f.transport.events(4, "error")) n += e["text"] == TEXT_SAVE_FAILED;
    return n;
  };
  std::filesystem::create_directories(blocker);
  h.gold = 55;
  f.world->save_all();
  f.ticks(60);  // three seconds of retries that fail again
  // Retries that fail again stay quiet; otherwise the player would get a message for each of them.
  EXPECT_EQ(notices(), 1);
  EXPECT_TRUE(f.log.contains("save failed: " + f.dir + "/pia.json: "));
  // The failed save must leave the last good file as it was.
  EXPECT_NE(f.read_file("pia.json")["gold"], 55);

  std::filesystem::remove_all(f.dir + "/pia.json.tmp");
  // No new save_all here: within these twenty ticks, one second, the world has to try again by
  // itself.
  f.ticks(20);
  EXPECT_EQ(f.read_file("pia.json")["gold"], 55);
  // Success is not announced, but it ends the failure, so the next one counts as new.
  EXPECT_EQ(notices(), 1);

  std::filesystem::create_directories(blocker);
  h.gold = 56;
  f.world->save_all();
  f.ticks(20);
  // The same obstacle after a save that worked is told once more, which makes two in all.
  EXPECT_EQ(notices(), 2);
  std::filesystem::remove_all(f.dir + "/pia.json.tmp");
}

}  // namespace
}  // namespace wz
