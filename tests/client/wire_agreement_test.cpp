// Server and client agree on the wire: the server's real snapshot builder encodes a world with
// heroes, a monster, a party, ground loot and an exhausted gathering spot, and the client's
// snapshot path takes those decoded bytes; every event type as the server's event builder makes
// it, encoded and decoded as on the wire, carries the fields the schema names (which are the
// keys the client reads) with their kinds, and reaches the client's bus as a known type, where
// the real HUD shows what it carries.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "client/game_fixture.h"
#include "client/hud/hud.h"
#include "client/loot_marker.h"
#include "client/loot_marker_gather.h"
#include "net/call_decoder.h"
#include "net/call_encoder.h"
#include "engine/font.h"
#include "engine/ui.h"
#include "engine/ui_rich_text.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/hero.h"
#include "server/monster.h"
#include "server/world_support.h"

namespace wz {
namespace {

using client_test::GameFixture;

class WireAgreementTest : public GameFixture {
 protected:
  // The welcome the server sent to a peer, given to the client as its connection would.
  void enter_client(PeerId peer) {
    for (const test::Sent& s : world.transport.sent)
      if (s.peer == peer && s.call == CallId::s_welcome) game->start(s.my_id, s.data);
    ASSERT_TRUE(game->playing);
  }
  // One snapshot round of the server, its message for the peer handed to the client.
  json snapshot_to_client(PeerId peer) {
    world.transport.clear();
    world.ticks(2);
    json s = world.transport.last_snapshot(peer);
    game->on_snapshot(s);
    return s;
  }
  test::WorldFixture world;
};

TEST_F(WireAgreementTest, TheServersSnapshotIsWhatTheClientShows) {
  const Vec2 at = WorldLayout::gather_spots()[0].pos;
  const double inward = at.x > 0 ? -1.0 : 1.0;
  Hero& alva = world.enter(1, "Alva", "ranger");
  Hero& brun = world.enter(2, "Brun", "warrior");
  Hero& cara = world.enter(3, "Cara", "mage");
  alva.pos = at;
  brun.pos = at + Vec2{3.0 * inward, 1.0};
  brun.yaw = 0.75;
  brun.hp = 61.7;
  brun.level = 4;
  brun.look = Look{3, false};
  brun.mounted = true;
  brun.last_hit = world.clock;
  cara.pos = at + Vec2{5.0 * inward, -2.0};
  cara.dead = true;
  world.world->parties[1] = {1, 3};
  alva.party = cara.party = 1;
  Monster& wolf = world.world->_spawn_mob("wolf", at + Vec2{6.0 * inward, 4.0}, 0.0);
  wolf.hp = 12.3;
  wolf.target = 2;
  world.world->gather_ready[0] = world.clock + 60.0;
  world.world->_drop_item(alva, json{{"id", 5}, {"base", "rune"}, {"rune", "life"}, {"tier", 0}},
                          at + Vec2{2.0 * inward, 0.0}, false);
  enter_client(1);

  const json snap = snapshot_to_client(1);
  ASSERT_EQ(snap.size(), size_t(SnapKey::COUNT));
  EXPECT_EQ(snap[SnapKey::own].size(), size_t(OwnKey::COUNT));
  for (std::string_view key : own_keys()) EXPECT_TRUE(snap[SnapKey::own].contains(key)) << key;

  ASSERT_EQ(game->players.size(), 2u) << "Brun and Cara; the own row makes no figure";
  const Avatar& b = *game->players.at(2);
  EXPECT_EQ(b.display_name, "Brun");
  EXPECT_EQ(b.hp, 61);
  EXPECT_EQ(b.max_hp, int(brun.maxhp));
  EXPECT_EQ(b.level, 4);
  EXPECT_FALSE(b.dead);
  EXPECT_EQ(b.cape(), 3);
  EXPECT_TRUE(b.mounted);
  EXPECT_EQ(b.mount_kind, "horse");
  EXPECT_EQ(b.gear(), Loot::gear_look(brun.equip));
  EXPECT_NEAR(glm::distance(b.target_pos, Game::ground(brun.pos)), 0.0f, 1e-3f);
  EXPECT_NEAR(b.target_yaw, 0.75f, 1e-6f);
  EXPECT_TRUE(game->players.at(3)->dead);

  ASSERT_EQ(game->mobs.size(), 1u);
  const Avatar& w = *game->mobs.at(wolf.id);
  EXPECT_EQ(w.display_name, GameData::find_mob("wolf")->name);
  EXPECT_EQ(w.hp, 13) << "a monster's life is rounded up";
  EXPECT_EQ(w.max_hp, int(wolf.maxhp));
  EXPECT_TRUE(w.in_combat);
  EXPECT_NEAR(glm::distance(w.target_pos, Game::ground(wolf.pos)), 0.0f, 1e-3f);

  // Cara is in the party: the player menu says so and she is no foe; Brun is neither.
  game->open_player_menu(3);
  game->open_player_menu(2);
  EXPECT_EQ(hud.menus, (std::vector<std::string>{"Cara 1 party", "Brun 4"}));
  const json& party = game->last_me[OwnKey::party];
  ASSERT_EQ(party.size(), 1u);
  EXPECT_EQ(party[0][PartyCol::name], "Cara");
  EXPECT_EQ(party[0][PartyCol::id], 3);
  EXPECT_EQ(hud.me[OwnKey::hp], int64_t(alva.hp));
  EXPECT_EQ(hud.me[OwnKey::level], alva.level);

  ASSERT_EQ(game->loot.size(), 1u);
  const GroundItem& lying = world.world->ground_loot.at("Alva").at(0);
  const LootMarker& drop = *game->loot.at(lying.gid);
  EXPECT_EQ(drop.item["id"], 5);
  EXPECT_NEAR(glm::distance(drop.position(), Game::ground(lying.pos)), 0.0f, 1e-3f);
  EXPECT_FALSE(game->spots.at(0)->available) << "the exhausted spot is hidden";
  EXPECT_TRUE(game->spots.at(1)->available);

  // The round after: Brun gone from view, the spot ready again, the loot taken away.
  brun.pos = at + Vec2{0.0, 200.0};
  world.advance(61.0);
  world.world->ground_loot.erase("Alva");
  snapshot_to_client(1);
  EXPECT_FALSE(game->players.count(2));
  EXPECT_TRUE(game->loot.empty());
}

bool kind_fits(const json& v, FieldKind kind) {
  switch (kind) {
    case FieldKind::integer:
      return v.is_number_integer();
    case FieldKind::real:
      return v.is_number();
    case FieldKind::boolean:
      return v.is_boolean();
    case FieldKind::text:
      return v.is_string();
    case FieldKind::array:
      return v.is_array();
    case FieldKind::map:
      return v.is_object();
  }
  return false;
}

TEST_F(WireAgreementTest, EveryEventTypeCarriesTheFieldsTheClientReads) {
  Hero& hero = world.enter(1, "Alva", "ranger");
  enter_client(1);
  // The HUD the client builds, on the same bus: its handlers read the schema's keys.
  static Font font;
  static const bool loaded = font.load_default();
  ASSERT_TRUE(loaded) << font.error();
  Ui ui(font, &input);
  ui.set_screen(1280, 720);
  Hud real_hud(ui.root(), *game);
  real_hud.subscribe(game->events());
  const json inv = world.transport.events(1, "inv").at(0);
  const HitList hits{{4, 12}, {5, 0}};
  const json item{{"id", 9}, {"base", "ring"}, {"r", 1}};
  // Each builder once with every optional field, and the few again without them.
  const std::vector<json> events = {
      Events::heroes("alva", "token", json::array({json{{"name", "Alva"}}}), 6),
      Events::error("Nicht genug Mana."),
      Events::chat("Alva", "Hallo", true),
      Events::chat("", "Hallo"),
      Events::invite("Brun"),
      Events::dialog("Aushang", "Zeile"),
      Events::daily("Tagesaufgabe erfüllt"),
      Events::cast(1, "runebolt", 4, hits, HitList{{2, 7}}, Vec2{3.0, 4.0}),
      Events::cast(1, "slash", 0, {}, {}, std::nullopt),
      Events::mhit(4, 1, 9),
      Events::dot(4, 20),
      Events::xp(30),
      Events::levelup(1, 5),
      Events::loot(12),
      Events::pickup(item),
      Events::card("wolf", true, "Die Jäger"),
      Events::card("wolf", false),
      Events::warn(4, {1.0, 2.0}, 6.0, 1.4),
      Events::stomp(4),
      Events::phase(4),
      Events::shield(4, true),
      Events::veilmark(1, 6.0, 3.0),
      Events::veilburst({1.0, 2.0}, 6.0),
      Events::song_start(4, 2.8),
      Events::song_broken(4),
      Events::song_sleep(4, 3.0, {1, 2}),
      Events::burn({1.0, 2.0}, 3.2, 5.0),
      inv,
      Events::rune("Veredelt", Colour{1.0f, 0.8f, 0.2f, 1.0f}, "ok"),
      Events::rune("Gekauft", Colour{1.0f, 1.0f, 1.0f, 1.0f}),
      Events::smith("Schmied"),
      Events::shop(),
      Events::stable(false, 500, 20, true),
      Events::house(false, 5000, 20, false),
      Events::tailor(hero.look, 20),
      Events::look(Look{2, false}),
      Events::stash(json::array({item}), 30),
      Events::trainer("leap", 10, 200, 3, 20, hero),
      Events::skills(hero),
      Events::learned("leap", hero),
      Events::potion(1, 40),
      Events::gather(0, "herb", 2),
      Events::shrine({0, 2}, false),
      Events::zone(1),
      Events::dungeon(2),
      Events::chest(2, true, int64_t(80)),
      Events::chest(2, false),
      Events::mount(1, true, true),
      Events::mount(1, false),
  };
  std::set<EventType> seen;
  for (const json& built : events) {
    // As on the wire: the server's encoding, the client's decoder.
    DecodedCall call;
    ASSERT_EQ(decode_call(encode_event(built), call), DecodeError::none) << built.dump();
    ASSERT_EQ(call.id, CallId::s_event);
    const json& e = call.dictionary(0);
    const std::optional<EventType> type = event_type(get_text(e, EVENT_TYPE_KEY));
    ASSERT_TRUE(type.has_value()) << e.dump();
    seen.insert(*type);
    const EventDef& def = event_def(*type);
    std::set<std::string> named{std::string(EVENT_TYPE_KEY)};
    for (const EventField& f : def.fields) {
      named.insert(std::string(f.key));
      if (!e.contains(f.key)) {
        EXPECT_TRUE(f.optional) << def.name << " lacks " << f.key;
        continue;
      }
      EXPECT_TRUE(kind_fits(e[f.key], f.kind))
          << def.name << "." << f.key << " is no " << field_kind_name(f.kind) << ": " << e.dump();
    }
    for (const auto& [key, value] : e.items())
      EXPECT_TRUE(named.count(key)) << def.name << " carries " << key << ", which the schema lacks";
    game->on_event(e);
  }
  EXPECT_EQ(seen.size(), EVENT_TYPE_COUNT) << "every event type once at least";
  EXPECT_EQ(game->events().unknown(), 0u);
  // What the server's chat, dialog and invitation carried, shown by the HUD.
  const std::string log = real_hud.chat_log()->plain_text();
  EXPECT_NE(log.find("[Alva] Hallo"), std::string::npos) << log;
  EXPECT_NE(log.find("Tagesaufgabe erfüllt"), std::string::npos) << log;
  EXPECT_NE(real_hud.describe().find("dialog \"Aushang\" \"Zeile\""), std::string::npos)
      << real_hud.describe();
  // What the view keeps took effect (the zone, the slot, the mount button of the inventory).
  EXPECT_EQ(game->dungeon_slot, 2);
  EXPECT_EQ(game->inventory, inv);
}

}  // namespace
}  // namespace wz
