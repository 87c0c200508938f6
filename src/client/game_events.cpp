// The events that change what the game view keeps between snapshots: the own inventory copy
// (equipment for the upgrade marks, the horse for the mount button), the zone, the dungeon slot
// the hero is in with its mood and chest, the skill bar after the trainer, the own look and the
// sleep of the song. Refusals of the server are shown as notices. The game view is one
// subscriber of the event bus among others: what the other events show (effects, numbers,
// panels, sounds) is the other components' part.
#include <cstdio>

#include "client/avatar.h"
#include "client/game.h"
#include "client/rules_color.h"
#include "client/world/dungeon_builder.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr Color ZONE_COLOR{0.8f, 0.88f, 1.0f};
constexpr Color CHEST_COLOR{1.0f, 0.85f, 0.3f};
constexpr Color SKILL_COLOR{1.0f, 0.85f, 0.3f};
constexpr Color SLEEP_COLOR{0.7f, 0.5f, 1.0f};

}  // namespace

void Game::toast(const std::string& text, const Color& color) const {
  if (hud_) hud_->toast(text, color);
}

void Game::on_event(const json& e) {
  if (!playing || !e.is_object()) return;
  events_.dispatch(e);
}

void Game::subscribe(EventBus& bus) {
  bus.on(EventType::error, [this](const json& e) { toast(get_text(e, "text"), ERROR_COLOR); });
  bus.on(EventType::inv, [this](const json& e) { on_inv(e); });
  bus.on(EventType::zone, [this](const json& e) { set_zone(int(get_int(e, "zone", 0)), true); });
  bus.on(EventType::dungeon, [this](const json& e) { set_dungeon(int(get_int(e, "slot", -1))); });
  bus.on(EventType::chest, [this](const json& e) {
    set_chest(int(get_int(e, "slot", -1)), get_bool(e, "open"), get_int(e, "gold", 0));
  });
  bus.on(EventType::skills, [this](const json& e) { on_skills(e, false); });
  bus.on(EventType::learned, [this](const json& e) { on_skills(e, true); });
  bus.on(EventType::look, [this](const json& e) {
    if (me) me->set_look(int(get_int(e, "cape", 0)), get_bool(e, "helm", true));
  });
  bus.on(EventType::song, [this](const json& e) { on_song(e); });
}

void Game::on_inv(const json& e) {
  inventory = e;
  mount_shown = get_bool(e, "mount");
  if (hud_) hud_->set_mount_button(mount_shown);
}

void Game::on_skills(const json& e, bool learned) {
  // A new skill comes without swaps: the class bar without any.
  const json& swaps = get_field(e, "swaps");
  my_swaps = swaps.is_object() ? swaps : json::object();
  skill_bar = GameData::skill_bar(my_cls, my_sec, my_swaps);
  if (hud_) hud_->set_skills(skill_bar);
  if (!learned) {
    toast("Fähigkeiten neu belegt.", SKILL_COLOR);
  } else {
    const GameData::Skill* s = GameData::find_skill(get_text(e, "skill"));
    toast("Neue Fähigkeit: " + std::string(s ? s->name : get_text(e, "skill")), SKILL_COLOR);
  }
}

void Game::on_song(const json& e) {
  if (get_text(e, "state") != "sleep") return;
  const json& pids = get_field(e, "pids");
  bool mine = false;
  if (pids.is_array())
    for (const json& p : pids) mine = mine || to_int(p) == my_id;
  if (mine) {
    asleep_until = clock_ + get_real(e, "dur", 3.0);
    toast("Du bist eingeschlafen …", SLEEP_COLOR);
  }
}

void Game::set_zone(int z, bool announce) {
  zone = z;
  if (zone_mood_) zone_mood_(z);
  if (announce) {
    play_sound("portal", nullptr, 0.0f);
    toast(std::string(WorldLayout::region_name(z)), ZONE_COLOR);
  }
  target_id = 0;
  choose_music();
}

void Game::set_dungeon(int slot) {
  const int left = dungeon_slot;
  const bool left_home = left >= 0 && GameData::dungeon_def(left).home;
  clear_dungeon();
  dungeon_slot = slot;
  if (slot >= 0) {
    // The interior of the instance stands under this node at the slot's origin.
    dungeon = DungeonBuilder::build(*root_, slot);
    const GameData::Dungeon& def = GameData::dungeon_def(slot);
    // The decoration shows the cards owned when entering.
    if (def.home) DungeonBuilder::home_decor(*dungeon, get_field(inventory, "cards"), font_);
    const Color tint = rules_color(def.tint);
    toast(std::string(def.name), tint.lightened(0.2f));
  }
  if (dungeon_mood_) dungeon_mood_(slot >= 0);
  cam_yaw = slot >= 0 || left_home ? PI : 0.0f;
  play_sound("portal", nullptr, 0.0f);
  if (slot >= 0) {
    choose_music();
  } else {
    const int back = left >= 0 ? WorldLayout::zone_of(GameData::dungeon_def(left).portal)
                               : WorldLayout::zone_of(me_pos);
    set_zone(back, false);
  }
  target_id = 0;
}

void Game::set_chest(int slot, bool open, int64_t gold) {
  if (!dungeon || slot != dungeon_slot) return;
  if (chest) dungeon->remove_child(chest);
  chest = DungeonBuilder::place_chest(*dungeon, slot, open);
  chest_open = open;
  if (gold > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "Truhe geleert: +%lld Gold und Material", (long long)gold);
    toast(text, CHEST_COLOR);
    play_sound("loot", nullptr, 0.0f);
  } else if (!open) {
    toast("Eine Truhe ist erschienen!", CHEST_COLOR);
  }
}

}  // namespace wz
